// The words of the text export against pdftotext's, which stands on the same text model: same
// words, same order. The two write different white space by design (a space where a block's
// lines meet, blocks joined by a space at the same font size, CR LF), which splitting into
// words removes; both drop the hyphen of a hyphenated line and join the word again.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"
#include "text_fixtures.h"

namespace {

using Words = std::vector<std::string>;

Words exportedWords(const std::string &pdfPath, const std::string &pageList, const std::string &outPath)
{
    testpdf::ScopedDocument doc(OpenPDF(pdfPath.c_str(), nullptr));
    EXPECT_GT(doc, 0) << pdfPath;
    EXPECT_EQ(PDF2TXT(doc, pageList.c_str(), outPath.c_str(), 0, nullptr), 0);
    doc.reset();
    const std::string bytes = testpdf::readFile(outPath);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    return testpdf::splitWords(velquin::platform::utf16_to_utf8(testpdf::utf16LeUnits(bytes.substr(2))));
}

// Where the sequences part, for a readable failure.
std::string firstDifference(const Words &ours, const Words &theirs)
{
    size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
        ++i;
    auto at = [&](const Words &w) { return i < w.size() ? w[i] : std::string("(end)"); };
    return "word " + std::to_string(i) + ": ours '" + at(ours) + "', pdftotext '" + at(theirs) + "'";
}

void expectSameWords(const std::string &pdfPath, int pages, const testpdf::TempDir &dir, size_t atLeast)
{
    const Words ours = exportedWords(pdfPath, "1-" + std::to_string(pages), dir.file("ours.txt"));
    const Words theirs = testpdf::pdftotextWords(pdfPath, 1, pages);
    EXPECT_GE(theirs.size(), atLeast);
    EXPECT_EQ(ours, theirs) << firstDifference(ours, theirs);
}

TEST(PdftotextWords, BundledSample)
{
    testpdf::TempDir dir;
    expectSameWords(std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf", 4, dir, 60);
}

// Deterministic prose: words from a small vocabulary, long ones among them.
class Prose {
public:
    std::string next()
    {
        static const char *const vocabulary[] = {"the",
                                                 "engine",
                                                 "reads",
                                                 "every",
                                                 "page",
                                                 "of",
                                                 "a",
                                                 "document",
                                                 "and",
                                                 "writes",
                                                 "its",
                                                 "text",
                                                 "in",
                                                 "reading",
                                                 "order",
                                                 "while",
                                                 "columns",
                                                 "stay",
                                                 "apart",
                                                 "internationalisation",
                                                 "characteristically",
                                                 "responsibilities",
                                                 "with",
                                                 "care"};
        state_ = state_ * 1103515245u + 12345u;
        return vocabulary[(state_ >> 16) % (sizeof vocabulary / sizeof *vocabulary)];
    }

private:
    unsigned state_ = 7;
};

// Lines of about `width` characters; a word that does not fit is split with a hyphen when it
// is long enough.
std::vector<std::string> wrap(Prose &prose, int words, size_t width)
{
    std::vector<std::string> lines(1);
    for (int i = 0; i < words; ++i) {
        std::string word = prose.next();
        std::string &line = lines.back();
        const size_t room = width - std::min(width, line.size() + (line.empty() ? 0 : 1));
        if (word.size() <= room) {
            line += (line.empty() ? "" : " ") + word;
            continue;
        }
        if (word.size() > 8 && room >= 5) {
            line += (line.empty() ? "" : " ") + word.substr(0, room - 1) + "-";
            word = word.substr(room - 1);
        }
        lines.push_back(word);
    }
    return lines;
}

// Pages of `columns` columns of paragraphs in Helvetica 10 on 12.
void addColumnPages(testpdf::PdfBuilder &pdf, int pages, int columns)
{
    const int font = pdf.standardFont("Helvetica");
    Prose prose;
    const double gutter = 24, left = 54, width = (612 - 2 * left - (columns - 1) * gutter) / columns;
    for (int p = 0; p < pages; ++p) {
        testpdf::PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        page.content = testpdf::textLine("F1", 16, left, 740, "Columns page " + std::to_string(p + 1));
        for (int c = 0; c < columns; ++c) {
            double y = 710;
            const double x = left + c * (width + gutter);
            while (y > 80) {
                for (const std::string &line : wrap(prose, 40, static_cast<size_t>(width / 5.2))) {
                    page.content += testpdf::textLine("F1", 10, x, y, line);
                    y -= 12;
                }
                y -= 12; // paragraph gap
            }
        }
        pdf.addPage(page);
    }
}

TEST(PdftotextWords, ColumnsAndHyphenatedParagraphs)
{
    testpdf::TempDir dir;
    for (int columns : {2, 3}) {
        testpdf::PdfBuilder pdf;
        addColumnPages(pdf, 3, columns);
        const std::string path = dir.file("columns" + std::to_string(columns) + ".pdf");
        ASSERT_TRUE(pdf.write(path));
        SCOPED_TRACE(std::to_string(columns) + " columns");
        expectSameWords(path, 3, dir, 1000);
        // The fixture does hyphenate, and split words came back whole. Only a hyphen that ends
        // a flow (a column's last line) stays, in both tools: then a flow end follows it.
        const Words ours = exportedWords(path, "1-3", dir.file("ours.txt"));
        EXPECT_NE(std::find(ours.begin(), ours.end(), "internationalisation"), ours.end());
        const std::string text = velquin::platform::utf16_to_utf8(testpdf::utf16LeUnits(testpdf::readFile(dir.file("ours.txt")).substr(2)));
        for (size_t at = text.find("-"); at != std::string::npos; at = text.find("-", at + 1))
            EXPECT_EQ(text.substr(at, 5), "-\r\n\r\n") << text.substr(at > 20 ? at - 20 : 0, 40);
    }
}

TEST(PdftotextWords, GreekAndChineseThroughToUnicodeMaps)
{
    const std::u32string greek[] = {U"Η", U"μηχανή", U"διαβάζει", U"κάθε", U"σελίδα", U"και", U"γράφει", U"το", U"κείμενο", U"της"};
    const std::u32string chinese[] = {U"引擎", U"读取", U"每一页", U"并且", U"写出", U"文字"};
    std::u32string alphabet = U" -\U0001D400ανάγνωση";
    for (const auto &w : greek)
        alphabet += w;
    for (const auto &w : chinese)
        alphabet += w;

    testpdf::PdfBuilder pdf;
    const testpdf::UnicodeFont font(pdf, alphabet);
    testpdf::PageContent page;
    page.resources = font.resources();
    auto show = [&](double size, double x, double y, const std::u32string &text) { page.content += font.line(size, x, y, text); };
    // Two columns of Greek lines (one ending in a hyphen), then Chinese lines with spaces and a
    // character outside the BMP.
    for (int column = 0; column < 2; ++column)
        for (int line = 0; line < 12; ++line) {
            std::u32string text;
            for (int w = 0; w < 4; ++w)
                text += (w ? U" " : U"") + greek[(line * 4 + w + column * 5) % std::size(greek)];
            if (line == 5)
                text += U" ανάγ-";
            if (line == 6)
                text = U"νωση " + text;
            show(10, 54 + column * 260, 720 - line * 12, text);
        }
    for (int line = 0; line < 4; ++line) {
        std::u32string text;
        for (int w = 0; w < 5; ++w)
            text += (w ? U" " : U"") + chinese[(line + w) % std::size(chinese)];
        if (line == 2)
            text += U" \U0001D400";
        show(12, 54, 500 - line * 16, text);
    }
    pdf.addPage(page);

    testpdf::TempDir dir;
    const std::string path = dir.file("greek.pdf");
    ASSERT_TRUE(pdf.write(path));
    expectSameWords(path, 1, dir, 100);
    const Words ours = exportedWords(path, "1", dir.file("ours.txt"));
    EXPECT_NE(std::find(ours.begin(), ours.end(), "ανάγνωση"), ours.end());
    EXPECT_NE(std::find(ours.begin(), ours.end(), "\xF0\x9D\x90\x80"), ours.end());
}

// Right-to-left text: the text model holds a line's characters in their order on the page, left
// to right. pdftotext re-orders them into reading order and wraps them in embedding marks; the
// text device writes the line's text as it is (by design, no re-ordering, no direction
// characters), so a Hebrew line comes out as pdftotext's line reversed.
TEST(PdftotextWords, RightToLeftLinesAreNotReordered)
{
    const std::u32string words[] = {U"שלום", U"עולם", U"יפה"};
    testpdf::PdfBuilder pdf;
    const testpdf::UnicodeFont font(pdf, U" " + words[0] + words[1] + words[2]);
    testpdf::PageContent page;
    page.resources = font.resources();
    // Each word is placed right to left, its letters too, in logical order in the content.
    double x = 500;
    for (const auto &w : words) {
        for (char32_t c : w) {
            x -= 6;
            page.content += font.line(10, x, 700, std::u32string(1, c));
        }
        x -= 8;
    }
    pdf.addPage(page);
    testpdf::TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("hebrew.pdf")));
    const Words ours = exportedWords(dir.file("hebrew.pdf"), "1", dir.file("ours.txt"));
    const Words theirs = testpdf::pdftotextWords(dir.file("hebrew.pdf"), 1, 1);
    auto line = [](const Words &words) {
        std::string joined;
        for (const auto &w : words)
            joined += (joined.empty() ? "" : " ") + w;
        return velquin::platform::utf8_to_utf16(joined);
    };
    std::u16string reversed = line(ours);
    std::reverse(reversed.begin(), reversed.end());
    std::u16string read = line(theirs);
    std::erase_if(read, [](char16_t u) { return u == 0x202B || u == 0x202C; });
    EXPECT_EQ(reversed, read);
    EXPECT_EQ(line(ours), u"הפי םלוע םולש");
}

} // namespace
