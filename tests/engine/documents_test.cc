// Open, close, page count and rotation-aware page sizes, through the exports.
#include <gtest/gtest.h>

#include <PDFDoc.h>

#include <climits>
#include <filesystem>
#include <string>

#include "engine/api/document_handle.h"
#include "engine/api/page_geometry.h"
#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;

namespace {

// Any value other than -1, -2 and 0 counts as an opened document. -1 and -2 are the failure values
// the open calls return in these tests, and 0 is the null handle.
bool isHandle(VqHandle h)
{
    return h != -1 && h != -2 && h != 0;
}

// One page per case, in this order.
struct PageCase {
    std::string mediaBox;
    std::string cropBox;
    int rotate;
    int width, height; // what GetPageWidth / GetPageHeight answer
};

// Page i+1 of the built file is entry i. A quarter turn swaps the answers: 612 by 792 at 90 reads
// 792 wide and 612 high. The last media box is about 1.84e19 high; turned 90, that height becomes
// the width and clamps to INT_MAX, and the 100 becomes the height.
const PageCase kPages[] = {
    {"0 0 612 792", "", 0, 612, 792},
    {"0 0 612 792", "", 90, 792, 612},
    {"0 0 612 792", "", -90, 792, 612}, // normalised to 270
    {"0 0 612 792", "", 450, 792, 612}, // normalised to 90
    {"0 0 612 792", "", 180, 612, 792},
    {"0 0 612 792", "", 270, 792, 612},
    {"0 0 595.276 841.89", "", 0, 595, 841}, // truncated, not rounded
    {"100 200 712 992", "", 0, 612, 792}, // a shifted media box
    {"0 0 612 792", "36 36 576 756", 90, 792, 612}, // sizes come from the media box
    // Sizes beyond the int range saturate instead of wrapping.
    {"0 0 9200000000000000000 100", "", 0, INT_MAX, 100},
    {"0 -9200000000000000000 100 9200000000000000000", "", 90, INT_MAX, 100},
};

// Builds one page per kPages entry, in order, with its boxes and rotation, writes it as
// geometry.pdf in dir and returns that path.
std::string geometryPdf(const TempDir &dir)
{
    PdfBuilder b;
    for (const PageCase &c : kPages) {
        PageContent p;
        p.mediaBox = c.mediaBox;
        p.cropBox = c.cropBox;
        p.rotate = c.rotate;
        p.hasRotate = true;
        b.addPage(p);
    }
    const std::string path = dir.file("geometry.pdf");
    b.write(path);
    return path;
}

// The tests below count on this sample having four pages and a page 3 that is 792 points wide.
std::string samplePath()
{
    return std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";
}

} // namespace

TEST(Documents, PageSizesFollowRotationAndTruncate)
{
    TempDir dir;
    const VqHandle doc = OpenPDF(geometryPdf(dir).c_str(), nullptr);
    ASSERT_TRUE(isHandle(doc));
    ASSERT_EQ(GetPageCount(doc), int(std::size(kPages)));
    for (size_t i = 0; i < std::size(kPages); ++i) {
        const int page = int(i) + 1;
        EXPECT_EQ(GetPageWidth(doc, page), kPages[i].width) << "page " << page;
        EXPECT_EQ(GetPageHeight(doc, page), kPages[i].height) << "page " << page;
    }
    // Page 0, a negative page and one past the last are all out of range.
    for (int bad : {0, -1, int(std::size(kPages)) + 1}) {
        EXPECT_EQ(GetPageWidth(doc, bad), -1);
        EXPECT_EQ(GetPageHeight(doc, bad), -1);
    }
    // The crop-box operations swap the same way.
    PDFDoc *pdf = velquin::documentFromHandle(doc);
    // Page 9 crops to 540 by 720, and its 90-degree turn makes the crop 720 wide and 540 high.
    // Page 1's crop box is given empty, so its crop width is the media width, 612.
    EXPECT_DOUBLE_EQ(velquin::getPageCropWidthRotated(pdf, 9), 720);
    EXPECT_DOUBLE_EQ(velquin::getPageCropHeightRotated(pdf, 9), 540);
    EXPECT_DOUBLE_EQ(velquin::getPageCropWidthRotated(pdf, 1), 612);
    EXPECT_EQ(ClosePDF(doc), 0);
}

TEST(Documents, RotationNormalisation)
{
    // Each pair is an input and its expected result. The angle is brought into 0 to 359 by whole
    // turns, so -450 + 720 = 270 and -1 becomes 359. 45 stays 45, so angles off the quarter turns
    // are kept.
    const int cases[][2] = {{0, 0}, {90, 90}, {-90, 270}, {450, 90}, {720, 0}, {-450, 270}, {45, 45}, {-1, 359}};
    for (const auto &c : cases)
        EXPECT_EQ(velquin::normalizeRotation(c[0]), c[1]) << c[0];
}

TEST(Documents, NullHandlesAndNames)
{
    // The zero handle is refused with -1, and an open with a null or empty name fails with -1
    // whatever password is given.
    EXPECT_EQ(ClosePDF(0), -1);
    EXPECT_EQ(GetPageCount(0), -1);
    EXPECT_EQ(GetPageWidth(0, 1), -1);
    EXPECT_EQ(GetPageHeight(0, 1), -1);
    EXPECT_EQ(OpenPDF(nullptr, nullptr), -1);
    EXPECT_EQ(OpenPDF("", "pw"), -1);
    EXPECT_EQ(OpenPDFW(nullptr, nullptr), -1);
    EXPECT_EQ(OpenPDFW(u"", nullptr), -1);
}

TEST(Documents, WideNamesWithNonAsciiCharacters)
{
    TempDir dir;
    // The name mixes accented Latin letters, CJK characters and a code point above U+FFFF, which
    // takes a surrogate pair in UTF-16.
    const std::u16string name = u"\u00DCberpr\u00FCfung \u9ED1\u4F53 \U0001F600.pdf";
    const std::string utf8 = dir.path() + "/" + velquin::platform::utf16_to_utf8(name);
    ASSERT_TRUE(writeFile(utf8, readFile(samplePath())));
    const std::u16string wide = velquin::platform::utf8_to_utf16(utf8);
    const VqHandle doc = OpenPDFW(wide.c_str(), nullptr);
    ASSERT_TRUE(isHandle(doc));
    EXPECT_EQ(GetPageCount(doc), 4);
    EXPECT_EQ(ClosePDF(doc), 0);
    // The same name by its narrow (UTF-8) spelling.
    const VqHandle narrow = OpenPDF(utf8.c_str(), "ignored for unencrypted files");
    // A password given for an unencrypted file does not stop it from opening.
    ASSERT_TRUE(isHandle(narrow));
    EXPECT_EQ(ClosePDF(narrow), 0);
}

TEST(Documents, ManyDocumentsOpenAtOnce)
{
    // Eight documents stay open together, and each handle answers for its own file.
    VqHandle docs[8];
    for (VqHandle &d : docs) {
        d = OpenPDF(samplePath().c_str(), nullptr);
        ASSERT_TRUE(isHandle(d));
    }
    for (VqHandle d : docs)
        EXPECT_EQ(GetPageWidth(d, 3), 792);
    for (VqHandle d : docs)
        EXPECT_EQ(ClosePDF(d), 0);
}

// Files that are not PDFs, or are broken ones: a failure value and no crash.
TEST(Documents, BadFilesFailCleanly)
{
    TempDir dir;
    const std::string sample = readFile(samplePath());
    // The bytes are (i * 7919 + 13) mod 251, a fixed pattern of values 0 to 250, so every run
    // writes the same content.
    std::string garbage(20000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    struct Case {
        const char *name;
        std::string bytes;
    } failing[] = {
        {"empty.pdf", ""},
        {"text.pdf", "This is not a PDF at all.\n"},
        {"garbage.pdf", garbage},
        {"header-only.pdf", "%PDF-1.4\n"},
        {"header-garbage.pdf", "%PDF-1.7\n" + garbage},
    };
    // Each file that is not a PDF gives -1, the general failure value, not -2.
    for (const Case &c : failing) {
        ASSERT_TRUE(writeFile(dir.file(c.name), c.bytes));
        EXPECT_EQ(OpenPDF(dir.file(c.name).c_str(), nullptr), -1) << c.name;
    }
    EXPECT_EQ(OpenPDF(dir.file("missing.pdf").c_str(), nullptr), -1);
    EXPECT_EQ(OpenPDF(dir.path().c_str(), nullptr), -1) << "a folder";
    EXPECT_EQ(OpenPDF(std::string(5000, 'x').c_str(), nullptr), -1) << "a name longer than any path";

    // Damaged files may be repaired by reconstruction; either way no crash, and what opens works.
    const std::string damaged[] = {sample.substr(0, sample.size() / 2), sample.substr(0, sample.size() - 40),
                                   sample.substr(0, 3000) + garbage.substr(0, 500) + sample.substr(3500)};
    // The sample is cut to its first half, cut by its last 40 bytes, or has bytes 3000 to 3499
    // replaced by garbage at the same length. The last of these needs a sample longer than 3500
    // bytes.
    for (size_t i = 0; i < std::size(damaged); ++i) {
        const std::string path = dir.file("damaged" + std::to_string(i) + ".pdf");
        ASSERT_TRUE(writeFile(path, damaged[i]));
        const VqHandle doc = OpenPDF(path.c_str(), nullptr);
        // A damaged file may open or fail. If it opens, its page count must be non-negative and it
        // must close with 0.
        if (isHandle(doc)) {
            const int pages = GetPageCount(doc);
            EXPECT_GE(pages, 0);
            for (int p = 1; p <= pages; ++p)
                EXPECT_GE(GetPageWidth(doc, p), -1);
            EXPECT_EQ(ClosePDF(doc), 0);
        } else {
            // A damaged file that does not open must give -1, never the password failure -2.
            EXPECT_EQ(doc, -1) << path;
        }
    }
}

// The password is tried as the owner password only.
TEST(Documents, PasswordsAreOwnerPasswordsOnly)
{
    TempDir dir;
    const struct {
        const char *name;
        const char *qpdfKey; // key length and cipher options for qpdf --encrypt
    } ciphers[] = {
        {"rc4-40", "40"},
        {"rc4-128", "128 --use-aes=n"},
        {"aes-128", "128 --use-aes=y"},
        {"aes-256", "256"},
    };
    // qpdf encrypts the sample twice with each cipher, both times with owner password ownerpw:
    // once with an empty user password and once with the user password userpw.
    for (const auto &cipher : ciphers) {
        for (const std::string user : {"", "userpw"}) {
            const std::string out = dir.file(std::string(cipher.name) + (user.empty() ? "-open" : "-locked") + ".pdf");
            const std::string cmd = "qpdf --allow-weak-crypto --encrypt '" + user + "' ownerpw " + cipher.qpdfKey + " -- '" + samplePath() +
                "' '" + out + "' 2>&1";
            std::string log;
            ASSERT_EQ(runCommand(cmd, &log), 0) << cmd << "\n" << log;
            const bool locked = !user.empty();
            // With an empty user password, every try opens, even a wrong one. With a user
            // password, only ownerpw opens; userpw is refused because it is never tried as a user
            // password.
            const struct {
                const char *password;
                bool opens;
            } tries[] = {
                {nullptr, !locked}, {"", !locked}, {"ownerpw", true}, {"userpw", !locked}, {"wrong", !locked},
            };
            for (const auto &t : tries) {
                const VqHandle doc = OpenPDF(out.c_str(), t.password);
                SCOPED_TRACE(out + " with " + (t.password ? t.password : "(null)"));
                if (t.opens) {
                    ASSERT_TRUE(isHandle(doc)) << doc;
                    EXPECT_EQ(GetPageCount(doc), 4);
                    EXPECT_EQ(ClosePDF(doc), 0);
                } else {
                    // -2 means the password did not open the file, which sets it apart from -1 for
                    // other failures.
                    EXPECT_EQ(doc, -2);
                }
            }
        }
    }
}

// Values that are not live handles: the open calls' failure values, a closed handle and
// numbers that no open returned. Every export refuses them as it refuses a null handle.
TEST(Documents, ValuesThatAreNoLiveHandleAreRefused)
{
    TempDir dir;
    // Both open at once, so that the live one cannot reuse the closed one's address.
    const VqHandle closed = OpenPDF(samplePath().c_str(), nullptr);
    const VqHandle live = OpenPDF(samplePath().c_str(), nullptr);
    ASSERT_TRUE(isHandle(closed) && isHandle(live));
    ASSERT_EQ(ClosePDF(closed), 0);
    int stackWord = 0;
    // These are the failure values, a closed handle, an arbitrary number, the address of a local
    // int, and a value 8 above a live handle; none of them is a live handle.
    const VqHandle bad[] = {-1, -2, closed, 12345, reinterpret_cast<VqHandle>(&stackWord), live + 8};

    VqWindow *tree = VqCreateTreeView();
    uint8_t pixels[16 * 16 * 3] = {};
    VqDC *dc = VqCreateDC(pixels, 16, 16, 48, 24);
    const std::string out = dir.file("out");
    const std::u16string wideOut = velquin::platform::utf8_to_utf16(out);
    const char16_t *w = wideOut.c_str();
    for (const VqHandle h : bad) {
        SCOPED_TRACE(h);
        EXPECT_EQ(ClosePDF(h), -1);
        EXPECT_EQ(GetPageCount(h), -1);
        EXPECT_EQ(GetPageWidth(h, 1), -1);
        EXPECT_EQ(GetPageHeight(h, 1), -1);
        EXPECT_EQ(GetInfo(h, 2), nullptr);
        EXPECT_EQ(GetOutline(h, tree), 0);
        EXPECT_EQ(GetPageFormHITEM(h, reinterpret_cast<VqTreeItem *>(1)), 0);
        EXPECT_EQ(RenderDC(dc, h, 1, 50, 0, 0, 16, 16), -1);
        // Every image, text, HTML and RTF export, narrow and wide, gets the bad handle and must
        // return -1.
        const int images[] = {
            PDF2BMP(h, out.c_str(), "p", 10, 10, 1, 1, nullptr),
            PDF2BMPW(h, w, u"p", 10, 10, 1, 1, nullptr),
            PDF2PNG(h, out.c_str(), "p", 10, 10, 1, 1, nullptr),
            PDF2PNGW(h, w, u"p", 10, 10, 1, 1, nullptr),
            PDF2GIF(h, out.c_str(), "p", 10, 10, 1, 1, nullptr),
            PDF2GIFW(h, w, u"p", 10, 10, 1, 1, nullptr),
            PDF2PCX(h, out.c_str(), "p", 10, 10, 1, 1, nullptr),
            PDF2PCXW(h, w, u"p", 10, 10, 1, 1, nullptr),
            PDF2TGA(h, out.c_str(), "p", 10, 10, 1, 1, nullptr),
            PDF2TGAW(h, w, u"p", 10, 10, 1, 1, nullptr),
            PDF2JPG(h, out.c_str(), "p", 10, 10, 1, 1, nullptr, 90, 0),
            PDF2JPGW(h, w, u"p", 10, 10, 1, 1, nullptr, 90, 0),
            PDF2TIF(h, out.c_str(), "p", 10, 10, 1, 1, nullptr, 0, 24, 1),
            PDF2TIFW(h, w, u"p", 10, 10, 1, 1, nullptr, 0, 24, 1),
            PDF2TXT(h, "1", (out + ".txt").c_str(), 0, nullptr),
            PDF2TXTW(h, "1", w, 0, nullptr),
            PDF2HTM(h, "1", (out + ".html").c_str(), 0, 0, nullptr),
            PDF2HTMW(h, "1", w, 1, 0, nullptr),
            PDF2RTF(h, "1", (out + ".rtf").c_str(), nullptr),
            PDF2RTFW(h, "1", w, nullptr),
        };
        for (size_t i = 0; i < std::size(images); ++i)
            EXPECT_EQ(images[i], -1) << "export " << i;
    }
    // No refused export may create a file in dir, whether under the plain name or with the .txt,
    // .html or .rtf ending.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a refused export wrote something";
    // The live document is untouched by all of that.
    EXPECT_EQ(GetPageCount(live), 4);
    EXPECT_EQ(ClosePDF(live), 0);
    // Closing a handle ends its life, so closing it a second time gives -1.
    EXPECT_EQ(ClosePDF(live), -1);
    VqDeleteDC(dc);
    VqDestroyTreeView(tree);
}
