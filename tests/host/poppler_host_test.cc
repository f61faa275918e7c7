// A host program that uses poppler itself keeps poppler's own behaviour with libvelquin in the
// process, whichever library the dynamic linker meets first: its settings object, its CMaps and
// CID-to-Unicode tables and fonts from poppler-data, its error messages, its answer for a
// public-key document. And the engine, in the same process, keeps its own: no data it was not
// given, quiet errors, public-key documents opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "pdf_builder.h"
#include "pubsec_fixture.h"
#include "temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

using testpdf::TempDir;

namespace {

// One page of 日本語 in Shift-JIS (90ms-RKSJ-H) in a CID font that is not embedded: its text
// needs poppler-data's CMap and table, its glyphs a system font.
std::string japaneseDocument(const std::string &path)
{
    testpdf::PdfBuilder pdf;
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /VqMincho /Flags 6 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
                                   "/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");
    const int cidFont = pdf.add(
        "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /VqMincho /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> "
        "/FontDescriptor " +
        std::to_string(descriptor) + " 0 R /DW 1000 >>");
    const int font = pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /VqMincho /Encoding /90ms-RKSJ-H /DescendantFonts [" +
                             std::to_string(cidFont) + " 0 R] >>");
    testpdf::PageContent page;
    page.mediaBox = "0 0 400 200";
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = "BT /F1 48 Tf 40 80 Td <93FA967B8CEA> Tj ET\n";
    pdf.addPage(page);
    return pdf.write(path) ? path : std::string();
}

std::string plainDocument(const std::string &path)
{
    testpdf::PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    testpdf::PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = testpdf::textLine("F1", 12, 72, 700, "sealed");
    pdf.addPage(page);
    return pdf.write(path) ? path : std::string();
}

struct HostRun {
    std::map<std::string, std::string> lines; // "key: value" lines of stdout
    std::string stderrText;
    int status = -1;
    const std::string &operator[](const std::string &key) { return lines[key]; }
};

// The names a program's dynamic section lists as NEEDED, in order, as one line.
std::string neededLibraries(const std::string &program)
{
    std::string out;
    testpdf::runCommand("readelf -d '" + program + "' | sed -n 's/.*(NEEDED).*\\[\\(lib[a-z]*\\).*/\\1/p' | tr '\\n' ' '", &out);
    return out;
}

class PopplerHost : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        desk = new pubsec_fixture::SealingDesk;
        cjk = japaneseDocument(desk->store.scratch().file("cjk.pdf"));
        damaged = desk->store.scratch().file("damaged.pdf");
        testpdf::runCommand("printf '%%PDF-1.4\\n1 0 obj << /Type /Catalog >> endobj\\ntrailer << /Root 7 0 R >>\\n' > '" + damaged + "'");
        sealed = desk->seal(plainDocument(desk->store.scratch().file("plain.pdf")), pubsec_fixture::PublicKeyEncryption{});
    }
    static void TearDownTestSuite()
    {
        delete desk;
        desk = nullptr;
    }

    HostRun run(const std::string &program, const std::string &options = "")
    {
        HostRun r;
        const TempDir work;
        std::string out;
        const std::string command = "VELQUIN_NSS_DB='" + desk->store.location() + "' '" + program + "' " + options + " '" + cjk + "' '" +
            damaged + "' '" + sealed + "' '" + work.file("out.txt") + "' 2>'" + work.file("stderr") + "'";
        r.status = testpdf::runCommand(command, &out);
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            const size_t colon = line.find(": ");
            if (colon != std::string::npos)
                r.lines[line.substr(0, colon)] += line.substr(colon + 2);
        }
        r.stderrText = testpdf::readFile(work.file("stderr"));
        return r;
    }

    static void expectPopplersOwnBehaviour(HostRun &r)
    {
        EXPECT_EQ(r.status, 0) << r.stderrText;
        // Poppler's settings with poppler-data: the text, and glyphs from a system font.
        EXPECT_EQ(r["host before text"], "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
        EXPECT_GT(std::atol(r["host before dark"].c_str()), 200);
        EXPECT_EQ(r["host after text"], r["host before text"]);
        EXPECT_EQ(r["host after dark"], r["host before dark"]);
        EXPECT_EQ(r["host settings kept"], "yes");
        // Poppler's messages for the host's documents, on stderr or through its callback.
        EXPECT_GT(std::atoi(r["host callback errors"].c_str()), 0);
        const size_t engineMark = r.stderrText.find("-- engine opens"),
                     againMark = r.stderrText.find("-- host opens the damaged file again");
        ASSERT_NE(engineMark, std::string::npos);
        ASSERT_NE(againMark, std::string::npos);
        EXPECT_GT(engineMark, r.stderrText.find('\n') + 1) << "poppler's messages for the host's first open: " << r.stderrText;
        EXPECT_GT(r.stderrText.size(), againMark + 40) << "poppler's messages for the host's last open: " << r.stderrText;
        // A public-key document read by the host's poppler: its own check refuses it (4).
        EXPECT_EQ(r["host sealed"], "error 4");
    }

    static void expectEnginesOwnBehaviour(HostRun &r)
    {
        EXPECT_EQ(r["engine damaged"], "refused");
        EXPECT_EQ(r["host errors during engine"], "0");
        EXPECT_EQ(r["engine text without rc"], "none"); // the host's poppler-data is not the engine's
        EXPECT_EQ(r["engine text with rc"], "japanese");
        EXPECT_EQ(r["engine sealed"], "1");
        EXPECT_EQ(r["message"], "");
    }

    static pubsec_fixture::SealingDesk *desk;
    static std::string cjk, damaged, sealed;
};

pubsec_fixture::SealingDesk *PopplerHost::desk = nullptr;
std::string PopplerHost::cjk, PopplerHost::damaged, PopplerHost::sealed;

TEST_F(PopplerHost, LinkedWithVelquinFirst)
{
    const std::string needed = neededLibraries(HOST_VELQUIN_FIRST);
    ASSERT_LT(needed.find("libvelquin"), needed.find("libpoppler")) << needed;
    HostRun r = run(HOST_VELQUIN_FIRST);
    expectPopplersOwnBehaviour(r);
    expectEnginesOwnBehaviour(r);
}

TEST_F(PopplerHost, LinkedWithPopplerFirst)
{
    const std::string needed = neededLibraries(HOST_POPPLER_FIRST);
    ASSERT_LT(needed.find("libpoppler"), needed.find("libvelquin")) << needed;
    HostRun r = run(HOST_POPPLER_FIRST);
    expectPopplersOwnBehaviour(r);
    expectEnginesOwnBehaviour(r);
}

TEST_F(PopplerHost, LoadingVelquinAfterPoppler)
{
    ASSERT_THAT(neededLibraries(HOST_DLOPEN), Not(HasSubstr("libvelquin")));
    HostRun r = run(HOST_DLOPEN, std::string("--dlopen '") + VELQUIN_LIBRARY + "'");
    expectPopplersOwnBehaviour(r);
    expectEnginesOwnBehaviour(r);
}

} // namespace
