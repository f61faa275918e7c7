// Font and colour tables: indexes, face choice, page-description fonts, and the installed
// faces of the platform layer in their code pages.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/font_enumeration.h"
#include "rtf_test_support.h"

namespace {

// Frees a font list node by node, reading next before each free.
void free_fonts(RtfFont *font)
{
    while (font) {
        RtfFont *next = font->next;
        free(font);
        font = next;
    }
}

// Frees a colour list node by node, reading next before each free.
void free_colors(RtfColor *color)
{
    while (color) {
        RtfColor *next = color->next;
        free(color);
        color = next;
    }
}

TEST(RtfColorTable, SharedEntriesAndThePageBackgroundFirst)
{
    RtfRun *white = rtftest::run_of({65});
    white->color[0] = white->color[1] = white->color[2] = 255;
    RtfRun *red1 = rtftest::run_of({66});
    red1->color[0] = 200;
    RtfRun *red2 = rtftest::run_of({67});
    red2->color[0] = 200;
    RtfElement *table = rtf_element_new(RTF_TABLE);
    table->border_color[2] = 9;
    RtfCell *cell = rtf_cell_new();
    cell->row = cell->column = 1;
    rtf_table_add_cell(table, cell);
    RtfRun *cellRun = rtftest::run_of({68});
    rtf_cell_add_run(cell, cellRun);
    RtfPage *page = rtftest::page_of(100, 100, rtftest::kDevicePageFlags, {rtftest::block_at(0, 0, 10, 10, {white, red1, red2}), table});

    RtfColor *colors = nullptr;
    // The page background takes entry 1, and the white runs share it. Both reds share 2, the table
    // border takes 3, and the cell run, whose colour is left at zero, takes black at 4.
    rtf_color_table_build(page, &colors);
    EXPECT_EQ(page->background_color_index, 1);
    EXPECT_EQ(white->color_index, 1); // the page background's entry, not the table's white 0
    EXPECT_EQ(red1->color_index, 2);
    EXPECT_EQ(red2->color_index, 2);
    EXPECT_EQ(table->border_color_index, 3);
    EXPECT_EQ(cell->background_color_index, 1);
    EXPECT_EQ(cellRun->color_index, 4); // black
    // A null table, or a null colour, gives index 0.
    EXPECT_EQ(rtf_color_index(nullptr, white->color), 0);
    EXPECT_EQ(rtf_color_index(&colors, nullptr), 0);
    free_colors(colors);
    rtf_page_free(page);
}

// A run whose characters keep their own colours writes a colour change where the colour changes,
// after its run's own; a run without the flag, or of one colour, writes as before.
TEST(RtfColorTable, CharactersInTheirOwnColours)
{
    RtfRun *mixed = rtftest::run_of({65, 66, 67, 68});
    mixed->flags |= RTF_CHAR_COLORS;
    RtfChar *c = mixed->chars;
    c->next->color[0] = c->next->next->color[0] = 200; // B and C red, A and D black
    RtfRun *plain = rtftest::run_of({69, 70});
    plain->chars->next->color[2] = 90; // ignored: the run has no flag
    RtfRun *same = rtftest::run_of({71, 72});
    same->flags |= RTF_CHAR_COLORS;
    RtfPage *page = rtftest::page_of(100, 100, rtftest::kDevicePageFlags, {rtftest::block_at(0, 0, 10, 10, {mixed, plain, same})});

    RtfColor *colors = nullptr;
    rtf_color_table_build(page, &colors);
    EXPECT_EQ(mixed->color_index, 2); // white 1 (the page), black 2, red 3
    EXPECT_EQ(c->next->color_index, 3);
    EXPECT_EQ(plain->chars->next->color_index, 0);
    EXPECT_EQ(colors->next->next->next, nullptr) << "the unflagged run's blue has no entry";
    const auto written = [](RtfRun *run) { return rtftest::capture([&](FILE *f) { rtf_write_abs_run(f, run, 0); }); };
    // \cf2 opens the run, \cf3 comes before B, and \cf2 returns before D. There is one change at
    // each colour boundary and none between B and C.
    EXPECT_EQ(written(mixed), "{\\fs24\\cf2 \\u65?\\cf3 \\u66? \\u67?\\cf2 \\u68}{}\\par\n");
    EXPECT_EQ(written(plain), "{\\fs24\\cf2 \\u69? \\u70}{}\\par\n");
    EXPECT_EQ(written(same), "{\\fs24\\cf2 \\u71? \\u72}{}");
    free_colors(colors);
    rtf_page_free(page);
}

TEST(RtfFontTable, EntriesPerNameAndCharacterSet)
{
    RtfRun *a = rtftest::run_of({65}, 134);
    std::strcpy(a->font_name, "SimSun");
    RtfRun *b = rtftest::run_of({65}, 256);
    std::strcpy(b->font_name, "SimSun");
    RtfRun *c = rtftest::run_of({65}, 134); // nameless: reuses the first entry of its set
    RtfRun *d = rtftest::run_of({65}, 134);
    RtfPage *page = rtftest::page_of(100, 100, rtftest::kDevicePageFlags, {rtftest::block_at(0, 0, 10, 10, {a, b, c, d})});
    RtfFont *fonts = nullptr;
    // a and b share a name but differ in character set (134 and 256), so each gets its own entry.
    // The nameless c and d share set 134, so they reuse entry 1 and take its name.
    rtf_font_table_build(page, &fonts, RTF_MATCH_CHARSET);
    EXPECT_EQ(a->font_index, 1);
    EXPECT_EQ(b->font_index, 2);
    EXPECT_EQ(c->font_index, 1);
    EXPECT_STREQ(c->font_name, "SimSun");
    EXPECT_EQ(d->font_index, 1);
    ASSERT_NE(fonts->next, nullptr);
    EXPECT_EQ(fonts->next->next, nullptr);
    free_fonts(fonts);

    // Without the character-set bit no run gets a font.
    RtfFont *none = nullptr;
    // RTF_MATCH_SIZE alone resets the indexes to 0 and builds no list.
    rtf_font_table_build(page, &none, RTF_MATCH_SIZE);
    EXPECT_EQ(a->font_index, 0);
    EXPECT_EQ(none, nullptr);
    rtf_page_free(page);
}

TEST(RtfFontTable, NamelessRunsTakeAPreferredFaceOrTheListsFirst)
{
    // Whatever is installed, only "Arial" has style 0 in list 0, and list 2 has no name of
    // style 0, so the first names stand.
    struct Case {
        int32_t charset;
        std::vector<std::string> allowed;
    } cases[] = {
        {0, {"Arial"}},
        {136, {"MingLiU"}},
        {256, {"Arial"}},
        {134, {"SimSun", "NSimSun", "\xcb\xce\xcc\xe5"}},
        {129, {"Batang", "Gulim", "Dotum", "Gungsuh", "BatangChe", "GulimChe", "DotumChe"}},
    };
    // A lookup given only a character set returns 1 and writes one of the allowed names into name.
    // A null table or a null character set returns 0.
    for (const Case &k : cases) {
        RtfFont *fonts = nullptr;
        char name[64] = "";
        EXPECT_EQ(rtf_font_lookup(&fonts, name, &k.charset, nullptr, nullptr), 1);
        EXPECT_NE(std::find(k.allowed.begin(), k.allowed.end(), std::string(name)), k.allowed.end()) << k.charset << " " << name;
        free_fonts(fonts);
    }
    int32_t charset = 0;
    char name[64] = "";
    EXPECT_EQ(rtf_font_lookup(nullptr, name, &charset, nullptr, nullptr), 0);
    RtfFont *fonts = nullptr;
    EXPECT_EQ(rtf_font_lookup(&fonts, name, nullptr, nullptr, nullptr), 0);
}

TEST(RtfFontTable, EnumerationStopsAtAPreferredFaceWithTheRightStyle)
{
    RtfFont entry{};
    entry.charset = 134;
    RtfEnumeratedFont font{};
    std::strcpy(font.full_name, "\xcb\xce\xcc\xe5"); // preferred, but style 0x50
    // Returns 1 to keep enumerating, and 0 when it stops after copying the face name into the
    // entry. This face is passed over until entry.flags carries its style.
    EXPECT_EQ(rtf_font_enum_proc(&font, nullptr, 0, &entry), 1);
    entry.flags = 0x50 | RTF_BOLD;
    EXPECT_EQ(rtf_font_enum_proc(&font, nullptr, 0, &entry), 0);
    EXPECT_STREQ(entry.name, "\xcb\xce\xcc\xe5");

    RtfFont japanese{};
    japanese.charset = 128;
    std::strcpy(font.full_name, "HG\x8a\xdb\xba\xde\xbc\xaf\xb8M-PRO");
    EXPECT_EQ(rtf_font_enum_proc(&font, nullptr, 0, &japanese), 0);
    EXPECT_STREQ(japanese.name, font.full_name);

    RtfFont greek{};
    greek.charset = 161; // no preferred list
    std::strcpy(font.full_name, "Arial");
    EXPECT_EQ(rtf_font_enum_proc(&font, nullptr, 0, &greek), 1);
}

TEST(RtfFontTable, PageDescriptionModeNamesOneFontPerCharacterSet)
{
    RtfRun *k1 = rtftest::run_of({65}, 129);
    RtfRun *k2 = rtftest::run_of({66}, 129);
    std::strcpy(k2->font_name, "Other");
    RtfRun *latin = rtftest::run_of({67}, 0);
    RtfPage *page = rtftest::page_of(100, 100, 0x100, {rtftest::block_at(0, 0, 10, 10, {k1, k2, latin})});
    RtfFont *fonts = nullptr;
    // With page flags 0x100, each character set gets one font. k2's own name is replaced with
    // DotumChe, which is copied into its characters as well, and the Latin run gets entry 2 named
    // UtoPia.
    rtf_font_table_build(page, &fonts, RTF_MATCH_CHARSET);
    EXPECT_EQ(k1->font_index, 1);
    EXPECT_EQ(k2->font_index, 1);
    EXPECT_STREQ(k2->font_name, "DotumChe");
    EXPECT_STREQ(k2->chars->font_name, "DotumChe");
    EXPECT_EQ(latin->font_index, 2);
    EXPECT_STREQ(latin->font_name, "UtoPia");
    free_fonts(fonts);
    rtf_page_free(page);
}

TEST(RtfFontTable, CellRunNamesReachTheirCharacters)
{
    RtfElement *table = rtf_element_new(RTF_TABLE);
    RtfCell *cell = rtf_cell_new();
    cell->row = cell->column = 1;
    rtf_table_add_cell(table, cell);
    RtfRun *run = rtftest::run_of({65, 66}, 0);
    rtf_cell_add_run(cell, run);
    RtfPage *page = rtftest::page_of(100, 100, rtftest::kDevicePageFlags, {table});
    RtfFont *fonts = nullptr;
    // A run inside a table cell also gets its font name copied into each of its characters.
    rtf_font_table_build(page, &fonts, RTF_MATCH_CHARSET);
    EXPECT_EQ(run->font_index, 1);
    EXPECT_STREQ(run->chars->next->font_name, "Arial");
    free_fonts(fonts);
    rtf_page_free(page);
}

TEST(FontEnumeration, NamesInTheCodePagesOfTheirCharacterSets)
{
    struct Case {
        int code_page;
        const char *utf8;
        const char *bytes;
    } cases[] = {
        {936, "宋体", "\xcb\xce\xcc\xe5"},
        {950, "新細明體", "\xb7s\xb2\xd3\xa9\xfa\xc5\xe9"},
        {932, "ＭＳ 明朝", "\x82\x6c\x82\x72 \x96\xbe\x92\xa9"},
        {949, "바탕", "\xb9\xd9\xc5\xc1"},
        {1252, "Arial", "Arial"},
    };
    // Converts UTF-8 names into the bytes of a code page. A name the code page cannot hold, or an
    // unknown code page, returns false.
    for (const Case &k : cases) {
        std::string out;
        ASSERT_TRUE(velquin::platform::utf8_to_code_page(k.utf8, k.code_page, out)) << k.code_page;
        EXPECT_EQ(out, k.bytes) << k.code_page;
    }
    std::string out;
    EXPECT_FALSE(velquin::platform::utf8_to_code_page("宋体", 1252, out));
    EXPECT_FALSE(velquin::platform::utf8_to_code_page("x", 12345, out));
    // Each character set maps to its code page.
    EXPECT_EQ(velquin::platform::code_page_of_charset(134), 936);
    EXPECT_EQ(velquin::platform::code_page_of_charset(136), 950);
    EXPECT_EQ(velquin::platform::code_page_of_charset(128), 932);
    EXPECT_EQ(velquin::platform::code_page_of_charset(129), 949);
}

TEST(FontEnumeration, ListsInstalledFamiliesOnce)
{
    // fonts-dejavu-core is installed with the build's packages.
    std::vector<std::string> latin = velquin::platform::installed_font_faces(0);
    EXPECT_NE(std::find(latin.begin(), latin.end(), "DejaVu Sans"), latin.end());
    std::vector<std::string> sorted = latin;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Each family appears once, and repeated calls return the same order. Chinese names must fit
    // in 63 bytes, one less than the 64-byte name buffers this file passes to rtf_font_lookup.
    EXPECT_EQ(velquin::platform::installed_font_faces(0), latin); // the same order every time
    // Chinese families, where any are installed, come in GBK: no byte sequence is UTF-8 CJK.
    for (const std::string &name : velquin::platform::installed_font_faces(134))
        EXPECT_LE(name.size(), 63u);
}

} // namespace
