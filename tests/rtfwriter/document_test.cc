// Whole documents: the engine's form byte for byte, page sizes, section breaks, progress,
// page-description mode, element failures, and documents without pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rtf_test_support.h"
#include "temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Holds the three arguments of every progress call, in call order. stopAt is the third argument at
// which record_progress returns 0.
std::vector<std::vector<int>> progressCalls;
int stopAt = 0;

// Returns 0 when c equals stopAt, and 1 otherwise. With stopAt 0 and pages numbered from 1, it
// never asks to stop.
int VELQUIN_CALL record_progress(int a, int b, int c)
{
    progressCalls.push_back({a, b, c});
    return c == stopAt ? 0 : 1;
}

// Makes a 100 by 20 block at x, y holding one run of the given character codes.
RtfElement *text(unsigned x, unsigned y, std::vector<int> codes)
{
    return rtftest::block_at(x, y, 100, 20, {rtftest::run_of(codes)});
}

TEST(RtfDocument, TheEnginesFormByteForByte)
{
    testpdf::TempDir dir;
    // The picture's data is the path of a file holding 70 bytes of 0x11. Their 140 hex digits
    // appear as a line of 128 followed by a line of the last 12.
    std::string jpeg(70, '\x11');
    ASSERT_TRUE(testpdf::writeFile(dir.file("a.jpg"), jpeg));
    std::string path = dir.file("a.jpg");
    RtfElement *picture = rtf_element_new(RTF_PICTURE);
    picture->format = 1;
    picture->x = 1;
    // Frame edges are scaled by 20: left 1 gives 20, top 2 gives 40, right 1+3 gives 80 and bottom
    // 2+4 gives 120.
    picture->y = 2;
    picture->width = 3;
    picture->height = 4;
    picture->data = reinterpret_cast<uint8_t *>(path.data());
    RtfElement *block = text(10, 20, {72, 0x4E2D});
    block->runs->font_size = 11;
    block->runs->flags = RTF_BOLD;
    RtfDocument *document = rtftest::document_of({rtftest::page_of(612, 792, rtftest::kDevicePageFlags, {block, picture})});
    // Seeded with 1, so that reading 0 afterwards shows the writer stored its result code.
    uint16_t code = 1;
    std::string rtf = rtftest::write_document(document, nullptr, &code);
    EXPECT_EQ(code, 0);
    std::string hex(128, '1');
    EXPECT_EQ(rtf,
              "{\\rtf1\\ansi\\uc2\n"
              "{\\fonttbl{\\f1\\fcharset0 Arial;}}\n"
              "{\\colortbl \\red255\\green255\\blue255;\\red255\\green255\\blue255;\\red0\\green0\\blue0;}\n"
              "{\\*\\author Orvatine}\n"
              "\\viewkind1\\paperw12240\\paperh15840\\margl0\\margr0\\margt0\\margb0\\gutter0\\cb1\n"
              "\\pard\\posx200\\posy400\\absh400\\absw2000\\ql\\frmtxlrtb\n{{\\fs22\\f1\\cf2\\b \\u72? \\u20013}{}}\\par\\pard\n"
              "{\\shp{\\*\\shpinst\\shpleft20\\shptop40\\shpright80\\shpbottom120\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1{\\sp{\\sn "
              "shapeType}{\\sv 75}}"
              "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn pib}{\\sv{\\pict\\picscalex133\\picscaley133\\jpegblip\n" +
                  hex +
                  "\n111111111111\n}}}}\\sl-1\\slmult0\\par}\n"
                  "\\par}\n");
    rtf_document_free(document);
}

TEST(RtfDocument, OnePaperSizeForAllPages)
{
    // The paper takes the widest width and the tallest height: 612*20 gives 12240 and 842*20 gives
    // 16840. Every page is then resized to 612 by 842.
    RtfDocument *document = rtftest::document_of({rtftest::page_of(595, 842, rtftest::kDevicePageFlags, {text(0, 0, {65})}),
                                                  rtftest::page_of(612, 792, rtftest::kDevicePageFlags, {text(0, 0, {66})})});
    std::string rtf = rtftest::write_document(document);
    EXPECT_THAT(rtf, HasSubstr("\\paperw12240\\paperh16840"));
    for (RtfPage *page = document->first_page; page; page = page->next) {
        EXPECT_EQ(page->width, 612u);
        EXPECT_EQ(page->height, 842u);
    }
    rtf_document_free(document);
}

TEST(RtfDocument, EmptyPagesProgressAndStopping)
{
    // Three pages, the middle one empty. Only one \sect is written, before the third page's text,
    // and progress is reported as (1, 3, page) once per page.
    auto three_pages = [] {
        return rtftest::document_of({rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {text(0, 0, {65})}),
                                     rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {}),
                                     rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {text(0, 0, {67})})});
    };
    progressCalls.clear();
    stopAt = 0;
    RtfDocument *document = three_pages();
    std::string rtf = rtftest::write_document(document, record_progress);
    EXPECT_EQ(rtftest::count(rtf, "\n\\sect"), 1);
    EXPECT_LT(rtf.find("\n\\sect"), rtf.find("\\u67"));
    EXPECT_EQ(progressCalls, (std::vector<std::vector<int>>{{1, 3, 1}, {1, 3, 2}, {1, 3, 3}}));
    rtf_document_free(document);

    // Returning 0 at page 2 stops the writing before page 3, yet the document still ends with
    // \par} and balanced braces.
    stopAt = 2;
    document = three_pages();
    rtf = rtftest::write_document(document, record_progress);
    EXPECT_THAT(rtf, HasSubstr("\\u65"));
    EXPECT_THAT(rtf, Not(HasSubstr("\\u67")));
    EXPECT_EQ(rtf.substr(rtf.size() - 6), "\\par}\n");
    EXPECT_TRUE(rtftest::balanced(rtf));
    rtf_document_free(document);
}

TEST(RtfDocument, PageDescriptionMode)
{
    // Flags 0x500 leave out \viewkind1 and write a page description 2000 by 4000 twips for a 100
    // by 200 page. They also write \pgdscno4 twice, from the first page's number, and end the
    // document with "\n}\n".
    RtfDocument *document = rtftest::document_of(
        {rtftest::page_of(100, 200, 0x500, {text(0, 0, {65})}), rtftest::page_of(100, 200, 0x500, {text(0, 0, {66})})});
    document->first_page->page_number = 4;
    std::string rtf = rtftest::write_document(document);
    EXPECT_THAT(rtf, Not(HasSubstr("\\viewkind1")));
    EXPECT_THAT(rtf,
                HasSubstr("{\\*\\pgdsctbl\n{\\pgdsc0\\pgwsxn2000\\pghsxn4000\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0 Standard;}}\n"));
    EXPECT_EQ(rtftest::count(rtf, "{\\*\\pgdscno4}"), 2);
    EXPECT_EQ(rtf.substr(rtf.size() - 3), "\n}\n");
    EXPECT_THAT(rtf, HasSubstr("{\\f1\\fcharset0 UtoPia;}"));
    EXPECT_TRUE(rtftest::balanced(rtf));
    rtf_document_free(document);
}

TEST(RtfDocument, PreparationOfTheModel)
{
    RtfElement *far = text(700, 900, {0});
    RtfDocument *document = rtftest::document_of({rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {far})});
    std::string rtf = rtftest::write_document(document);
    EXPECT_EQ(far->x, 100u);
    EXPECT_EQ(far->y, 100u);
    EXPECT_THAT(rtf, HasSubstr("\\posx2000\\posy2000"));
    EXPECT_THAT(rtf, HasSubstr(" \\u126}"));
    rtf_document_free(document);

    // A page of size 0 leaves positions as they are; pages without 0x400 get no tables.
    RtfElement *kept = text(700, 900, {65});
    document = rtftest::document_of({rtftest::page_of(0, 0, 1, {kept})});
    rtf = rtftest::write_document(document);
    // The position stays 700, since the page size is 0.
    EXPECT_EQ(kept->x, 700u);
    EXPECT_THAT(rtf, Not(HasSubstr("\\fonttbl")));
    EXPECT_THAT(rtf, Not(HasSubstr("\\colortbl")));
    EXPECT_THAT(rtf, Not(HasSubstr("\\f1")));
    rtf_document_free(document);
}

// A page of absolute frames writes its pictures after its other elements, in their own order;
// a page of positioned paragraphs keeps the list order.
TEST(RtfDocument, PicturesFollowTheFramesOfTheirPage)
{
    testpdf::TempDir dir;
    std::vector<std::string> paths;
    for (const char *name : {"1.jpg", "2.jpg", "3.jpg"}) {
        paths.push_back(dir.file(name));
        ASSERT_TRUE(testpdf::writeFile(paths.back(), "jpeg"));
    }
    // Picture i is placed at x = i, so its \shpleft of i*20 identifies it in the output.
    auto picture = [&](int i) {
        RtfElement *element = rtf_element_new(RTF_PICTURE);
        element->format = RTF_FORMAT_JPEG;
        element->x = static_cast<uint32_t>(i);
        element->width = element->height = 10;
        element->data = reinterpret_cast<uint8_t *>(paths[i - 1].data());
        return element;
    };
    RtfDocument *document = rtftest::document_of(
        {rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {picture(1), text(0, 0, {65}), picture(2), text(0, 0, {66})}),
         rtftest::page_of(600, 800, RTF_LAYOUT_PARAGRAPHS, {picture(3), text(0, 0, {67})})});
    std::string rtf = rtftest::write_document(document);
    std::vector<size_t> at;
    // The expected order is page 1's two texts, then its pictures 1 and 2, then the section break,
    // then page 2's picture 3 before its text.
    for (const char *what : {"\\u65", "\\u66", "\\shpleft20\\", "\\shpleft40\\", "\\sect", "\\shpleft60\\", "\\u67"})
        at.push_back(rtf.find(what));
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_NE(at[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << i;
        }
    }
    rtf_document_free(document);
}

TEST(RtfDocument, AFailedElementEndsTheElementsButNotTheDocument)
{
    RtfElement *picture = rtf_element_new(RTF_PICTURE);
    static char missing[] = "/nonexistent/x.jpg";
    picture->format = 1;
    picture->data = reinterpret_cast<uint8_t *>(missing);
    // A picture whose file does not exist stops the remaining elements of its page and all later
    // pages' elements. The result code stays 0, page 2's section break is still written, and the
    // document is closed.
    RtfDocument *document =
        rtftest::document_of({rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {text(0, 0, {65}), picture, text(0, 0, {66})}),
                              rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {text(0, 0, {67})})});
    uint16_t code = 1;
    std::string rtf = rtftest::write_document(document, nullptr, &code);
    EXPECT_EQ(code, 0);
    EXPECT_THAT(rtf, HasSubstr("\\u65"));
    EXPECT_THAT(rtf, HasSubstr("\\u66")) << "the page's text is written before its pictures";
    EXPECT_THAT(rtf, Not(HasSubstr("\\u67")));
    EXPECT_THAT(rtf, HasSubstr("\n\\sect")); // page 2 still begins
    EXPECT_EQ(rtf.substr(rtf.size() - 6), "\\par}\n");
    rtf_document_free(document);
}

TEST(RtfDocument, MissingDocumentFileOrPages)
{
    // A null document, and a document without pages, are both refused with RTF_ERR_ARGUMENT and
    // write nothing.
    std::string rtf = rtftest::capture([](FILE *f) { EXPECT_EQ(rtf_document_write(nullptr, f, 2, nullptr), RTF_ERR_ARGUMENT); });
    EXPECT_EQ(rtf, "");
    RtfDocument *empty = rtf_document_new();
    rtf = rtftest::capture([&](FILE *f) { EXPECT_EQ(rtf_document_write(empty, f, 2, nullptr), RTF_ERR_ARGUMENT); });
    EXPECT_EQ(rtf, "");
    rtf_document_free(empty);

    RtfElement *far = text(700, 0, {0});
    RtfDocument *document = rtftest::document_of({rtftest::page_of(600, 800, rtftest::kDevicePageFlags, {far})});
    // A null file is refused only after the document is prepared: code 0 has already become 0x7E
    // and the page's fonts are built.
    EXPECT_EQ(rtf_document_write(document, nullptr, 2, nullptr), RTF_ERR_ARGUMENT);
    EXPECT_EQ(far->runs->chars->code, 0x7E); // prepared all the same
    EXPECT_NE(document->first_page->fonts, nullptr);
    // Header and trailer report RTF_ERR_FILE for a null file, while the body reports
    // RTF_ERR_ARGUMENT for a null page.
    EXPECT_EQ(rtf_write_header(document, nullptr), RTF_ERR_FILE);
    EXPECT_EQ(rtf_write_body(nullptr, stdout, nullptr), RTF_ERR_ARGUMENT);
    EXPECT_EQ(rtf_write_trailer(document, nullptr), RTF_ERR_FILE);
    rtf_document_free(document);
}

TEST(RtfDocument, ColumnsAndFramesOnOnePage)
{
    // Layout mode 3 writes the text blocks in columns; with 0x400 as well the frames win.
    RtfDocument *document = rtftest::document_of(
        {rtftest::page_of(600, 800, 3, {text(10, 10, {65})}), rtftest::page_of(600, 800, 0x403, {text(10, 10, {66})})});
    std::string rtf = rtftest::write_document(document);
    // Only the first page writes a \cols1 section. The second page also has 0x400, so its text
    // goes out as frames, once.
    EXPECT_EQ(rtftest::count(rtf, "\\cols1"), 1);
    EXPECT_EQ(rtftest::count(rtf, "\\u65"), 1);
    EXPECT_EQ(rtftest::count(rtf, "\\u66"), 1);
    EXPECT_TRUE(rtftest::balanced(rtf));
    rtf_document_free(document);
}

} // namespace
