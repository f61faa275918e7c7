// The outline as `velquin outline` prints it equals the peers' reading of the same document
// (qpdf, and poppler's pdftohtml): the same titles at the same depths going to the same pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "outline_fixture.h"
#include "temp_dir.h"

namespace {

std::string run(const std::string &command)
{
    std::string out;
    EXPECT_EQ(testpdf::runCommand(command, &out), 0) << command;
    return out;
}

// peer: "qpdf" or "pdftohtml" (see outline_peer.py).
void expectSameAsPeer(const std::string &pdf, const char *peer)
{
    const std::string ours = run(std::string(VELQUIN_CLI) + " outline '" + pdf + "'");
    const std::string theirs = run(std::string("python3 " VELQUIN_SOURCE_DIR "/tests/engine/outline_peer.py ") + peer + " '" + pdf + "'");
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs) << peer;
}

// Depth four, three to four items a level, every go-to form a writer uses, titles in both text
// encodings.
testpdf::PdfBuilder deepOutline()
{
    std::vector<int> pages;
    testpdf::PdfBuilder pdf = outlinefix::pagesOnly(40, &pages);
    std::string names = "<< /Names [";
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d", i + 1); // sorted, as a name tree must be
        names += "(" + std::string(name) + ") [" + std::to_string(pages[i]) + " 0 R /XYZ 0 700 0] ";
    }
    const int tree = pdf.add(names + "] >>");
    const char *titles[] = {"(Chapter %d)", "<FEFF7B2C%04X7AE0>", "(Caf\\351 & <more> %d)", "(\\200 Item %d)"};
    int serial = 0;
    std::function<std::vector<outlinefix::Node>(int)> level = [&](int depth) {
        std::vector<outlinefix::Node> items;
        const int count = depth == 0 ? 4 : 3;
        for (int i = 0; i < count; ++i) {
            ++serial;
            const int page = serial * 7 % 40; // 0-based
            char title[64], target[96];
            std::snprintf(title, sizeof title, titles[serial % 4],
                          serial % 4 == 1 ? 0x4E00 + serial : serial); // a CJK character in the UTF-16 ones
            switch (serial % 4) {
            case 0: std::snprintf(target, sizeof target, "/Dest [%d 0 R /Fit]", pages[page]); break;
            case 1: std::snprintf(target, sizeof target, "/A << /S /GoTo /D [%d 0 R /XYZ 0 500 0] >>", pages[page]); break;
            case 2: std::snprintf(target, sizeof target, "/Dest (p%02d)", page + 1); break;
            default: std::snprintf(target, sizeof target, "/A << /S /GoTo /D (p%02d) >>", page + 1);
            }
            items.push_back({title, target, depth < 3 ? level(depth + 1) : std::vector<outlinefix::Node>{}});
        }
        return items;
    };
    const int root = outlinefix::addOutline(pdf, level(0));
    pdf.setCatalogExtra("/Outlines " + std::to_string(root) + " 0 R /Names << /Dests " + std::to_string(tree) + " 0 R >>");
    return pdf;
}

TEST(OutlinePeer, DeepOutlineMatchesBothPeers)
{
    const testpdf::TempDir dir;
    ASSERT_TRUE(deepOutline().write(dir.file("deep.pdf")));
    expectSameAsPeer(dir.file("deep.pdf"), "qpdf");
    expectSameAsPeer(dir.file("deep.pdf"), "pdftohtml");
}

TEST(OutlinePeer, SampleOutlineMatchesBothPeers)
{
    expectSameAsPeer(VELQUIN_SOURCE_DIR "/samples/sample.pdf", "qpdf");
    expectSameAsPeer(VELQUIN_SOURCE_DIR "/samples/sample.pdf", "pdftohtml");
}

// Manuals that other writers made, where the Debian image ships them. Their destinations are
// dictionaries in the name tree, which qpdf does not follow, so pdftohtml is the peer.
TEST(OutlinePeer, RealManualsMatchPdftohtml)
{
    int compared = 0;
    for (const char *pdf : {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"}) {
        if (access(pdf, R_OK) != 0)
            continue;
        expectSameAsPeer(pdf, "pdftohtml");
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no manual with an outline on this machine";
}

TEST(VelquinOutline, ADocumentWithoutAnOutlinePrintsNothing)
{
    const testpdf::TempDir dir;
    ASSERT_TRUE(outlinefix::pagesOnly(2, nullptr).write(dir.file("plain.pdf")));
    EXPECT_EQ(run(std::string(VELQUIN_CLI) + " outline '" + dir.file("plain.pdf") + "'"), "");
    std::string out;
    EXPECT_EQ(testpdf::runCommand(std::string(VELQUIN_CLI) + " outline '" + dir.file("missing.pdf") + "' 2>&1", &out), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

} // namespace
