// No export writes over the document it reads, whatever name, link or spelling its output
// reaches the document by: it refuses with -1 and leaves everything as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;
namespace fs = std::filesystem;

namespace {

// Three pages; the first has text and an image, so that every export writes something for it.
std::string threePages()
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    const int image = pdf.rawImage(4, 4, 3, gradientSamples(4, 4, 3));
    for (int i = 1; i <= 3; ++i) {
        PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /I " + std::to_string(image) + " 0 R >>";
        // The text line is drawn at (72, 700), and the image is drawn scaled to 100 by 100 units
        // at (72, 500) between q and Q, so the scaling stays inside that pair.
        page.content = textLine("F1", 12, 72, 700, "Page " + std::to_string(i)) + "q 100 0 0 100 72 500 cm /I Do Q\n";
        pdf.addPage(page);
    }
    return pdf.build();
}

// Every entry below the folder with its size (-1 for a folder or a link).
std::map<std::string, long long> snapshot(const std::string &folder)
{
    std::map<std::string, long long> entries;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder)) {
        // is_regular_file follows links, so a link to the document would otherwise report the
        // document's size; the extra check files every link under -1.
        const bool plain = e.is_regular_file() && !e.is_symlink();
        // Keyed by the full path string, so two snapshots compare equal only when no entry was
        // added, removed or resized; a same-size rewrite is caught by the byte comparison of the
        // document instead.
        entries[e.path().string()] = plain ? static_cast<long long>(e.file_size()) : -1;
    }
    return entries;
}

std::u16string wide(const std::string &s)
{
    // The W variants of the exports take UTF-16 paths, so folder names are converted from UTF-8
    // here.
    return velquin::platform::utf8_to_utf16(s);
}

struct Case {
    const char *what;
    const char *stored; // where the document lies, below the test's folder
    const char *link; // a symbolic link to it, or null
    const char *opened; // the name it is opened by
    // Gets the open handle and the test's folder, and builds its output paths below that folder.
    std::function<int(VqHandle, const std::string &dir)> convert;
    int expected; // -1: refused
};

} // namespace

TEST(OwnInput, EveryExportRefusesToWriteOverTheDocument)
{
    const std::string pdf = threePages();
    // In the link cases the document is opened as in.pdf, and the link's name sits among the
    // export's outputs, such as p/x0002.png for a PNG export into p/ with prefix x.
    const Case cases[] = {
        {"png page file", "p/0001.png", nullptr, "p/0001.png",
         [](VqHandle h, const std::string &d) { return PDF2PNG(h, (d + "/p").c_str(), nullptr, 10, 10, 1, 3, nullptr); }, -1},
        {"png through a link", "in.pdf", "p/x0002.png", "in.pdf",
         [](VqHandle h, const std::string &d) { return PDF2PNG(h, (d + "/p/").c_str(), "x", 10, 10, 1, 3, nullptr); }, -1},
        {"bmp by another spelling", "out/0003.bmp", nullptr, "out/0003.bmp",
         [](VqHandle h, const std::string &d) { return PDF2BMP(h, (d + "/out/../out").c_str(), "", 10, 10, 0, 0, nullptr); }, -1},
        {"jpg wide", "j/a0001.jpg", nullptr, "j/a0001.jpg",
         [](VqHandle h, const std::string &d) { return PDF2JPGW(h, wide(d + "/j").c_str(), u"a", 10, 10, 1, 1, nullptr, 90, 0); }, -1},
        {"multi-page tif", "t/scan.tif", nullptr, "t/scan.tif",
         [](VqHandle h, const std::string &d) { return PDF2TIF(h, (d + "/t").c_str(), "scan", 10, 10, 1, 3, nullptr, 0, 24, 1); }, -1},
        {"multi-page tif wide, through a link", "in.pdf", "t/.tif", "t/.tif",
         [](VqHandle h, const std::string &d) { return PDF2TIFW(h, wide(d + "/t").c_str(), nullptr, 10, 10, 1, 3, nullptr, 5, 24, 1); },
         -1},
        {"html one file", "out.html", nullptr, "out.html",
         [](VqHandle h, const std::string &d) { return PDF2HTM(h, "1-3", (d + "/out.html").c_str(), 0, 0, nullptr); }, -1},
        {"html a file per page", "out0002.html", nullptr, "out0002.html",
         [](VqHandle h, const std::string &d) { return PDF2HTM(h, "1-3", (d + "/out.html").c_str(), 0, 1, nullptr); }, -1},
        {"html flowing, wide", "in.pdf", "out0001.html", "in.pdf",
         [](VqHandle h, const std::string &d) { return PDF2HTMW(h, "1", wide(d + "/out.html").c_str(), 1, 0, nullptr); }, -1},
        {"html image file", "Images/$PDF1.BMP", nullptr, "Images/$PDF1.BMP",
         [](VqHandle h, const std::string &d) { return PDF2HTM(h, "1", (d + "/out.html").c_str(), 0, 0, nullptr); }, -1},
        {"text through a link", "in.pdf", "t.txt", "in.pdf",
         [](VqHandle h, const std::string &d) { return PDF2TXT(h, "1", (d + "/t.txt").c_str(), 1, nullptr); }, -1},
        {"rtf wide", "d.rtf", nullptr, "d.rtf",
         [](VqHandle h, const std::string &d) { return PDF2RTFW(h, "1", wide(d + "/d.rtf").c_str(), nullptr); }, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so one case's files and links cannot meet another's
        // outputs.
        TempDir dir;
        const fs::path stored = dir.file(c.stored);
        // Creates subfolders such as p, out or Images before the document is written into them.
        fs::create_directories(stored.parent_path());
        ASSERT_TRUE(writeFile(stored.string(), pdf));
        if (c.link) {
            const fs::path link = dir.file(c.link);
            fs::create_directories(link.parent_path());
            // The link target is made relative to the link's own folder: for dir/in.pdf and a link
            // in dir/p, the target is ../in.pdf.
            fs::create_symlink(fs::relative(stored, link.parent_path()), link);
        }
        const VqHandle doc = OpenPDF(dir.file(c.opened).c_str(), nullptr);
        // A positive handle means the open succeeded; the export cases need it.
        ASSERT_GT(doc, 0);
        // Taken after the open, so only what the export does is compared.
        const auto before = snapshot(dir.path());
        EXPECT_EQ(c.convert(doc, dir.path()), c.expected);
        EXPECT_EQ(readFile(stored.string()), pdf);
        // A refused export leaves every entry in the folder as it was, not only the document.
        EXPECT_EQ(snapshot(dir.path()), before);
        EXPECT_EQ(ClosePDF(doc), 0);
    }
}

// A document that lies among the outputs without being one of them does not stop the export.
TEST(OwnInput, NeighboursOfTheOutputsAreNoObstacle)
{
    const std::string pdf = threePages();
    TempDir dir;
    // Each name lies beside an output name: page 4 of a three-page export, another TIFF prefix, or
    // a fourth HTML page.
    for (const char *name : {"p/0004.png", "p/scan.tif", "out0004.html"}) {
        fs::create_directories(fs::path(dir.file(name)).parent_path());
        ASSERT_TRUE(writeFile(dir.file(name), pdf));
    }
    const struct {
        const char *opened;
        std::function<int(VqHandle)> convert;
        int expected;
    } cases[] = {
        {"p/0004.png", [&](VqHandle h) { return PDF2PNG(h, dir.file("p").c_str(), nullptr, 10, 10, 1, 3, nullptr); }, 2},
        {"p/scan.tif", [&](VqHandle h) { return PDF2TIF(h, dir.file("p").c_str(), "scan2", 10, 10, 1, 3, nullptr, 0, 24, 1); }, 2},
        {"out0004.html", [&](VqHandle h) { return PDF2HTM(h, "1-3", dir.file("out.html").c_str(), 0, 1, nullptr); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opened);
        const VqHandle doc = OpenPDF(dir.file(c.opened).c_str(), nullptr);
        ASSERT_GT(doc, 0);
        EXPECT_EQ(c.convert(doc), c.expected);
        // No folder snapshot here, because these exports do write files; only the opened document
        // must keep its bytes.
        EXPECT_EQ(readFile(dir.file(c.opened)), pdf);
        EXPECT_EQ(ClosePDF(doc), 0);
    }
}
