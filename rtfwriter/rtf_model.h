// The RTF page model: plain records that a converter fills and the writer turns into one RTF
// document. A document holds pages; a page holds elements (text blocks, pictures, tables,
// lines) and, on the first page only, the document's font and colour lists; a text block or a
// table cell holds runs; a run holds characters.
//
// Records are zero-filled at creation (with the defaults noted below), kept in singly linked
// lists appended at the tail, and released by their owner's release operation. Every
// operation is a free function with C linkage, exported from libvelquin.so by its plain name;
// null arguments do nothing (or yield the codes below). Positions and sizes are whole points
// (1/72 inch); colours are red, green, blue.
//
// Tails: the lists that grow long (a run's characters, a page's elements, a text block's runs,
// the document's pages) remember their last record, so that appending is not a walk from the
// head each time. The append operations keep these fields; code that links, unlinks or frees
// records of such a list by hand sets the field to null (or to the new last record), and the
// next append then walks the list once.
#ifndef VELQUIN_RTFWRITER_RTF_MODEL_H
#define VELQUIN_RTFWRITER_RTF_MODEL_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <velquin.h> // ProgressCallback

#ifdef __cplusplus
extern "C" {
#endif

// 16-bit result codes of the writer.
enum {
    RTF_OK = 0,
    RTF_ERR_ARGUMENT = 50001, // missing document or argument, or a table cell added twice
    RTF_ERR_MEMORY = 50002, // memory exhausted
    RTF_ERR_FILE = 50004, // missing output file, unreadable picture, linked picture not a file
};

// Element kinds.
enum { RTF_UNTYPED = 0, RTF_TEXT_BLOCK = 1, RTF_PICTURE = 2, RTF_TABLE = 3, RTF_LINE = 4 };

// Page flags (RtfPage.flags).
enum {
    RTF_LAYOUT_MODE_MASK = 0x03, // one of the layout modes below
    RTF_MERGE_LINE_BLOCKS = 0x08, // text blocks of one line may be merged
    RTF_NO_CELL_BORDERS = 0x20, // one-cell tables of layout mode 2 have no borders
    RTF_MERGE_WIDE = 0x40, // merge with block-width measures
    RTF_PAGE_DESCRIPTION = 0x100, // page-description mode
    RTF_ABSOLUTE_FRAMES = 0x400, // text blocks are absolutely positioned frames
};

// Layout modes of text blocks on pages without RTF_ABSOLUTE_FRAMES (RtfPage.flags & RTF_LAYOUT_MODE_MASK).
enum {
    RTF_LAYOUT_NONE = 0, // text blocks are not written
    RTF_LAYOUT_PARAGRAPHS = 1, // positioned paragraphs
    RTF_LAYOUT_ONE_CELL_TABLES = 2, // a table of one cell per text block; a new page's mode
    RTF_LAYOUT_COLUMNS = 3, // column sections
};

// Run and character style flags.
enum {
    RTF_BOLD = 1,
    RTF_ITALIC = 2,
    RTF_UNDERLINE = 4,
    RTF_SERIF = 0x10,
    RTF_FIXED_PITCH = 0x40,
    RTF_SUBSCRIPT = 0x1000,
    RTF_SUPERSCRIPT = 0x2000,
    // Run only: each character is written in its own colour (RtfChar.color), a character of
    // another colour than the one before it with a colour change; without it the run's colour
    // serves all its characters.
    RTF_CHAR_COLORS = 0x10000,
};

// Windows character sets the writer tells apart, and the one of runs whose characters are
// UTF-16 units.
enum {
    RTF_CHARSET_ANSI = 0,
    RTF_CHARSET_SHIFTJIS = 128,
    RTF_CHARSET_HANGUL = 129,
    RTF_CHARSET_GB2312 = 134,
    RTF_CHARSET_BIG5 = 136,
    RTF_CHARSET_UNICODE = 256,
};

// Horizontal alignment of a text block's or a cell's text; any value above right is justified.
enum { RTF_ALIGN_LEFT = 0, RTF_ALIGN_CENTER = 1, RTF_ALIGN_RIGHT = 2, RTF_ALIGN_JUSTIFY = 3 };

// Vertical alignment of a cell's text; any value but top and bottom centres it.
enum { RTF_VALIGN_TOP = 0, RTF_VALIGN_CENTER = 1, RTF_VALIGN_BOTTOM = 2 };

// Text directions of text blocks and cells, named after the cell's direction words: the
// first two letter pairs are the line direction and the order of lines; _V marks the
// vertical forms. LRTB and LRTB_V are horizontal, the others vertical; above TBRL_V none.
enum {
    RTF_DIRECTION_LRTB = 0,
    RTF_DIRECTION_TBRL = 1,
    RTF_DIRECTION_LRTB_V = 2,
    RTF_DIRECTION_BTLR = 3,
    RTF_DIRECTION_TBRL_V = 4,
};

// Cell borders (RtfCell.borders).
enum {
    RTF_BORDER_TOP = 0x01,
    RTF_BORDER_BOTTOM = 0x02,
    RTF_BORDER_LEFT = 0x04,
    RTF_BORDER_RIGHT = 0x08,
    RTF_BORDER_BOX = 0x0F, // all four sides: a new cell's borders
    RTF_BORDER_DIAGONAL_DOWN = 0x10, // from the upper left corner
    RTF_BORDER_DIAGONAL_UP = 0x20, // from the lower left corner
};

// A span with these bits set marks a continuation cell of a merge: 0xF000 + (n << 8) + k.
enum { RTF_SPAN_CONTINUATION = 0xF000 };

// Normalised cells wider than this many points get the width 1.
enum { RTF_MAX_CELL_WIDTH = 5001 };

// Picture formats (RtfElement.format).
enum { RTF_FORMAT_JPEG = 1, RTF_FORMAT_PNG = 2, RTF_FORMAT_PICT = 3, RTF_FORMAT_BMP = 4 };

// Picture sources (RtfElement.source).
enum {
    RTF_SOURCE_FILE = 0x01, // data is a file path: a new picture's source
    RTF_SOURCE_FILE_MASK = 0x0F, // any of these bits: data is a file path
    RTF_SOURCE_LINKED_MASK = 0xF0, // any of these bits: the picture is linked, not embedded
};

// Picture wrapping (RtfElement.wrap).
enum { RTF_WRAP_BEHIND = 0, RTF_WRAP_IN_FRONT = 1 };

// Line dashes (RtfElement.dash); other values are drawn solid.
enum { RTF_DASH_SOLID = 0, RTF_DASH_DASHES = 1, RTF_DASH_DASH_DOT = 2, RTF_DASH_DOTS = 3 };

typedef struct RtfChar {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t charset;
    char font_name[64];
    int32_t font_size; // 12
    uint32_t flags;
    uint8_t color[3];
    // A UTF-16 unit when the run's charset is RTF_CHARSET_UNICODE, else a byte or double-byte code written high
    // byte first; 10 is a line break (written as a space); 0 is written as '~'.
    int32_t code;
    struct RtfChar *next;
    // Colour-table index of `color`, filled by the colour pass in runs with RTF_CHAR_COLORS
    // (else 0, none).
    uint16_t color_index;
} RtfChar;

typedef struct RtfRun {
    int32_t x;
    int32_t y;
    int32_t width; // in vertical text the line pitch
    int32_t line_height; // line spacing of horizontal text
    int32_t space_before; // -1: none
    int32_t left_indent; // -1: none
    int32_t right_indent; // -1: none; 0 or more also ends the paragraph after this run
    int32_t charset; // Windows character set; RTF_CHARSET_UNICODE: UTF-16 units
    char font_name[64]; // empty: an installed face is chosen for the character set
    int32_t font_size; // 12
    uint32_t flags; // RTF_BOLD ...
    uint8_t color[3];
    RtfChar *chars;
    struct RtfRun *next;
    uint16_t font_index; // 1-based font-table index, 0 none
    uint16_t color_index; // colour-table index, 0 none
    RtfChar *last_char; // the library's: see "Tails" above
} RtfRun;

typedef struct RtfCell {
    uint16_t row; // 1-based
    uint16_t column; // 1-based
    int16_t row_span; // 1; n > 1 first cell of a merge; 0xF000 + (n << 8) + k continuation
    int16_t column_span;
    uint16_t width;
    uint16_t height;
    uint16_t x;
    uint16_t y;
    uint32_t alignment; // RTF_ALIGN_LEFT ...
    uint32_t vertical_alignment; // RTF_VALIGN_TOP ...
    int32_t direction; // RTF_DIRECTION_LRTB ...
    uint16_t borders; // RTF_BORDER_BOX
    uint8_t background[3]; // white
    RtfRun *runs;
    struct RtfCell *next;
    uint16_t background_color_index;
} RtfCell;

typedef struct RtfColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    struct RtfColor *next;
} RtfColor;

typedef struct RtfFont {
    char name[64];
    int32_t charset;
    uint8_t size; // low byte of the font size it was made for; 12 when made without one
    uint32_t flags;
    struct RtfFont *next;
} RtfFont;

typedef struct RtfElement {
    int32_t kind; // RTF_UNTYPED ... RTF_LINE
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
    struct RtfElement *next;
    union {
        struct { // RTF_TEXT_BLOCK
            int32_t alignment; // RTF_ALIGN_LEFT ...
            int32_t direction; // RTF_DIRECTION_LRTB ...
            RtfRun *runs;
            RtfRun *last_run; // the library's: see "Tails" above
        };
        struct { // RTF_PICTURE
            int32_t format; // RTF_FORMAT_JPEG ...
            uint8_t scale; // 100; not read
            uint8_t source; // RTF_SOURCE_FILE
            int32_t data_length; // bytes at data when held in memory
            uint8_t reserved;
            uint8_t *data; // not owned by the element
            int16_t wrap; // RTF_WRAP_BEHIND, RTF_WRAP_IN_FRONT
        };
        struct { // RTF_TABLE
            uint16_t rows;
            uint16_t columns;
            uint16_t border_width; // 1
            uint8_t border_color[3];
            RtfCell *cells;
            uint16_t border_color_index;
        };
        struct { // RTF_LINE
            int32_t x1;
            int32_t y1;
            int32_t x2;
            int32_t y2;
            uint16_t line_width; // 10; 0 is not written
            int32_t dash; // RTF_DASH_SOLID ...
            uint8_t color[3];
        };
    };
} RtfElement;

typedef struct RtfPage {
    uint32_t height;
    uint32_t width;
    int16_t resolution;
    int16_t page_number; // 1
    int32_t margin_left;
    int32_t margin_top;
    int32_t margin_right;
    int32_t margin_bottom;
    uint8_t background[3]; // white
    RtfElement *elements;
    uint16_t background_color_index;
    RtfFont *fonts; // first page only
    RtfColor *colors; // first page only
    uint32_t flags; // RTF_LAYOUT_ONE_CELL_TABLES
    struct RtfPage *next;
    RtfElement *last_element; // the library's: see "Tails" above
} RtfPage;

typedef struct RtfDocument {
    int16_t page_count;
    int32_t height;
    int32_t width;
    RtfPage *first_page;
    RtfPage *last_page; // the library's: see "Tails" above
    int32_t pages_linked; // the number of pages up to last_page
} RtfDocument;

VELQUIN_API RtfDocument *rtf_document_new(void);
VELQUIN_API void rtf_document_free(RtfDocument *document);
VELQUIN_API void rtf_document_free_pages(RtfDocument *document);
// Appends the page (a page already in the list is not added again) and recounts page_count.
VELQUIN_API void rtf_document_add_page(RtfDocument *document, RtfPage *page);

VELQUIN_API RtfPage *rtf_page_new(void);
// Releases the page's fonts, colours and elements, then the page; does not follow next.
VELQUIN_API void rtf_page_free(RtfPage *page);
VELQUIN_API void rtf_page_add_element(RtfPage *page, RtfElement *element);
VELQUIN_API void rtf_page_free_elements(RtfPage *page);

// Kinds other than 1 to 4 give an untyped element.
VELQUIN_API RtfElement *rtf_element_new(int32_t kind);
// A picture's data is not released: it stays with whoever allocated it.
VELQUIN_API void rtf_element_free(RtfElement *element);
// An untyped element becomes a text block; other kinds leave the run with the caller.
VELQUIN_API void rtf_element_add_run(RtfElement *element, RtfRun *run);
VELQUIN_API void rtf_element_free_runs(RtfElement *element);

// 0 when added (or when either is null or the element is not a table); 50001 when a cell of the
// table already answers the new cell's row and column (the cell stays the caller's).
VELQUIN_API uint16_t rtf_table_add_cell(RtfElement *table, RtfCell *cell);
// Row and column 0 ask for the smallest, -1 for the largest; below -1 the last cell.
VELQUIN_API RtfCell *rtf_table_find_cell(RtfElement *table, int16_t row, int16_t column);
VELQUIN_API void rtf_table_free_cells(RtfElement *table);

VELQUIN_API RtfCell *rtf_cell_new(void);
VELQUIN_API void rtf_cell_free(RtfCell *cell);
VELQUIN_API void rtf_cell_add_run(RtfCell *cell, RtfRun *run);
VELQUIN_API void rtf_cell_free_runs(RtfCell *cell);

VELQUIN_API RtfRun *rtf_run_new(void);
VELQUIN_API void rtf_run_free(RtfRun *run);
VELQUIN_API void rtf_run_add_char(RtfRun *run, RtfChar *character);

VELQUIN_API RtfChar *rtf_char_new(void);
VELQUIN_API void rtf_char_free(RtfChar *character);

// Uninitialised memory for picture data or a picture path, released with rtf_free.
VELQUIN_API void *rtf_alloc(uint32_t size);
VELQUIN_API void rtf_free(void *memory);

// Writes the whole model as one RTF document. 0, or 50001 for a null document or file (with
// a null file the model is still prepared). The model is changed in place: it is written once
// and then released. The progress callback gets (1, page_count, page number) before each
// page; 0 stops the writing of pages, and the document is still closed.
VELQUIN_API uint16_t rtf_document_write(RtfDocument *document, FILE *file, int32_t mode, ProgressCallback progress);

// Every allocation of the library goes through one allocator (calloc semantics are added by
// the library). A test installs its own to make the Nth allocation fail; null restores malloc.
typedef void *(*RtfAllocator)(size_t size);
VELQUIN_API void rtf_set_allocator(RtfAllocator allocator);

#ifdef __cplusplus
}
#endif

#endif
