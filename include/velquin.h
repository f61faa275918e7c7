/*
 * velquin.h - the Velquin PDF conversion engine, libvelquin.so.
 *
 * A flat C interface. Open a PDF with OpenPDF or OpenPDFW, pass the handle to the other
 * exports, release it with ClosePDF.
 *
 * Rules that hold for every export:
 *  - One export at a time per process. The engine keeps process-wide state (its settings,
 *    the outline-item list, the RTF model being filled) and takes no lock.
 *  - Failures are return values; nothing is thrown across this interface and nothing is
 *    printed, except where an export says so.
 *  - A handle is valid from a successful open until ClosePDF. Any other value (0, the open
 *    calls' failure values -1 and -2, a closed handle) gets the export's failure value.
 *  - Narrow names and texts are UTF-8. Wide names (the exports whose names end in W) are
 *    zero-terminated UTF-16 code units.
 *  - The image exports and the text export may prepare pages ahead on up to VELQUIN_WORKERS
 *    threads of their own, which end before the export returns; the callback, the messages
 *    and every file stay on the calling thread (or the export's writer thread) in page order,
 *    and the files are byte for byte those of one thread. Threads start only when the first
 *    pages of a call take long enough to pay for them, and take no further page once
 *    waiting for them has cost the calling thread more than they saved it. Each reads a copy
 *    of the document of
 *    its own, opened again from the very file the open call opened, through a descriptor the
 *    handle keeps open until ClosePDF (one more open file per handle), and only while that
 *    file has not changed; the copies (each with its own caches, up to one per thread) are
 *    kept with the handle for its next export and freed by ClosePDF. What the threads' pages
 *    hold at once (a raster and its image each) stays within a quarter of the lowest of
 *    physical memory, the process's address-space and data limits and its control group's
 *    memory limit, besides the page the calling thread takes next. Under an address-space or
 *    data limit (ulimit -v, ulimit -d) only as many threads start as the process may still
 *    map, each counted with its stack, its allocator arena and a page; a page that runs out of
 *    memory on a thread ends that thread and renders again on the calling thread (alone, if
 *    need be), so that a limit one thread fits in never fails with more.
 *
 * Settings (environment variables, read when they are needed):
 *  - TMPDIR: the temporary folder (default /tmp). The RTF export keeps its pictures there,
 *    in a folder of its own that only the user may enter (velquin-rtf-PID-XXXXXX, PID the
 *    process id), until the document is written; the folder goes before the export returns.
 *  - HOME: where the defaults below lie.
 *  - VELQUIN_FONTS_DIR: the folder that holds the CJK TrueType fonts named by their Windows
 *    file names (SimSun.ttc, SimHei.ttf, ...). Default $HOME/.local/share/fonts.
 *  - VELQUIN_NSS_DB: the user's certificate store for public-key documents, an NSS database
 *    ("sql:/some/folder", or a folder). Default sql:$HOME/.pki/nssdb.
 *  - VELQUIN_WORKERS: how many threads the image and text exports may prepare pages on: a
 *    whole number from 1 (1: none besides the calling thread), above 64 taken as 64. Any
 *    other value, or none: the number of processors.
 *  - VELQUIN_CABINET_LIBRARY: the FDI-style library the cabinet functions of the RTF writer
 *    load when first used (cab_create). Default libcabinet.so.
 */
#ifndef VELQUIN_H
#define VELQUIN_H

#include <stdint.h>

#include "velquin_version.h" /* VELQUIN_VERSION_MAJOR, _MINOR, _PATCH, _STRING */

#if defined(__i386__) && !defined(__x86_64__)
#define VELQUIN_CALL __attribute__((stdcall))
#else
#define VELQUIN_CALL
#endif

#define VELQUIN_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
typedef char16_t VqWChar;
#else
typedef uint_least16_t VqWChar; /* a UTF-16 code unit */
#endif

/* A document handle: the address of an open document. -1 and -2 are never handles. */
typedef intptr_t VqHandle;

/*
 * Progress callback of every conversion. Non-zero continues; 0 stops the conversion, and
 * what was written until then stays. Image exports pass (first page, last page, current
 * page); list conversions pass (1, number of pages in the list, 1-based position).
 */
typedef int(VELQUIN_CALL *ProgressCallback)(int, int, int);

/* ---- Documents ------------------------------------------------------------------------ */

/*
 * Opens a PDF. The password, when not null, is tried as the owner password only: a document
 * without a user password opens with any password or none; one with a user password opens
 * only with its owner password. Returns the handle, -1 for a null or empty name or a failed
 * open (missing, unreadable, damaged file), -2 when the document stays encrypted.
 */
VELQUIN_API VqHandle VELQUIN_CALL OpenPDF(const char *fileName, const char *password);
/* As OpenPDF, with a UTF-16 file name. */
VELQUIN_API VqHandle VELQUIN_CALL OpenPDFW(const VqWChar *fileName, const char *password);
/* Closes the document and frees all it holds. 0; -1 for a null handle. */
VELQUIN_API int VELQUIN_CALL ClosePDF(VqHandle doc);
/* Number of pages (0 or more); -1 for a null handle. */
VELQUIN_API int VELQUIN_CALL GetPageCount(VqHandle doc);
/*
 * Media-box width (height) of a 1-based page in whole points, truncated (a size beyond the
 * int range gives INT_MAX); width and height swap for pages turned by 90 or 270 degrees. -1
 * for a null handle or a page out of range.
 */
VELQUIN_API int VELQUIN_CALL GetPageWidth(VqHandle doc, int page);
VELQUIN_API int VELQUIN_CALL GetPageHeight(VqHandle doc, int page);

/* ---- Windows ------------------------------------------------------------------------ */

/*
 * A window as the engine's callers know it: a handle with a window procedure. The engine
 * sends messages to windows it is given (tree-view inserts) and dispatches messages posted to
 * the calling thread between pages of an image export. A window procedure runs on the thread
 * that sends or dispatches; it must not call a conversion export itself.
 */
typedef struct VqWindow VqWindow;
typedef intptr_t(VELQUIN_CALL *VqWindowProc)(VqWindow *window, unsigned message, uintptr_t wParam, intptr_t lParam);

/* A window whose messages go to `proc`; null when out of memory. */
VELQUIN_API VqWindow *VELQUIN_CALL VqCreateWindow(VqWindowProc proc, void *userData);
/* Destroys a window made by VqCreateWindow; null is ignored. */
VELQUIN_API void VELQUIN_CALL VqDestroyWindow(VqWindow *window);
/* The userData given at creation; null for a null window. */
VELQUIN_API void *VELQUIN_CALL VqGetWindowData(VqWindow *window);
/* Calls the window's procedure at once and returns its result; 0 for a null window. */
VELQUIN_API intptr_t VELQUIN_CALL VqSendMessage(VqWindow *window, unsigned message, uintptr_t wParam, intptr_t lParam);
/*
 * Appends a message for `window` to the calling thread's message queue and returns at once:
 * 1, or 0 when out of memory. The queue is emptied between the pages of an image export,
 * where each message goes to its window's procedure, in the order posted (a message for a
 * null window is dropped there). Destroying a window drops its messages still queued on the
 * destroying thread.
 */
VELQUIN_API int VELQUIN_CALL VqPostMessage(VqWindow *window, unsigned message, uintptr_t wParam, intptr_t lParam);

/* ---- Document information and outline ----------------------------------------------- */

/*
 * Entries of the document's information dictionary. GetInfo returns a newly allocated,
 * zero-terminated UTF-8 text that the caller owns (it stays valid after ClosePDF) and
 * releases with FreeMem; null for a null handle, a selector other than 1 to 4, a document
 * without an information dictionary, or an entry that is missing or not a string.
 * A text that starts with the byte-order mark FE FF (or FF FE) and has more than two bytes is
 * UTF-16 (big- or little-endian; an odd last byte is dropped, the text ends at its first zero
 * unit); any other text is PDFDocEncoding and comes back converted to UTF-8 (ASCII byte for
 * byte), up to its first zero byte.
 */
#define VQ_INFO_AUTHOR 1
#define VQ_INFO_TITLE 2
#define VQ_INFO_KEYWORDS 3
#define VQ_INFO_SUBJECT 4
VELQUIN_API char *VELQUIN_CALL GetInfo(VqHandle doc, int selector);
/* Releases a text returned by GetInfo; null is ignored. */
VELQUIN_API void VELQUIN_CALL FreeMem(void *text);

/*
 * Tree views. GetOutline fills a tree-view window by sending it one VQ_TVM_INSERTITEMA
 * message per item: wParam 0, lParam a const VqTreeInsert * valid for that call. The window
 * answers with the new item's handle (a VqTreeItem * cast to intptr_t), or 0 to refuse the
 * item. Any window can take these messages (a caller's own procedure can build a real user
 * interface from them); VqCreateTreeView makes a ready one that keeps what it is sent.
 */
typedef struct VqTreeItem VqTreeItem; /* an item handle; null stands for the root */
#define VQ_TVM_INSERTITEMA 0x1100u
#define VQ_TVI_ROOT ((VqTreeItem *)0)
#define VQ_TVI_LAST ((VqTreeItem *)(intptr_t)-0xFFFE)
#define VQ_TVIF_TEXT 0x0001u
#define VQ_TVIF_IMAGE 0x0002u
#define VQ_TVIF_SELECTEDIMAGE 0x0020u

typedef struct VqTreeInsert {
    VqTreeItem *parent; /* VQ_TVI_ROOT for a top-level item */
    VqTreeItem *insertAfter; /* VQ_TVI_LAST */
    unsigned mask; /* VQ_TVIF_... flags saying which fields below count */
    unsigned state, stateMask;
    const char *text; /* UTF-8, zero-terminated */
    int image, selectedImage; /* indexes into the caller's image list */
    intptr_t param;
} VqTreeInsert;

typedef struct VqTreeViewItem {
    VqTreeItem *item; /* the handle the tree view answered with */
    VqTreeInsert insert; /* as sent; text is the tree view's copy, valid until VqDestroyTreeView */
} VqTreeViewItem;

/* A ready tree-view window with no items; null when out of memory. */
VELQUIN_API VqWindow *VELQUIN_CALL VqCreateTreeView(void);
/* Destroys a window made by VqCreateTreeView with its items; any other window is ignored. */
VELQUIN_API void VELQUIN_CALL VqDestroyTreeView(VqWindow *treeView);
/* Number of items inserted so far; -1 when the window is not one made by VqCreateTreeView. */
VELQUIN_API int VELQUIN_CALL VqTreeViewItemCount(VqWindow *treeView);
/* Copies item `index` (0-based, in insertion order) into *item: 1, or 0 when out of range. */
VELQUIN_API int VELQUIN_CALL VqTreeViewGetItem(VqWindow *treeView, int index, VqTreeViewItem *item);

/*
 * Outline. GetOutline adds the document's outline (bookmarks) to the tree view, items that go
 * to a place in the document only (an item of another kind is left out with everything below
 * it), depth first, each under its parent's tree item, with mask TEXT|IMAGE|SELECTEDIMAGE,
 * image 0, selected image 1, and the title in UTF-8 cut to at most 127 bytes at a character
 * boundary. The tree view is not cleared first. Returns 1 when the outline has top-level items
 * (whether or not the tree view took them), 0 for a null handle or no outline. When an insert
 * is refused the walk goes on and that item's children go to the top level.
 *
 * The engine remembers the items of the document last passed to GetOutline (only that one);
 * GetPageFormHITEM, given that document's handle, turns one of them into the 1-based page its
 * destination names; 0 when the item is unknown (null, another tree's, an earlier call's), the
 * handle is another document's, the named destination is not defined or the page is not in
 * the document. ClosePDF of that document forgets the items.
 */
VELQUIN_API int VELQUIN_CALL GetOutline(VqHandle doc, VqWindow *treeView);
VELQUIN_API int VELQUIN_CALL GetPageFormHITEM(VqHandle doc, VqTreeItem *item);

/* ---- Language-support data ---------------------------------------------------------- */

/*
 * Names the caller's language-support folder, which lets the engine decode, extract and draw
 * Chinese, Japanese and Korean text in fonts the document does not embed. May be called before
 * the first open. An existing folder is used through its "rc" sub-folder (DIR becomes DIR/rc/;
 * a path already ending in rc/ in any letter case stays as it is); a path that is empty or
 * names nothing is used as it stands. The folder holds:
 *   CIDtoUnicode/Adobe-GB1.cidToUnicode, ...-CNS1, ...-Japan1, ...-Korea1
 *   UnicodeMap/<encoding>.unicodeMap (ISO-2022-CN, EUC-CN, GBK, Big5, Big5ascii, EUC-JP,
 *       ISO-2022-JP, Shift-JIS, ISO-2022-KR)
 *   CMap/SC, CMap/TC, CMap/JP, CMap/KR: the CMaps of Adobe-GB1, -CNS1, -Japan1, -Korea1
 * in the published formats of these files. The fonts folder (VELQUIN_FONTS_DIR) gives each
 * collection its font: simsun.ttc for Adobe-GB1, mingliu.ttc for Adobe-CNS1, msmincho.ttc
 * for Adobe-Japan1, batang.ttc for Adobe-Korea1 and Unidocs-Korea1, each the .ttf of the same
 * name when the .ttc is missing. Nothing is opened now: a missing data file shows later as
 * missing text or glyphs; a missing font file leaves the collection to the fonts the system
 * finds (fontconfig). Each call adds its entries; the latest call's files and fonts win, and
 * CMaps already loaded stay in use. A null path, or one longer than 217 bytes once
 * normalised, changes nothing. Returns 0 in every case.
 */
VELQUIN_API int VELQUIN_CALL SetRCPath(const char *path);

/* ---- Image exports ------------------------------------------------------------------- */

/*
 * Each renders pages firstPage..lastPage of `doc` (1-based, clamped: a first page below 1
 * becomes 1, a last page beyond the count becomes the count, and a first page above the last
 * means the whole document) at xDpi × yDpi dots per inch on white paper, the crop box of each
 * page turned by its rotation, into one file a page in the folder `outDir`:
 *   "<outDir>/<prefix><page><ext>", the page number in at least four digits ("p0007.png",
 *   "p12345.png"; without a prefix, null or empty, "0007.png"); existing files are replaced.
 * A page file is written beside its name (".velquin-PID-XXXXXX", PID the process id) and
 * renamed into place when whole, so a page that cannot be written leaves the earlier file of
 * that name; a file with other hard links, or one the caller could not replace by a file of
 * the same owner, is written in place. A symbolic link in a sticky world-writable folder that
 * neither the folder's owner nor the caller made is not followed: that page is not written.
 * The folder is created when missing (its last component only: a missing parent fails). The
 * narrow exports take UTF-8 names, the W exports UTF-16 ones (written as UTF-8 on disk).
 *
 * Result: -1 plus the number of pages processed, so one page gives 0 and -1 means that no
 * page was processed; a page counts once it was rendered and handed to the imaging layer,
 * whether or not its file could be written (unwritable files are not reported). A page whose
 * raster or image cannot be had, not even on the calling thread alone, is not counted and
 * gets no file (never a blank one); the run goes on.
 * -1, nothing written, for: a null handle, a null or empty folder, a folder that neither
 * exists nor can be created, a folder name or (wide) a folder of more than 259 bytes (UTF-16
 * units), a resolution below 1, and a run any of whose files (a page file of the range, the
 * multi-page file) is the document itself, by any name or link.
 * Limits: a file name longer than 259 bytes (W: UTF-16 units) is not written (the page still
 * counts). A page whose raster would exceed 1 GiB (width × height × bytes a pixel; 1-bit
 * rows are packed) is refused: not rendered, not counted, no file; the run goes on. So is a
 * page that the document's page tree does not yield. A document file written over in place
 * during the call ends the run as it ends a list conversion (see "Page lists" below): the
 * page where the engine notices it and the later ones are not processed. A page smaller than a pixel at the
 * resolution renders as at least 1 × 1 pixels.
 *
 * Before each page the callback, when not null, gets (first page, last page, page) after
 * clamping; 0 stops before that page, and what was written stays. Then every message posted to
 * the calling thread (VqPostMessage) is dispatched to its window; a window procedure that runs
 * there sees the files of all earlier pages complete. Files are written on a second thread
 * while the next page renders: when the callback runs, the file of the page before may still
 * be in the making; every file is complete when the export returns.
 *
 * BMP, PNG, PCX and TGA files hold 24 bits a pixel; GIF files ("GIF89a") 8 bits, each pixel
 * the nearest colour of a standard 256-colour palette (a 6 × 6 × 6 cube and 40 more greys).
 * Every file records the resolutions (PNG and BMP in pixels per metre, JPEG as density in
 * dots per inch, TIFF as X and Y resolution in inches, PCX in its header).
 */
/* The limits above, for callers that tell why a page has no file. */
#define VQ_MAX_PAGE_RASTER_BYTES 1073741824LL /* a page whose raster would pass this is refused */
#define VQ_PAGE_NUMBER_DIGITS 4 /* least digits of the page number in a file name */
#define VQ_MAX_JPEG_SIDE 65500 /* most pixels a side of a JPEG file or a JPEG-compressed TIFF page */
VELQUIN_API int VELQUIN_CALL PDF2BMP(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2BMPW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2PNG(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2PNGW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2GIF(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2GIFW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2PCX(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2PCXW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2TGA(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback);
VELQUIN_API int VELQUIN_CALL PDF2TGAW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback);
/*
 * JPEG files: grey (one component) when `grey` is non-zero, else colour; `quality` 1 to 100,
 * any other value means 90.
 */
VELQUIN_API int VELQUIN_CALL PDF2JPG(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback, int quality, int grey);
VELQUIN_API int VELQUIN_CALL PDF2JPGW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback, int quality, int grey);
/*
 * TIFF files. `compression` is the TIFF Compression field: 1 none, 2 CCITT modified Huffman,
 * 3 CCITT Group 3, 4 CCITT Group 4 (2 to 4 render 1-bit pages whatever `bitsPerPixel`), 5
 * LZW (with the horizontal predictor at 8 and 24 bits), 0 chosen by depth (1 bit Group 4,
 * 8 bits LZW, 24 bits JPEG at quality 100); above 5 means 24-bit JPEG at quality 100.
 * `bitsPerPixel` 1 (black and white), 8 (grey) or anything else for 24 (colour).
 * With `multiPage` non-zero all pages go into one file "<outDir>/<prefix>.tif" (no prefix:
 * a file named ".tif"), each page written as soon as it is rendered, at most
 * VQ_MAX_MULTIPAGE_PAGES pages; a run that renders no page leaves that file empty (0 bytes).
 * Only pages in the file count: later pages, and a page the file cannot hold (JPEG-compressed,
 * wider or taller than VQ_MAX_JPEG_SIDE), are left out and the run goes on. When writing
 * fails (a full disk, or the 4 GiB a TIFF file holds) the run stops, the file keeps the pages
 * complete before the failure, and the result is -1; a file that cannot be opened gives -1
 * before the first page.
 */
#define VQ_TIFF_BY_DEPTH 0
#define VQ_TIFF_NONE 1
#define VQ_TIFF_CCITT_RLE 2
#define VQ_TIFF_CCITT_G3 3
#define VQ_TIFF_CCITT_G4 4 /* 2 to 4: 1-bit pages */
#define VQ_TIFF_LZW 5
#define VQ_TIFF_JPEG 6 /* and any value above: 24-bit pages */
#define VQ_MAX_MULTIPAGE_PAGES 10240
VELQUIN_API int VELQUIN_CALL PDF2TIF(VqHandle doc, const char *outDir, const char *prefix, int xDpi, int yDpi, int firstPage, int lastPage,
                                     ProgressCallback callback, unsigned int compression, int bitsPerPixel, int multiPage);
VELQUIN_API int VELQUIN_CALL PDF2TIFW(VqHandle doc, const VqWChar *outDir, const VqWChar *prefix, int xDpi, int yDpi, int firstPage,
                                      int lastPage, ProgressCallback callback, unsigned int compression, int bitsPerPixel, int multiPage);

/* ---- Rendering onto a device context ------------------------------------------------ */

/*
 * A device context over the caller's own pixels: `height` rows of `rowSize` bytes, top row
 * first, 24 bits a pixel (blue, green, red) or 32 (blue, green, red, unused). The caller keeps
 * the buffer alive until VqDeleteDC. Null for a null buffer, a size of 0 or below, another
 * depth or a row size below width × bytes a pixel.
 */
typedef struct VqDC VqDC;
VELQUIN_API VqDC *VELQUIN_CALL VqCreateDC(void *pixels, int width, int height, int rowSize, int bitsPerPixel);
/* Releases a context (not the pixels); null is ignored. */
VELQUIN_API void VELQUIN_CALL VqDeleteDC(VqDC *dc);

/*
 * Stretching modes: what shrinking does with the source pixels it drops. The default,
 * VQ_BLACKONWHITE, keeps the darkest (bitwise AND), VQ_WHITEONBLACK the lightest (OR),
 * VQ_COLORONCOLOR takes the nearest pixel, VQ_HALFTONE averages.
 */
#define VQ_BLACKONWHITE 1
#define VQ_WHITEONBLACK 2
#define VQ_COLORONCOLOR 3
#define VQ_HALFTONE 4
/* Sets the context's stretching mode; returns the previous one, 0 for a null context or an unknown mode. */
VELQUIN_API int VELQUIN_CALL VqSetStretchBltMode(VqDC *dc, int mode);

/*
 * Renders page `page` (1-based) of `doc` at `dpi` dots per inch (15 to 100; any other value
 * means 50), its whole media box (what lies outside the crop box included) turned by the
 * page's rotation, and stretches it onto the rectangle xDest, yDest, destWidth × destHeight of
 * `hdc` with the context's stretching mode, top row at the top; the aspect ratio is not kept.
 * A raster whose width is not a multiple of 4 is widened with up to 3 white columns at the
 * right, which are stretched with the page. Parts of the rectangle outside the context are
 * clipped. Returns 0 (also when nothing could be drawn, e.g. a null context); -1 for a null
 * handle, a page out of range, or a page whose raster would take more than 1 GiB. Needs a
 * handle from OpenPDF/OpenPDFW.
 */
VELQUIN_API int VELQUIN_CALL RenderDC(VqDC *hdc, VqHandle doc, int page, int dpi, int xDest, int yDest, int destWidth, int destHeight);

/* ---- Text export --------------------------------------------------------------------- */

/*
 * Page lists, as every list conversion (text, HTML, RTF) takes them: page numbers and ranges
 * first-last separated by commas, e.g. "1,3,5-9", converted in list order, duplicates kept
 * ("3,1" gives page 3 first, "2,2" page 2 twice). Blanks around entries are ignored. "5-" is
 * page 5; a range whose end is below its start ("9-5"), an entry that starts with '-', an
 * empty entry and an entry longer than 15 characters give no page. A number is read as atoi
 * reads it: "7x" is 7, "x" is 0. Entries below 1 or past the last page are skipped. The
 * expanded list holds at most 2048 pages; further pages are dropped. A null or empty list
 * converts nothing.
 *
 * The progress callback gets (1, number of entries in the expanded list, 1-based position in
 * it) before each page that is converted: skipped entries count, but get no call. When it
 * returns 0 the conversion stops before that page; what was written stays.
 *
 * Pages left out make the export fail (-1) while keeping what it converted. A listed page that
 * the document does not yield (its page tree gives no page there) gets no output, and the
 * conversion goes on. When the document's file is written over in place during the call (its
 * size or modification time moves: a write, a truncation, even rewriting the same bytes; a
 * file renamed over its name, or its removal, does not matter), pages read from then on may
 * come out empty or cut short: the conversion ends after the page where the engine notices
 * it, after the callback's call for that page, and that page and every later one are left
 * out, so that the output holds exactly the pages converted before (the page files of the
 * HTML export may include that page's, incomplete).
 */
#define VQ_PAGE_LIST_CAPACITY 2048 /* most pages of an expanded list */
#define VQ_PAGE_LIST_ENTRY_MAX 15 /* most characters of an entry */

/*
 * Writes the text of the listed pages, in reading order, to one UTF-16LE file: each line's
 * words with spaces between them, CR LF line ends, two CR LF after each text flow (a column
 * or a group of paragraphs) and one more at the end of each page. A word split by a hyphen at
 * the end of a line is joined again.
 *
 * With append 0, or when the file does not exist, the file is created or truncated and starts
 * with the byte-order mark FF FE. With append non-zero on an existing file, the text follows
 * the bytes already there and no second mark is written.
 *
 * Returns 0 when the file could be opened and the list was converted (also when the callback
 * stopped it, or when the list gave no page: the file then holds only what was prepared);
 * -1 for a null handle, a null file name, the document's own file, or a file that cannot be
 * opened (a missing folder, a folder, no write permission), with nothing converted and nothing
 * changed; -1 too when some of the text could not be written (a full disk), and when listed
 * pages were left out (see "Page lists" above: the file holds the text of the others). The
 * callback may be null.
 */
VELQUIN_API int VELQUIN_CALL PDF2TXT(VqHandle doc, const char *pageList, const char *fileName, int append, ProgressCallback progress);
/* As PDF2TXT, with a UTF-16 file name; the page list stays narrow. */
VELQUIN_API int VELQUIN_CALL PDF2TXTW(VqHandle doc, const char *pageList, const VqWChar *fileName, int append, ProgressCallback progress);

/* ---- HTML export --------------------------------------------------------------------- */

/*
 * Converts the listed pages (see "Page lists" above) into HTML, each page interpreted at 96
 * dots per inch. The files are UTF-8 with CR LF line ends and are opened for appending: an
 * existing file keeps its content and a second document (header to footer) follows it.
 *
 * flowMode non-zero: flowing layout, always one file per page (perPageFiles is not used).
 * The text comes as paragraphs in drawing order, each image as a centred img line.
 * flowMode 0: positioned layout. Text runs and images are absolutely placed divs at their
 * device positions (face, bold, italic, colour and size on each run; a run turned by the
 * page's matrices is turned along its baseline). Text drawn again at nearly the same place
 * (fake bold) is written once, in both layouts and in the RTF export; text outside the page,
 * bold and italic, and light text on fills are as doc/reference.md ("HTML export") says.
 * With perPageFiles 0 all
 * pages go into fileName, stacked one below the other with a horizontal rule after each;
 * otherwise one file per page.
 *
 * Page files are named after fileName without its extension, followed by the page number in
 * at least four digits and ".html": page 7 of out/book.html is out/book0007.html.
 *
 * Images are written into the folder "Images" beside fileName (made when missing) as $PDF1,
 * $PDF2, ... in upper-case hexadecimal, numbered across the whole call: ".JPG" for a
 * DCT-encoded RGB image (the PDF's own JPEG bytes, re-encoded only when the page shows the
 * image upside down, mirrored or turned a quarter round) or a DCT-encoded mask, ".BMP" for
 * any other image (24 bits a pixel; 1 bit for 1-bit images and masks, a mask in its fill
 * colour on white). An image drawn through a mask or a colour key is a 24-bit BMP in which
 * what the mask hides is white paper. Each file stands as the page shows the image, to the
 * nearest quarter turn. Files of an earlier call with the same numbers are replaced. Images
 * of at most 8 square pixels on the page and images whose file would pass 1 GiB are left
 * out.
 *
 * Returns 0 when the device was ready and the list was converted (also when the callback
 * stopped it, or when the list gave no page: a single positioned file then holds its header
 * and footer only); -1 for a null handle, a null or empty file name (nothing is created), for
 * the positioned layout an Images folder that neither exists nor can be made (a missing or
 * read-only output folder), or, for the positioned single
 * file, a file that cannot be opened; nothing is converted then. -1 too, before anything is
 * written, when a file the call would write is the document itself (the single file, a page
 * file, or a file of the Images folder named as the images are) or a page file's name is too
 * long for the file system; -1 when some of the HTML could not be written (a full disk); and
 * -1 when listed pages were left out (see "Page lists" above), the others converted.
 * With a file named Images in the way both layouts convert, the images left out. The
 * flowing layout converts without its Images folder (the images are then left out).
 * A page file is written whole: its earlier content is copied beside it
 * (".velquin-XXXXXX.html"), the page appended, and the copy renamed into place (a file with
 * other links, or that the caller could not replace with a file of its own, is appended to in
 * place and cut back to what it was when the page fails). A page file that cannot be opened
 * or written whole (a missing or read-only output folder, a full disk) leaves the earlier file
 * of its name as it was, or no file, and ends the conversion there with -1: the page files
 * written are those of the pages before it. The callback may be null. PDF2HTMW takes the
 * file name as UTF-16; the page list stays narrow.
 */
VELQUIN_API int VELQUIN_CALL PDF2HTM(VqHandle doc, const char *pageList, const char *fileName, int flowMode, int perPageFiles,
                                     ProgressCallback progress);
VELQUIN_API int VELQUIN_CALL PDF2HTMW(VqHandle doc, const char *pageList, const VqWChar *fileName, int flowMode, int perPageFiles,
                                      ProgressCallback progress);

/* ---- RTF export ---------------------------------------------------------------------- */

/*
 * Converts the pages of a page list (as for PDF2TXT) into one RTF document: each page at 4/3
 * of its PDF size, its text runs as absolutely positioned frames, its images as embedded JPEG
 * or metafile pictures. A run names its font's face; text of a font the PDF embeds (or that has
 * no name) names one of its kind that readers have in metric-compatible forms, "Courier New" for
 * fixed pitch, "Arial" for sans serif, else "Times New Roman", and its CJK text "SimSun". Nothing is written while the pages are interpreted; then the whole
 * document is written. The callback sees each converted page twice: (1, entries in the list,
 * position) before the page is interpreted, and (1, converted pages, n) before it is written;
 * 0 stops either loop (what was converted is still written as a complete document).
 *
 * PDF2RTF appends to the file (created when missing) with every line feed written as CR LF;
 * PDF2RTFW creates or replaces the file and writes the document's bytes unchanged.
 *
 * Returns 0 when the page loop ran and the document was written (also when stopped after the
 * first page); -1 for a null handle, a null or empty file name, the document's own file, or a
 * file that cannot be opened or written whole (a full disk), and -1 without touching the file
 * when no page was converted (the list gives no page of the document, poppler cannot read the
 * listed pages, or the callback stopped before the first). -1 too when listed pages were left
 * out (see "Page lists" above): the document of the other pages is written when pages could
 * not be read, and the file is not touched when the document's file was written over. The
 * temporary picture files are deleted before the call returns.
 */
VELQUIN_API int VELQUIN_CALL PDF2RTF(VqHandle doc, const char *pageList, const char *fileName, ProgressCallback progress);
/* As PDF2RTF, with a UTF-16 file name, replacing the file; the page list stays narrow. */
VELQUIN_API int VELQUIN_CALL PDF2RTFW(VqHandle doc, const char *pageList, const VqWChar *fileName, ProgressCallback progress);

/* ---- Public-key documents ------------------------------------------------------------ */

/*
 * A PDF encrypted for certificate holders (security handler "Adobe.PubSec") opens through
 * OpenPDF and OpenPDFW like any other, and every export works on it. The open ignores the
 * password: it looks in the user's certificate store (VELQUIN_NSS_DB above, the NSS database
 * that Firefox and Chromium use) for a certificate and private key that open one of the
 * document's recipient envelopes. Keys that need a password or PIN are not used; the store is
 * only read. When no certificate opens the document the open shows one message and returns -2.
 *
 * The message is "错误代码:\t" and a decimal number, in UTF-8 ("error code", a tab, the last
 * NSS error code or errno of the calling thread; it may be 0). By default it is written to
 * stderr as one line.
 */

/* Receives a message: UTF-8 text, valid during the call. */
typedef void(VELQUIN_CALL *VqMessageBoxHandler)(const char *text, void *userData);
/*
 * Installs the handler that shows the engine's messages in place of the line on stderr; null
 * restores the default. Process-wide. The handler runs on the thread of the open call, inside
 * it (the open waits for it), and must not call the engine.
 */
VELQUIN_API void VELQUIN_CALL VqSetMessageBoxHandler(VqMessageBoxHandler handler, void *userData);

#ifdef __cplusplus
}
#endif

#endif /* VELQUIN_H */
