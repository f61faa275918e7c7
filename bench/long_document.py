"""Writes a long PDF of LINES lines of text a page (default 1), its page tree two levels deep
(100 pages a node): usage: bench/long_document.py PAGES OUT.pdf [LINES]."""
import sys
n=int(sys.argv[1]); out=sys.argv[2]; lines=int(sys.argv[3]) if len(sys.argv)>3 else 1
objs={}
# 1 catalog, 2 pages root, 3 font; kids in groups of 100 (balanced 2 levels)
font=3
objs[3]=b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
nxt=4
groups=[]
pageids=[]
G=100
for g in range(0,n,G):
    gid=nxt; nxt+=1
    kids=[]
    for i in range(g,min(n,g+G)):
        pid=nxt; cid=nxt+1; nxt+=2
        s=("BT /F1 12 Tf 72 720 Td %s(Page %d of a long file, some words here) Tj"%("14 TL " if lines>1 else "",i+1)
           +" (and more words on this line of the page, to read) '"*(lines-1)+" ET").encode()
        objs[cid]=b"<< /Length %d >>\nstream\n"%len(s)+s+b"\nendstream"
        objs[pid]=b"<< /Type /Page /Parent %d 0 R /Contents %d 0 R >>"%(gid,cid)
        kids.append(pid)
    objs[gid]=b"<< /Type /Pages /Parent 2 0 R /Kids [%s] /Count %d >>"%(b" ".join(b"%d 0 R"%k for k in kids),len(kids))
    groups.append(gid)
objs[2]=b"<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> >>"%(b" ".join(b"%d 0 R"%k for k in groups),n)
objs[1]=b"<< /Type /Catalog /Pages 2 0 R >>"
f=open(out,'wb'); f.write(b"%PDF-1.4\n")
off={}
for k in range(1,nxt):
    off[k]=f.tell(); f.write(b"%d 0 obj\n"%k+objs[k]+b"\nendobj\n")
x=f.tell()
f.write(b"xref\n0 %d\n0000000000 65535 f \n"%nxt)
for k in range(1,nxt): f.write(b"%010d 00000 n \n"%off[k])
f.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"%(nxt,x))
