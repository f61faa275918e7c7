/*
 * Builds one-page documents with a chosen Info dictionary, opens them through
 * outlinefix::OpenedPdf and checks what GetInfo returns for each selector: the UTF-8 it decodes
 * from each kind of PDF text string, null for missing, non-string or unselected entries, and
 * pdfinfo's value for the same title. Every returned text is owned by the caller and goes back
 * through FreeMem, here mostly through the Text pointer. A second group runs the command-line
 * tool's info subcommand and compares its four lines with pdfinfo's fields, then checks that an
 * unreadable input exits with 1 and prints one line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "outline_fixture.h"
#include "temp_dir.h"
#include "pdf_builder.h"
#include "velquin.h"

using ::testing::HasSubstr;

namespace {

// Deleter that lets Text hand GetInfo's strings back to FreeMem, also when an ASSERT leaves the
// test early.
struct FreeText {
    void operator()(char *text) const { FreeMem(text); }
};
using Text = std::unique_ptr<char, FreeText>;

// Writes the bytes as a PDF hex string, so zero and high bytes reach the document unchanged:
// "A\x00" gives "<4100>", high nibble first.
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

// `entries` is the body of the Info dictionary, for example "/Title (T)".
testpdf::PdfBuilder withInfo(const std::string &entries)
{
    testpdf::PdfBuilder pdf = outlinefix::pagesOnly(1, nullptr);
    pdf.setInfo(entries);
    return pdf;
}

// The title as GetInfo returns it; "<null>" for null.
std::string titleOf(const std::string &titleToken)
{
    outlinefix::OpenedPdf doc(withInfo("/Title " + titleToken));
    Text text(GetInfo(doc.handle(), VQ_INFO_TITLE));
    return text ? std::string(text.get()) : "<null>";
}

// The value pdfinfo prints for a field, or "" when it prints none.
std::string pdfinfoField(const std::string &listing, const std::string &field)
{
    // Matching "\n" + field + ":" finds the field only at a line start; callers prepend "\n" so
    // the first line can match too. The +2 steps over the newline and the colon, then the padding
    // spaces are skipped: in "\nTitle:   X\n" the value is "X".
    const size_t at = listing.find("\n" + field + ":");
    if (at == std::string::npos)
        return {};
    const size_t start = listing.find_first_not_of(' ', at + field.size() + 2);
    return listing.substr(start, listing.find('\n', start) - start);
}

struct TitleCase {
    const char *what;
    std::string stored; // the string's bytes in the document
    std::string expected;
};

TEST(GetInfo, DecodesEachFormOfTextString)
{
    // Stored bytes go in as hex so zeros survive. The rules covered: an odd last byte is dropped,
    // a zero unit ends UTF-16, an unpaired surrogate becomes U+FFFD, and a string of exactly FE FF
    // is read as PDFDocEncoding rather than a mark.
    const TitleCase cases[] = {
        {"plain ASCII comes back byte for byte", "Annual report", "Annual report"},
        {"UTF-16BE with its mark", std::string("\xFE\xFF\x00W\x00\xFC\x4E\x2D", 8), "W\xC3\xBC\xE4\xB8\xAD"},
        {"UTF-16LE with its mark", std::string("\xFF\xFEW\x00\xFC\x00", 6), "W\xC3\xBC"},
        {"an odd last byte is dropped",
         std::string("\xFE\xFF\x00"
                     "A\x00",
                     5),
         "A"},
        {"a mark and one byte is empty", std::string("\xFE\xFF\x00", 3), ""},
        {"UTF-16 ends at a zero unit",
         std::string("\xFE\xFF\x00"
                     "A\x00\x00\x00"
                     "B",
                     8),
         "A"},
        {"a surrogate pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\xF0\x9F\x98\x80"},
        {"an unpaired surrogate",
         std::string("\xFE\xFF\xD8\x3D\x00"
                     "A",
                     6),
         "\xEF\xBF\xBD"
         "A"},
        {"exactly FE FF is no mark: PDFDocEncoding thorn and y-diaeresis", "\xFE\xFF", "\xC3\xBE\xC3\xBF"},
        {"PDFDocEncoding bullet, e-acute, euro", "\x80 caf\xE9 \xA0", "\xE2\x80\xA2 caf\xC3\xA9 \xE2\x82\xAC"},
        {"a byte PDFDocEncoding leaves undefined",
         "a\x7F"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"a text without a mark ends at its first zero byte", std::string("ab\0cd", 5), "ab"},
        {"an empty text", "", ""},
    };
    for (const TitleCase &c : cases)
        EXPECT_EQ(titleOf(hex(c.stored)), c.expected) << c.what;
}

TEST(GetInfo, AgreesWithPdfinfoOnUnicodeAndPdfDocTitles)
{
    // A UTF-16BE string, a literal with octal PDFDocEncoding escapes, and plain ASCII.
    const std::string titles[] = {hex(std::string("\xFE\xFF\x00W\x00\xFC\x4E\x2D\x65\x87", 10)), "(Caf\\351 \\200 r\\351sum\\351)",
                                  "(Plain title)"};
    for (const std::string &token : titles) {
        outlinefix::OpenedPdf doc(withInfo("/Title " + token));
        Text text(GetInfo(doc.handle(), VQ_INFO_TITLE));
        ASSERT_TRUE(text);
        std::string listing;
        ASSERT_EQ(testpdf::runCommand("pdfinfo -enc UTF-8 '" + doc.path() + "'", &listing), 0);
        EXPECT_EQ(pdfinfoField("\n" + listing, "Title"), text.get());
    }
}

TEST(GetInfo, SelectorsNameTheirEntries)
{
    outlinefix::OpenedPdf doc(withInfo("/Author (A) /Title (T) /Keywords (K) /Subject (S) /Creator (C)"));
    // Index 0 is padding so that expected[selector] lines up: 1 to 4 are Author, Title, Keywords,
    // Subject. Creator is stored but no selector reaches it.
    const char *expected[] = {nullptr, "A", "T", "K", "S"};
    for (int selector = 1; selector <= 4; ++selector) {
        Text text(GetInfo(doc.handle(), selector));
        ASSERT_TRUE(text) << selector;
        EXPECT_STREQ(text.get(), expected[selector]);
    }
    for (int selector : {0, 5, -1, 100})
        EXPECT_EQ(GetInfo(doc.handle(), selector), nullptr) << selector;
}

TEST(GetInfo, EntriesThatAreNoStringsGiveNull)
{
    // Numbers, names, arrays, dictionaries, booleans and null are no strings; the last entry has
    // no Title at all.
    const char *entries[] = {"/Title 12",   "/Title /Name", "/Title [(in an array)]",   "/Title << /A (b) >>",
                             "/Title true", "/Title null",  "/Author (only the author)"};
    for (const char *entry : entries) {
        outlinefix::OpenedPdf doc(withInfo(entry));
        EXPECT_EQ(GetInfo(doc.handle(), VQ_INFO_TITLE), nullptr) << entry;
    }
}

TEST(GetInfo, DocumentsWithoutADictionaryGiveNull)
{
    outlinefix::OpenedPdf none(outlinefix::pagesOnly(1, nullptr));
    EXPECT_EQ(GetInfo(none.handle(), VQ_INFO_TITLE), nullptr);

    testpdf::PdfBuilder notDict = outlinefix::pagesOnly(1, nullptr);
    notDict.setInfo("");
    const int info = notDict.reserve() - 1; // setInfo added the object just before
    notDict.set(info, "(a string where the dictionary should be)");
    outlinefix::OpenedPdf stringInfo(notDict);
    EXPECT_EQ(GetInfo(stringInfo.handle(), VQ_INFO_TITLE), nullptr);

    // A zero handle gives null, and FreeMem(nullptr) must simply return.
    EXPECT_EQ(GetInfo(0, VQ_INFO_TITLE), nullptr);
    FreeMem(nullptr);
}

TEST(GetInfo, IndirectValuesAndHugeOrBinaryTitles)
{
    testpdf::PdfBuilder pdf = outlinefix::pagesOnly(1, nullptr);
    // The Title is an indirect reference, which GetInfo must follow to the string object.
    const int value = pdf.add("(indirect title)");
    pdf.setInfo("/Title " + std::to_string(value) + " 0 R");
    {
        outlinefix::OpenedPdf doc(pdf);
        Text text(GetInfo(doc.handle(), VQ_INFO_TITLE));
        ASSERT_TRUE(text);
        EXPECT_STREQ(text.get(), "indirect title");
    }

    // 200000 bytes come back whole, so no fixed-size buffer cuts the text.
    const std::string huge(200000, 'x');
    EXPECT_EQ(titleOf(hex(huge)), huge);

    std::string binary;
    // Bytes 1 to 255; zero is left out because a text without a mark ends there.
    for (int b = 1; b < 256; ++b)
        binary += static_cast<char>(b);
    const std::string decoded = titleOf(hex(binary));
    // binary[i] holds i + 1, so substr(0x1F, 0x5F) is bytes 0x20 to 0x7E.
    EXPECT_THAT(decoded, HasSubstr(binary.substr(0x20 - 1, 0x7F - 0x20))); // ASCII as it is
    EXPECT_GT(decoded.size(), binary.size()); // the upper half grew into UTF-8
}

TEST(GetInfo, TextsOutliveTheirDocument)
{
    outlinefix::OpenedPdf doc(withInfo("/Author (Someone)"));
    char *text = GetInfo(doc.handle(), VQ_INFO_AUTHOR);
    ASSERT_NE(text, nullptr);
    // The document is closed before the text is read: the text is a separate allocation that stays
    // valid until FreeMem.
    doc.close();
    EXPECT_STREQ(text, "Someone");
    FreeMem(text);
}

} // namespace

namespace {

TEST(VelquinInfo, PrintsTheFourEntriesAsPdfinfoReadsThem)
{
    testpdf::PdfBuilder partial = outlinefix::pagesOnly(1, nullptr);
    // Only Title and Subject exist, so the Author and Keywords lines must come out with empty
    // values, as pdfinfo's absent fields give "".
    partial.setInfo("/Title <FEFF00DC0062006500720020> /Subject (Caf\\351)");
    const testpdf::TempDir dir;
    const std::string partialPath = dir.file("partial.pdf");
    ASSERT_TRUE(partial.write(partialPath));
    for (const std::string &pdf : {std::string(VELQUIN_SOURCE_DIR "/samples/sample.pdf"), partialPath}) {
        std::string ours, peer;
        ASSERT_EQ(testpdf::runCommand(std::string(VELQUIN_CLI) + " info '" + pdf + "'", &ours), 0);
        ASSERT_EQ(testpdf::runCommand("pdfinfo -enc UTF-8 '" + pdf + "'", &peer), 0);
        peer = "\n" + peer;
        std::string expected;
        // Each expected line is "Field: value" in this fixed order, with pdfinfo's value or "".
        for (const char *field : {"Author", "Title", "Keywords", "Subject"})
            expected += std::string(field) + ": " + pdfinfoField(peer, field) + "\n";
        EXPECT_EQ(ours, expected) << pdf;
    }
}

TEST(VelquinInfo, AnUnreadableInputFailsWithOneLine)
{
    std::string out;
    // Stderr is merged into the captured output, so the single line counted may be an error
    // message.
    EXPECT_EQ(testpdf::runCommand(std::string(VELQUIN_CLI) + " info /nonexistent/x.pdf 2>&1", &out), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

} // namespace
