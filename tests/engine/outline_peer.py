#!/usr/bin/env python3
"""usage: outline_peer.py qpdf|pdftohtml FILE.pdf

Prints a PDF's outline as a peer reads it, in the form of `velquin outline`: two spaces per
level, "title -> page" (0 when the peer finds no page)."""
import html
import json
import re
import subprocess
import sys


def qpdf_lines(path):
    data = subprocess.run(["qpdf", "--json", "--json-key=outlines", path], check=True, capture_output=True).stdout
    lines = []

    def walk(items, depth):
        for item in items:
            lines.append("%s%s -> %d" % ("  " * depth, item["title"], item.get("destpageposfrom1") or 0))
            walk(item.get("kids", []), depth + 1)

    walk(json.loads(data)["outlines"], 0)
    return lines


def pdftohtml_lines(path):
    # Each nested <outline> holds the children of the item before it.
    xml = subprocess.run(["pdftohtml", "-xml", "-stdout", "-q", "-i", path], check=True, capture_output=True).stdout.decode("utf-8")
    lines, depth = [], 0
    for line in xml.splitlines():
        if line == "<outline>":
            depth += 1
        elif line == "</outline>":
            depth -= 1
        else:
            m = re.fullmatch(r'<item(?: page="(\d+)")?>(.*)</item>', line)
            if m and depth > 0:
                lines.append("%s%s -> %s" % ("  " * (depth - 1), html.unescape(m.group(2)), m.group(1) or "0"))
    return lines


peer, path = sys.argv[1], sys.argv[2]
lines = qpdf_lines(path) if peer == "qpdf" else pdftohtml_lines(path)
sys.stdout.write("".join(line + "\n" for line in lines))
