// The RTF device fills the page model: runs, text blocks, characters, pictures and pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/page_list.h"
#include "engine/devices/rtf_output_dev.h"
#include "engine/settings/engine_settings.h"
#include "pdf_builder.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "rtf_converted.h"
#include "temp_dir.h"

using ::testing::HasSubstr;

namespace velquin {
using namespace testpdf;

namespace {

// Helvetica (F1), Helvetica-Bold (F2) with a descriptor carrying the bold flag.
struct Fonts {
    int regular, bold;
    std::string resources;
    explicit Fonts(PdfBuilder &b)
    {
        regular = b.standardFont("Helvetica");
        const int desc = b.add("<< /Type /FontDescriptor /FontName /Helvetica-Bold /Flags 262176 /FontBBox [0 -200 1000 900] /ItalicAngle "
                               "0 /Ascent 900 /Descent "
                               "-200 /CapHeight 700 /StemV 140 >>");
        bold = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /FontDescriptor " + std::to_string(desc) + " 0 R >>");
        resources = "/Font << /F1 " + std::to_string(regular) + " 0 R /F2 " + std::to_string(bold) + " 0 R >>";
    }
};

std::string onePage(const TempDir &dir, const std::string &name, const std::string &content, const std::string &extraResources = "",
                    const std::string &mediaBox = "0 0 612 792")
{
    PdfBuilder b;
    Fonts f(b);
    PageContent p;
    p.mediaBox = mediaBox;
    p.resources = f.resources + extraResources;
    p.content = content;
    b.addPage(p);
    const std::string path = dir.file(name);
    b.write(path);
    return path;
}

} // namespace

TEST(RtfOutputDev, EmptyPageHasNoElementsAndTheDevicesPageFields)
{
    TempDir dir;
    PdfBuilder b;
    b.addPage(PageContent{});
    PageContent second;
    second.mediaBox = "0 0 300 150";
    b.addPage(second);
    b.write(dir.file("empty.pdf"));
    Converted c(dir.file("empty.pdf"));
    ASSERT_EQ(c.doc->page_count, 2);
    RtfPage *p = c.page(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->elements, nullptr);
    EXPECT_EQ(p->flags, uint32_t{RTF_LAYOUT_ONE_CELL_TABLES} | RTF_ABSOLUTE_FRAMES);
    EXPECT_EQ(p->resolution, 72);
    EXPECT_EQ(p->page_number, 2);
    EXPECT_EQ(p->width, 400u) << "device pixels at 96 dpi";
    EXPECT_EQ(p->height, 200u);
}

TEST(RtfOutputDev, OneLineOneStyleIsOneBlockOfOneRun)
{
    TempDir dir;
    Converted c(onePage(dir, "line.pdf", textLine("F1", 12, 72, 700, "Hello")));
    auto els = elements(c.page(1));
    ASSERT_EQ(els.size(), 1u);
    RtfElement *e = els[0];
    ASSERT_EQ(e->kind, 1);
    ASSERT_NE(e->runs, nullptr);
    EXPECT_EQ(e->runs->next, nullptr);
    EXPECT_EQ(blockText(e), u"Hello");
    const RtfRun *r = e->runs;
    // 12 pt at 96 dpi is 16 px; the baseline at y 700 is (792 - 700) * 4/3 = 122.67 px down.
    EXPECT_EQ(r->font_size, 16);
    EXPECT_EQ(r->line_height, 16);
    EXPECT_EQ(r->x, 96);
    EXPECT_EQ(r->y, 122 - 16);
    EXPECT_EQ(e->x, 96u);
    EXPECT_EQ(e->y, 106u);
    EXPECT_EQ(e->height, 16u);
    EXPECT_EQ(r->charset, 256);
    EXPECT_STREQ(r->font_name, "Helvetica");
    EXPECT_EQ(r->flags, uint32_t{RTF_CHAR_COLORS});
    for (const RtfChar *ch = r->chars; ch; ch = ch->next) {
        EXPECT_EQ(ch->charset, 256);
        EXPECT_EQ(ch->width, 16);
        EXPECT_EQ(ch->height, 16);
        EXPECT_EQ(ch->y, 106);
    }
    // The width follows the last character: |lastX - runStartX| + advance + 3 size + 15.
    const RtfChar *last = r->chars;
    while (last->next)
        last = last->next;
    EXPECT_GT(r->width, last->x - r->x + 3 * 16 + 15 - 1);
    EXPECT_EQ(static_cast<int>(e->width), r->width);
}

TEST(RtfOutputDev, StyleChangesAndDistantLinesBeginRuns)
{
    TempDir dir;
    const std::string content = "BT /F1 12 Tf 72 700 Td (before ) Tj /F2 12 Tf (bold) Tj /F1 12 Tf ( after) Tj ET\n"
                                "BT /F1 12 Tf 72 600 Td (low) Tj 0 -6 Td (sub) Tj 0 -10 Td (far) Tj ET\n"
                                "BT /F1 12 Tf 72 500 Td (red) Tj 0 0 1 rg ( blue) Tj ET\n";
    Converted c(onePage(dir, "styles.pdf", content));
    auto els = elements(c.page(1));
    // The subscript 6 pt (8 px) lower stays in its run (back at the line's start: a word break);
    // 10 pt (13.3 px) further begins another.
    const std::vector<std::u16string> expected = {u"before ", u"bold", u" after", u"low sub", u"far", u"red blue"};
    ASSERT_EQ(blockTexts(c.page(1)), expected);
    EXPECT_EQ(els[1]->runs->flags, uint32_t{RTF_BOLD | RTF_CHAR_COLORS});
    EXPECT_EQ(els[0]->runs->flags, uint32_t{RTF_CHAR_COLORS});

    const RtfRun *colours = els[5]->runs;
    EXPECT_EQ(colours->color[2], 0) << "the run keeps its first character's colour";
    const RtfChar *ch = colours->chars;
    EXPECT_EQ(ch->color[0], 0);
    while (ch->next)
        ch = ch->next;
    EXPECT_EQ(ch->color[2], 255) << "each character has its own colour";
}

TEST(RtfOutputDev, RunPastTheRightEdgeKeepsItsWidthButTheBlockIsClipped)
{
    TempDir dir;
    Converted c(onePage(dir, "wide.pdf", textLine("F1", 20, 400, 700, "A line running off the page edge"), "", "0 0 612 792"));
    auto els = elements(c.page(1));
    ASSERT_EQ(els.size(), 1u);
    const RtfElement *e = els[0];
    const int pageWidth = 816; // 612 pt at 96 dpi
    EXPECT_GT(static_cast<int>(e->x) + e->runs->width, pageWidth);
    EXPECT_EQ(static_cast<int>(e->width), pageWidth - static_cast<int>(e->x) - 15);
}

// Contents lines as some producers draw them: the leaders and the page number first, then the
// title at the line's left. The title begins a run of its own, as wide as its text needs, and
// its block goes below the right part's, which the end of its frame reaches into.
TEST(RtfOutputDev, ALineDrawnRightPartFirstBeginsARunAtItsLeftPart)
{
    TempDir dir;
    const std::string content = "BT /F1 12 Tf 200 700 Td (. . . . . . 7) Tj ET BT /F1 12 Tf 72 700 Td (A long chapter title) Tj ET\n"
                                "BT /F1 12 Tf 200 680 Td (. . . . . . 9) Tj ET BT /F1 12 Tf 72 680 Td (Index) Tj ET\n";
    Converted c(onePage(dir, "contents.pdf", content));
    auto els = elements(c.page(1));
    const std::vector<std::u16string> expected = {u"A long chapter title", u". . . . . . 7", u"Index", u". . . . . . 9"};
    ASSERT_EQ(blockTexts(c.page(1)), expected);
    EXPECT_EQ(els[0]->x, 96u);
    EXPECT_EQ(els[1]->x, 266u) << "200 pt at 96 dpi";
    // The title's last letter is about 100 pt from its start; the frame holds it and the slack.
    EXPECT_GT(els[0]->width, 133u + 3 * 16);
    EXPECT_LT(els[0]->width, 266u) << "the width of its own text, not the distance from the page number";
    EXPECT_EQ(els[2]->x, 96u);
}

// A character drawn back inside its run (here a word drawn over the line's middle) does not make
// the run narrower than the characters already in it.
TEST(RtfOutputDev, CharactersDrawnBackInsideARunDoNotNarrowIt)
{
    TempDir dir;
    Converted wide(onePage(dir, "line.pdf", textLine("F1", 12, 72, 700, "A line of some length")));
    Converted back(onePage(dir, "back.pdf", "BT /F1 12 Tf 72 700 Td (A line of some length) Tj ET BT /F1 12 Tf 110 700 Td (over) Tj ET"));
    auto one = elements(wide.page(1)), two = elements(back.page(1));
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_GE(two[0]->width, one[0]->width);
    EXPECT_GE(two[0]->runs->width, one[0]->runs->width);
}

// A run that starts within 15 pixels of the right edge: the clipped width would be negative,
// and a block of width 0 is as wide as its text.
TEST(RtfOutputDev, BlockAtTheRightEdgeGetsWidthZero)
{
    TempDir dir;
    Converted c(onePage(dir, "edge.pdf", textLine("F1", 12, 605, 700, "edge")));
    auto els = elements(c.page(1));
    ASSERT_EQ(els.size(), 1u);
    EXPECT_EQ(els[0]->x, 806u);
    EXPECT_EQ(els[0]->width, 0u);
    EXPECT_GT(els[0]->runs->width, 0);
}

// Positions, sizes and offsets far beyond any page are held within the device range (1e8
// pixels) before they become whole numbers; nothing wraps.
TEST(RtfOutputDev, DocumentValuesBeyondTheDeviceRangeAreHeld)
{
    const struct {
        const char *what;
        std::string content;
        std::string mediaBox;
    } cases[] = {
        {"placed at 3e9 points", "BT /F1 12 Tf 3000000000 -3000000000 Td (far) Tj ET", "-3000000000 -3000000000 3000000000 3000000000"},
        {"placed at -3e9 points", "BT /F1 12 Tf -3000000000 3000000000 Td (far) Tj ET", "-3000000000 -3000000000 3000000000 3000000000"},
        {"sized 3e9", "BT /F1 3000000000 Tf 72 700 Td (big) Tj ET", "0 0 612 792"},
        {"TJ offset of -1e14", "BT /F1 12 Tf 72 700 Td [(a) -100000000000000 (b) 100000000000000 (c)] TJ ET", "0 0 612 792"},
        {"page 9.2e18 wide", "BT /F1 12 Tf 72 700 Td (wide) Tj ET", "0 0 9200000000000000000 792"},
    };
    for (const auto &k : cases) {
        TempDir dir;
        Converted c(onePage(dir, "far.pdf", k.content, "", k.mediaBox));
        const RtfPage *page = c.page(1);
        ASSERT_NE(page, nullptr) << k.what;
        EXPECT_LE(page->width, 100000000u) << k.what;
        ASSERT_FALSE(elements(page).empty()) << k.what;
        for (const RtfElement *e : elements(page)) {
            const RtfRun *r = e->runs;
            EXPECT_LE(std::abs(r->x), 100000000) << k.what;
            EXPECT_LE(std::abs(r->y), 200000000) << k.what;
            EXPECT_LE(r->font_size, 100000000) << k.what;
            EXPECT_GE(r->width, 0) << k.what;
            EXPECT_LE(e->width, std::max<uint32_t>(page->width, static_cast<uint32_t>(r->width))) << k.what;
            for (const RtfChar *ch = r->chars; ch; ch = ch->next)
                EXPECT_LE(std::abs(ch->x), 100000000) << k.what;
        }
    }
}

// An embedded font is named by a face of its kind that readers have in a metric-compatible form;
// its CJK text keeps the CJK face, and so does a run from its first CJK character on. A run whose
// text follows on in a serif font (then) names the serif face whatever its first font's kind.
TEST(RtfOutputDev, EmbeddedFontsAreNamedByTheirKind)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    // Codes A and B stand for two ideographs.
    const std::string toUnicode = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Cjk def "
                                  "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <41> <4E2D> <42> <6587> endbfchar "
                                  "endcmap CMapName currentdict /CMap defineresource pop end end";
    struct Case {
        const char *name, *program;
        int flags;
        int sameWidths; // glyphs of one width (pitch), the others of none; 0 for widths that differ
        const char *text, *face;
        const char *then = "";
        int pitch = 600; // the width of the glyphs of one width
    } cases[] = {
        {"ABCDEF+DejaVuSans", "DejaVuSans.ttf", 32, 0, "Sans", "Arial"},
        {"ABCDEF+DejaVuSerif", "DejaVuSerif.ttf", 34, 0, "Serif", "Times New Roman"},
        {"ABCDEF+CMR10", "DejaVuSerif.ttf", 4, 0, "Flags say nothing", "Times New Roman"},
        {"ABCDEF+Plain", "DejaVuSansMono.ttf", 32, 95, "Fixed by widths", "Courier New"},
        {"ABCDEF+Plain", "DejaVuSansMono.ttf", 32, 3, "!\"#", "Times New Roman"},
        {"ABCDEF+DejaVuSansMono", "DejaVuSansMono.ttf", 32, 3, "!\"#", "Courier New"},
        {"ABCDEF+CMTT10", "DejaVuSansMono.ttf", 32, 95, "Narrower than Courier", "Times New Roman", "", 525},
        {"ABCDEF+DejaVuSans", "DejaVuSans.ttf", 32, 0, "AB", "SimSun"},
        {"ABCDEF+DejaVuSans", "DejaVuSans.ttf", 32, 0, "x AB", "SimSun"},
        {"ABCDEF+DejaVuSansMono", "DejaVuSansMono.ttf", 32, 0, "code", "Times New Roman", " in a line of text"},
        {"ABCDEF+DejaVuSans", "DejaVuSans.ttf", 32, 0, "AB", "SimSun", " then Latin"},
    };
    // A font whose glyphs are all as wide is fixed pitch whatever its flags say, unless it has only
    // a few glyphs (a subset of a bullet or of digits).
    std::vector<int> widths;
    for (int i = 0; i < 95; ++i)
        widths.push_back(400 + 50 * (i % 5));
    const auto sameWidthsOf = [](int glyphs, int pitch) {
        std::vector<int> w(95, 0);
        std::fill(w.begin(), w.begin() + glyphs, pitch);
        return w;
    };
    for (const Case &k : cases) {
        TempDir dir;
        PdfBuilder b;
        const int cmap = b.addStream("", toUnicode);
        const int font = b.embeddedFont(k.name, dejavu + k.program, k.sameWidths ? sameWidthsOf(k.sameWidths, k.pitch) : widths, k.flags,
                                        "/ToUnicode " + std::to_string(cmap) + " 0 R");
        const int serif = b.embeddedFont("ABCDEF+DejaVuSerif", dejavu + "DejaVuSerif.ttf", widths, 34);
        PageContent p;
        p.resources = "/Font << /E1 " + std::to_string(font) + " 0 R /S1 " + std::to_string(serif) + " 0 R >>";
        p.content = "BT /E1 12 Tf 72 700 Td " + pdfString(k.text) + " Tj /S1 12 Tf " + pdfString(k.then) + " Tj ET";
        b.addPage(p);
        b.write(dir.file("embedded.pdf"));
        Converted c(dir.file("embedded.pdf"));
        auto els = elements(c.page(1));
        ASSERT_EQ(els.size(), 1u) << k.text;
        EXPECT_STREQ(els[0]->runs->font_name, k.face) << k.text;
    }
}

TEST(RtfOutputDev, PicturesNameTheirFilesAndBreakRuns)
{
    TempDir dir;
    PdfBuilder b;
    Fonts f(b);
    const int jpeg = b.jpegImage(16, 8, 3, encodeJpeg(16, 8, 3, gradientSamples(16, 8, 3)));
    const int grey = b.rawImage(4, 4, 1, gradientSamples(4, 4, 1));
    PageContent p;
    p.resources = f.resources + " /XObject << /J " + std::to_string(jpeg) + " 0 R /G " + std::to_string(grey) + " 0 R >>";
    p.content = "BT /F1 12 Tf 72 700 Td (left) Tj ET q 72 0 0 36 200 690 cm /J Do Q BT /F1 12 Tf 120 700 Td (right) Tj ET q 30 0 0 30 300 "
                "300 cm /G Do Q";
    b.addPage(p);
    b.write(dir.file("pictures.pdf"));
    auto c = std::make_unique<Converted>(dir.file("pictures.pdf"));
    auto els = elements(c->page(1));
    ASSERT_EQ(els.size(), 4u);
    EXPECT_EQ(blockText(els[0]), u"left");
    EXPECT_EQ(blockText(els[2]), u"right") << "the character after a picture begins a new run";
    const RtfElement *j = els[1];
    ASSERT_EQ(j->kind, 2);
    EXPECT_EQ(j->format, 1);
    EXPECT_EQ(j->source, 1);
    EXPECT_EQ(j->reserved, 1);
    EXPECT_EQ(j->wrap, 0);
    EXPECT_NEAR(j->width, 96, 1) << "72 by 36 points at 96 dpi";
    EXPECT_NEAR(j->height, 48, 1);
    const std::string jpegPath = reinterpret_cast<const char *>(j->data);
    EXPECT_EQ(j->data_length, static_cast<int>(platform::utf8_to_utf16(jpegPath).size()));
    EXPECT_THAT(jpegPath, HasSubstr("$PDF1.JPG"));
    EXPECT_EQ(els[3]->format, 4);
    ASSERT_EQ(c->pictureFiles.size(), 2u);
    for (const std::string &file : c->pictureFiles)
        EXPECT_TRUE(platform::path_exists(file)) << file;

    // Destroying the device deletes its picture files and its folder.
    const std::string folder = platform::utf16_to_utf8(c->device->imageFolder());
    c->device.reset();
    for (const std::string &file : c->pictureFiles)
        EXPECT_FALSE(platform::path_exists(file)) << file;
    EXPECT_FALSE(platform::path_exists(folder));
}

TEST(RtfOutputDev, PagesWithoutADocumentAreNotHandedOver)
{
    TempDir dir;
    const std::string path = onePage(dir, "orphan.pdf", textLine("F1", 12, 72, 700, "orphan"));
    initGlobalParams();
    PDFDoc pdf(std::make_unique<GooString>(path));
    RtfOutputDev device;
    currentRtfDocument = nullptr;
    const int pages[] = {1};
    displayPageList(&pdf, &device, pages, 1, 96, nullptr); // no leak under the sanitizer build
    EXPECT_TRUE(device.isOk());
}

namespace {
int allocationsLeft = -1;
void *failingAllocator(size_t size)
{
    if (allocationsLeft == 0)
        return nullptr;
    --allocationsLeft;
    return malloc(size);
}
} // namespace

// Memory running out at any allocation of the model drops what could not be made, never more:
// no crash, no leak (the sanitizer build checks), and the pages that were made stay consistent.
TEST(RtfOutputDev, MemoryExhaustionAtEveryAllocation)
{
    TempDir dir;
    PdfBuilder b;
    Fonts f(b);
    const int jpeg = b.jpegImage(16, 8, 3, encodeJpeg(16, 8, 3, gradientSamples(16, 8, 3)));
    PageContent p;
    p.resources = f.resources + " /XObject << /J " + std::to_string(jpeg) + " 0 R >>";
    p.content = "BT /F1 12 Tf 72 700 Td (ab) Tj /F2 12 Tf (cd) Tj ET q 72 0 0 36 200 690 cm /J Do Q BT /F1 12 Tf 72 600 Td (ef) Tj ET";
    b.addPage(p);
    b.write(dir.file("alloc.pdf"));
    for (int n = 0; n < 40; ++n) {
        allocationsLeft = n;
        rtf_set_allocator(failingAllocator);
        {
            Converted c(dir.file("alloc.pdf"));
            for (RtfPage *page = c.doc ? c.doc->first_page : nullptr; page; page = page->next)
                for (RtfElement *e : elements(page))
                    EXPECT_TRUE(e->kind != 1 || e->runs) << "a text block always holds its run";
        }
        rtf_set_allocator(nullptr);
    }
}

} // namespace velquin
