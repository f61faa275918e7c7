// The operations of the RTF writer below rtf_document_write: table building, grid
// normalisation, and the writers of each construct. All take and return what the model
// header describes; all write straight to the caller's FILE.
#ifndef VELQUIN_RTFWRITER_RTF_WRITER_H
#define VELQUIN_RTFWRITER_RTF_WRITER_H

#include "rtfwriter/rtf_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Font and colour tables ----

// 1-based index of the colour in the list, appending it when new; 0 for null arguments or
// exhausted memory.
VELQUIN_API uint16_t rtf_color_index(RtfColor **list, const uint8_t *rgb);
// Colour indexes of the page background, text-block runs, table borders, cells and cell runs.
VELQUIN_API void rtf_color_table_build(RtfPage *page, RtfColor **list);

// Match mode bits of rtf_font_table_build.
enum { RTF_MATCH_CHARSET = 1, RTF_MATCH_SIZE = 2, RTF_MATCH_FLAGS = 4 };
// Font indexes of the runs of this page and every later page (page-description pages: this
// page only, one font per character set).
VELQUIN_API void rtf_font_table_build(RtfPage *page, RtfFont **list, int32_t mode);
VELQUIN_API void rtf_font_by_charset(RtfFont **list, RtfRun *first);
// 1-based index of the matching or new entry; an empty name buffer (64 bytes) may receive
// the chosen face. 0 when list or charset is null, or memory is exhausted.
VELQUIN_API uint16_t rtf_font_lookup(RtfFont **list, char *name, const int32_t *charset, const uint8_t *size, const uint32_t *flags);

// One installed font as the enumeration reports it: its full name in the bytes of its
// character set's code page.
typedef struct RtfEnumeratedFont {
    char full_name[64];
    int32_t charset;
} RtfEnumeratedFont;
// Enumeration callback: 0 (stop) when the entry took a preferred face, else 1.
VELQUIN_API int32_t rtf_font_enum_proc(const RtfEnumeratedFont *font, const void *metrics, uint32_t type, RtfFont *entry);

// The preferred faces per character set list: name bytes and style value (0x10 serif, 0x40
// fixed pitch). A list ends at its first empty name.
typedef struct RtfPreferredFace {
    char name[64];
    uint32_t style;
} RtfPreferredFace;
VELQUIN_API extern const RtfPreferredFace rtf_preferred_faces[5][10];
// The list for a character set: 1 for 134, 2 for 136, 3 for 128, 4 for 129, else 0.
VELQUIN_API int rtf_preferred_list(int32_t charset);

// ---- Table grids and page operations ----

enum { RTF_GRID_LINES = 1024, RTF_GRID_EMPTY = -1, RTF_GRID_TOLERANCE = 3 };
// 1-based position of the grid line the coordinate belongs to, inserting a line when none
// lies within the tolerance; 0 when the grid is full.
VELQUIN_API int16_t rtf_grid_insert(int16_t value, int16_t *grid, int32_t length, int16_t empty);
VELQUIN_API void rtf_table_sort_cells(RtfElement *table);
// 0, or 50001 when the table is not a table or needs more grid lines or larger coordinates
// than a grid holds; the table is then left as it was.
VELQUIN_API uint16_t rtf_table_normalize(RtfElement *table);
VELQUIN_API void rtf_page_sort_elements(RtfPage *page);
VELQUIN_API uint16_t rtf_page_merge_blocks(RtfPage *page);

// ---- Document parts ----

VELQUIN_API uint16_t rtf_write_header(RtfDocument *document, FILE *file);
VELQUIN_API uint16_t rtf_write_body(RtfDocument *document, FILE *file, ProgressCallback progress);
VELQUIN_API uint16_t rtf_write_trailer(RtfDocument *document, FILE *file);
VELQUIN_API void rtf_unify_page_size(RtfDocument *document);
VELQUIN_API void rtf_fix_empty_codes(RtfPage *page);

// ---- Runs and escaping ----

VELQUIN_API uint16_t rtf_write_abs_run(FILE *file, RtfRun *run, uint32_t page_flags);
VELQUIN_API uint16_t rtf_write_run(FILE *file, RtfRun *run, uint32_t page_flags, int32_t direction, int32_t alignment);
VELQUIN_API uint16_t rtf_write_escaped(FILE *file, const char *bytes, int32_t max_length, uint8_t doubled_backslashes);
VELQUIN_API uint16_t rtf_run_text(const RtfChar *first, uint8_t *buffer, int32_t capacity);
VELQUIN_API void rtf_fit_paragraphs(RtfRun *first, int32_t direction, int32_t unused, int32_t bottom_limit, int32_t left_limit);

// ---- Pictures, tables, lines ----

VELQUIN_API uint16_t rtf_write_picture(FILE *file, RtfElement *picture, uint32_t page_flags);
VELQUIN_API uint16_t rtf_write_bmp_as_wmf(FILE *file, RtfElement *picture, FILE *bmp);
VELQUIN_API uint16_t rtf_write_table(FILE *file, RtfElement *table, uint32_t flags, uint8_t prepared);
VELQUIN_API uint16_t rtf_write_line(FILE *file, RtfElement *line, uint32_t page_flags);

// ---- Text blocks and columns ----

VELQUIN_API uint16_t rtf_write_abs_block(FILE *file, RtfElement *block, uint32_t page_flags);
VELQUIN_API uint16_t rtf_write_text_block(FILE *file, RtfElement *block, uint32_t page_flags);

typedef struct RtfColumnItem {
    uint8_t kind; // 3 block (target: element), 2 column set (target: item list), 1 section
    void *target;
    int16_t count;
    int16_t top;
    int16_t bottom;
    struct RtfColumnItem *next;
} RtfColumnItem;

typedef struct RtfBand {
    int32_t lo;
    int32_t hi;
    int16_t count;
    RtfColumnItem *items;
    struct RtfBand *next;
} RtfBand;

enum { RTF_ITEM_SECTION = 1, RTF_ITEM_COLUMN_SET = 2, RTF_ITEM_BLOCK = 3 };

VELQUIN_API uint16_t rtf_write_columns(RtfPage *page, FILE *file);
// Axes and modes of rtf_band_build: y with height, else x with width; a coverage profile,
// else groups of overlapping blocks.
enum { RTF_AXIS_X = 0, RTF_AXIS_Y = 1 };
enum { RTF_BANDS_GROUPS = 0, RTF_BANDS_COVERAGE = 1 };
VELQUIN_API RtfBand *rtf_band_build(RtfColumnItem *items, uint8_t axis, uint8_t mode);
VELQUIN_API int16_t rtf_column_split(RtfColumnItem *items, RtfColumnItem **sets, RtfColumnItem **set_aside);
VELQUIN_API RtfBand *rtf_band_copy(const RtfBand *band);
VELQUIN_API void rtf_band_list_free(RtfBand *bands);

#ifdef __cplusplus
}
#endif

#endif
