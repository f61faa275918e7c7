// PDF2RTF and PDF2RTFW end to end: file modes, the callback's two passes, temporary pictures,
// the written document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf_builder.h"
#include "platform/file_system.h"
#include "platform/locations.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "velquin.h"

using ::testing::HasSubstr;
using ::testing::Not;

using namespace testpdf;

namespace {

// Every call of `record` appends its three arguments here in order; SetUp clears it, and tests
// compare it with the exact sequence they expect.
std::vector<std::pair<int, std::pair<int, int>>> calls;
// The 1-based number of the callback call that returns 0; with 0 no call ever stops, because the
// count after a push is at least 1.
int stopAt = 0;

// Progress callback that keeps a log and asks to go on (1) on every call except the one numbered
// `stopAt`; with `stopAt` = 2, the first call sees size 1 and returns 1, the second sees size 2
// and returns 0.
int VELQUIN_CALL record(int a, int b, int c)
{
    calls.push_back({a, {b, c}});
    return int(calls.size()) != stopAt; // 0 once, at the call numbered stopAt
}

// Names of the entries of the temporary folder that belong to the RTF device.
std::set<std::string> devicePictureFolders()
{
    std::set<std::string> out;
    const std::string tmp = velquin::platform::temp_folder();
    // If the folder cannot be opened, the set stays empty, which TearDown counts as nothing left
    // behind.
    if (DIR *d = opendir(tmp.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name).rfind("velquin-rtf-", 0) == 0)
                out.insert(e->d_name);
        closedir(d);
    }
    return out;
}

// A page with one line of text and one JPEG picture, and further text pages.
std::string fixture(const TempDir &dir, int pages, std::string *jpegBytes = nullptr)
{
    PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    // The encoded bytes are handed back so a test can find them, as hex, in the written RTF.
    const std::string jpeg = encodeJpeg(24, 16, 3, gradientSamples(24, 16, 3));
    if (jpegBytes)
        *jpegBytes = jpeg;
    const int image = b.jpegImage(24, 16, 3, jpeg);
    for (int i = 1; i <= pages; ++i) {
        PageContent p;
        p.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /Im " + std::to_string(image) + " 0 R >>";
        p.content = textLine("F1", 12, 72, 700, "Page " + std::to_string(i));
        // Only page 1 draws the picture, placed by `cm` as a 72 by 48 box at (72, 500); the other
        // pages carry text only.
        if (i == 1)
            p.content += "q 72 0 0 48 72 500 cm /Im Do Q\n";
        b.addPage(p);
    }
    // The name holds the page count, so FailuresAndEmptyLists can name `fixture1.pdf` directly as
    // the document's own file.
    const std::string path = dir.file("fixture" + std::to_string(pages) + ".pdf");
    b.write(path);
    return path;
}

// Two lowercase hex digits per byte, with a line feed after every 64th byte; 64 bytes give 128
// digits and then '\n', and a shorter last line gets no line feed.
std::string hex(const std::string &bytes)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += digits[static_cast<unsigned char>(bytes[i]) >> 4];
        out += digits[static_cast<unsigned char>(bytes[i]) & 15];
        if (i % 64 == 63)
            out += '\n';
    }
    return out;
}

class RtfExport : public ::testing::Test {
protected:
    // A temporary folder of the test's own, so that other tests running at the same time do not
    // show up in it.
    void SetUp() override
    {
        // The callback state is global, so each test starts with an empty log and no stop.
        calls.clear();
        stopAt = 0;
    }
    // Any `velquin-rtf-` entry still in the temporary folder after the test fails it.
    void TearDown() override { EXPECT_TRUE(devicePictureFolders().empty()) << "a picture folder of the device was left behind"; }
    TempDir tmp_;
    // Declared after `tmp_`, so TMPDIR is set once that folder exists and is restored before the
    // folder is destroyed, members being destroyed in reverse order.
    testpdf::ScopedEnv tmpDir_{"TMPDIR", tmp_.path()};
};

} // namespace

TEST_F(RtfExport, WritesTheDocumentOfOneTextBlockAndOnePicture)
{
    TempDir dir;
    std::string jpeg;
    ScopedDocument doc(OpenPDF(fixture(dir, 1, &jpeg).c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::u16string out = velquin::platform::utf8_to_utf16(dir.file("one.rtf"));
    // `stopAt` is 0 here, so the callback never stops the export.
    ASSERT_EQ(PDF2RTFW(doc, "1", out.c_str(), record), 0);
    // Closes the document before the written file is read.
    doc.reset();
    const std::string rtf = readFile(dir.file("one.rtf"));

    // The pieces in the order the writer emits them.
    const char *pieces[] = {
        "{\\rtf1\\ansi\\uc2\n",
        "{\\fonttbl",
        "\\fcharset0",
        "{\\colortbl \\red255\\green255\\blue255;",
        "{\\*\\author Orvatine}\n",
        "\\viewkind1\\paperw16320\\paperh21120",
        "\\margl0\\margr0\\margt0\\margb0\\gutter0\\cb1\n",
        "\\pard",
        "\\posx1920\\posy",
        "\\ql",
        "\\frmtxlrtb\n",
        " \\u80?",
        " \\u97?",
        " \\u103?",
        " \\u101?",
        " \\u32?",
        " \\u49}",
        "}\\par\\pard\n",
        "{\\shp{\\*\\shpinst\\shpleft1920",
        "\\shpwr3\\shpfblwtxt1",
        "{\\sp{\\sn shapeType}{\\sv 75}}",
        "{\\sp{\\sn fBehindDocument}{\\sv 1}}",
        "{\\pict\\picscalex133\\picscaley133",
        "\\jpegblip\n",
    };
    // `at` only moves forward, so each piece must come after the one before; the ASSERT stops at
    // the first miss and prints the start of the file.
    size_t at = 0;
    for (const char *piece : pieces) {
        const size_t found = rtf.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\n" << rtf.substr(0, 2000);
        at = found + std::string(piece).size();
    }
    // The picture's hex must start right after `\jpegblip` and its line feed.
    EXPECT_EQ(rtf.compare(at, hex(jpeg).size(), hex(jpeg)), 0) << "the JPEG bytes, unchanged, in lines of 64 bytes";
    const std::string end = "}}}}\\sl-1\\slmult0\\par}\n\\par}\n";
    EXPECT_EQ(rtf.substr(rtf.size() - end.size()), end);
    EXPECT_THAT(rtf, Not(HasSubstr("\r"))) << "the wide export writes the writer's line feeds";
    // Equal counts of opening and closing braces; this does not check how they nest.
    EXPECT_EQ(std::count(rtf.begin(), rtf.end(), '{'), std::count(rtf.begin(), rtf.end(), '}'));
}

TEST_F(RtfExport, NarrowExportAppendsWithCrLfAndWideExportReplaces)
{
    TempDir dir;
    const ScopedDocument doc(OpenPDF(fixture(dir, 2).c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::string path = dir.file("out.rtf");
    ASSERT_TRUE(writeFile(path, "OLD\n"));
    ASSERT_EQ(PDF2RTF(doc, "1-2", path.c_str(), nullptr), 0);
    const std::string appended = readFile(path);
    // `rfind` from position 0 tests a prefix: the old four bytes, then the new document.
    ASSERT_EQ(appended.rfind("OLD\n{\\rtf1", 0), 0u) << "the old bytes stay in front";
    // Skips the four bytes of "OLD\n".
    const std::string added = appended.substr(4);
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < added.size(); ++i)
        if (added[i] == '\n') {
            ++lf;
            // Counts only the line feeds that directly follow a CR.
            crlf += i > 0 && added[i - 1] == '\r';
        }
    EXPECT_GT(lf, 5u);
    EXPECT_EQ(lf, crlf) << "every line feed is written as CR LF";

    const std::u16string wide = velquin::platform::utf8_to_utf16(path);
    ASSERT_EQ(PDF2RTFW(doc, "1-2", wide.c_str(), nullptr), 0);
    const std::string replaced = readFile(path);
    EXPECT_EQ(replaced.rfind("{\\rtf1", 0), 0u);
    EXPECT_THAT(replaced, Not(HasSubstr("\r")));
    // The same document, line ends apart.
    std::string withoutCr;
    for (char ch : added)
        if (ch != '\r')
            withoutCr += ch;
    // With the CRs removed, the appended narrow output must equal the wide output byte for byte.
    EXPECT_EQ(withoutCr, replaced);
}

TEST_F(RtfExport, TheCallbackSeesEachPageTwice)
{
    TempDir dir;
    const ScopedDocument doc(OpenPDF(fixture(dir, 10).c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::u16string out = velquin::platform::utf8_to_utf16(dir.file("three.rtf"));
    ASSERT_EQ(PDF2RTFW(doc, "2,5,9,42", out.c_str(), record), 0);
    using Call = std::pair<int, std::pair<int, int>>;
    // The ten-page document holds three of the four entries; the first three calls carry 4, the
    // entry count including 42, the last three carry 3, and the third value runs 1 to 3 in each
    // pass.
    const std::vector<Call> expected = {{1, {4, 1}}, {1, {4, 2}}, {1, {4, 3}}, {1, {3, 1}}, {1, {3, 2}}, {1, {3, 3}}};
    EXPECT_EQ(calls, expected) << "entries past the document count in the list but get no call";

    // Stopping at the second page still writes a complete document of what was converted.
    calls.clear();
    // The second call, on page 2 of the first pass, returns 0.
    stopAt = 2;
    ASSERT_EQ(PDF2RTFW(doc, "1-10", out.c_str(), record), 0);
    const std::string rtf = readFile(dir.file("three.rtf"));
    EXPECT_THAT(rtf, HasSubstr(" \\u49}")) << "page 1 written";
    EXPECT_THAT(rtf, Not(HasSubstr(" \\u50}"))) << "page 2 was not converted";
    // The file still ends with the closing paragraph and brace.
    EXPECT_EQ(rtf.substr(rtf.size() - 6), "\\par}\n");
}

TEST_F(RtfExport, FailuresAndEmptyLists)
{
    TempDir dir;
    const ScopedDocument doc(OpenPDF(fixture(dir, 1).c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::string path = dir.file("x.rtf");
    const std::u16string wide = velquin::platform::utf8_to_utf16(path);
    // Handle 0 is no document.
    EXPECT_EQ(PDF2RTF(0, "1", path.c_str(), nullptr), -1);
    EXPECT_EQ(PDF2RTF(doc, "1", nullptr, nullptr), -1);
    EXPECT_EQ(PDF2RTF(doc, "1", "", nullptr), -1);
    EXPECT_EQ(PDF2RTFW(doc, "1", nullptr, nullptr), -1);
    EXPECT_EQ(PDF2RTFW(doc, "1", u"", nullptr), -1);
    // None of the failing calls above created the output file.
    EXPECT_FALSE(velquin::platform::path_exists(path));
    // An output that cannot be opened is a failure, and leaves nothing behind.
    EXPECT_EQ(PDF2RTF(doc, "1", dir.file("missing/x.rtf").c_str(), nullptr), -1);
    // The folder itself as output path, which cannot be opened as a file.
    EXPECT_EQ(PDF2RTF(doc, "1", dir.path().c_str(), nullptr), -1);
    // The document's own file is never written over.
    const std::string self = dir.file("fixture1.pdf");
    const std::string before = readFile(self);
    // Both modes are refused on the document's own path, and its bytes stay the same.
    EXPECT_EQ(PDF2RTFW(doc, "1", velquin::platform::utf8_to_utf16(self).c_str(), nullptr), -1);
    EXPECT_EQ(PDF2RTF(doc, "1", self.c_str(), nullptr), -1);
    EXPECT_EQ(readFile(self), before);
}

// Success means a document was written: a run that converts no page fails and leaves the file
// as it was, and so does one whose file cannot be written whole.
TEST_F(RtfExport, NoPageConvertedOrNotWrittenIsAFailure)
{
    TempDir dir;
    PdfBuilder none;
    ASSERT_TRUE(none.write(dir.file("none.pdf")));
    // The second page's object is no page at all: poppler cannot load it.
    PdfBuilder broken;
    broken.addPage({});
    // `set` replaces the second page's object with the number 42.
    broken.set(broken.addPage({}), "42");
    ASSERT_TRUE(broken.write(dir.file("broken.pdf")));
    const std::string one = fixture(dir, 1);
    const struct {
        const char *what;
        std::string pdf;
        const char *list;
        int stop;
    } cases[] = {
        {"a document without pages", dir.file("none.pdf"), "1", 0},
        {"a list past the last page", one, "7-9", 0},
        {"no list", one, nullptr, 0},
        {"a page poppler cannot load", dir.file("broken.pdf"), "2", 0},
        {"stopped at once", one, "1", 1},
    };
    const std::string path = dir.file("x.rtf");
    const std::u16string wide = velquin::platform::utf8_to_utf16(path);
    // Each case runs in both file modes on a file first reset to "previous contents".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedDocument doc(OpenPDF(c.pdf.c_str(), nullptr));
        ASSERT_GT(doc, 0);
        ASSERT_TRUE(writeFile(path, "previous contents"));
        stopAt = c.stop;
        calls.clear();
        EXPECT_EQ(PDF2RTFW(doc, c.list, wide.c_str(), record), -1);
        // The log is cleared again so that `stopAt` counts the narrow run's calls from 1.
        calls.clear();
        EXPECT_EQ(PDF2RTF(doc, c.list, path.c_str(), record), -1);
        // Even the narrow mode, which appends, must leave the file untouched on failure.
        EXPECT_EQ(readFile(path), "previous contents");
    }

    // A full disk: every byte lost is a failure, in either file mode.
    if (!velquin::platform::path_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const ScopedDocument doc(OpenPDF(one.c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::string full = dir.file("full.rtf");
    // Writes through this link fail because /dev/full has no space, so every byte is lost in both
    // modes.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    EXPECT_EQ(PDF2RTF(doc, "1", full.c_str(), nullptr), -1);
    EXPECT_EQ(PDF2RTFW(doc, "1", velquin::platform::utf8_to_utf16(full).c_str(), nullptr), -1);
}
