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
 *  - A handle is valid from a successful open until ClosePDF. Pass only live handles: the
 *    exports check a handle for null (0) only.
 *  - Narrow names and texts are UTF-8. Wide names (the exports whose names end in W) are
 *    zero-terminated UTF-16 code units.
 *
 * Settings (environment variables, read when they are needed):
 *  - TMPDIR: the temporary folder (default /tmp).
 *  - VELQUIN_FONTS_DIR: the folder that holds the CJK TrueType fonts named by their Windows
 *    file names (SimSun.ttc, SimHei.ttf, ...). Default $HOME/.local/share/fonts.
 */
#ifndef VELQUIN_H
#define VELQUIN_H

#include <stdint.h>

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
 * Media-box width (height) of a 1-based page in whole points, truncated; width and height
 * swap for pages turned by 90 or 270 degrees. -1 for a null handle or a page out of range.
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

/* ---- Document information and outline ----------------------------------------------- */

/* ---- Language-support data ---------------------------------------------------------- */

/* ---- Image exports ------------------------------------------------------------------- */

/* ---- Rendering onto a device context ------------------------------------------------ */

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
 */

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
 * -1 for a null handle, a null file name, or a file that cannot be opened (a missing folder,
 * a folder, no write permission), with nothing converted. The callback may be null.
 */
VELQUIN_API int VELQUIN_CALL PDF2TXT(VqHandle doc, const char *pageList, const char *fileName, int append, ProgressCallback progress);
/* As PDF2TXT, with a UTF-16 file name; the page list stays narrow. */
VELQUIN_API int VELQUIN_CALL PDF2TXTW(VqHandle doc, const char *pageList, const VqWChar *fileName, int append, ProgressCallback progress);

/* ---- HTML export --------------------------------------------------------------------- */

/* ---- RTF export ---------------------------------------------------------------------- */

/* ---- Public-key documents ------------------------------------------------------------ */

#ifdef __cplusplus
}
#endif

#endif /* VELQUIN_H */
