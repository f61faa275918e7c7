// PDF2HTM and PDF2HTMW: arguments, layouts and file modes, the page loop, and bad output paths
// and images.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "html_conversion.h"
#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using ::testing::HasSubstr;
using ::testing::Not;

using namespace testpdf;

namespace {

// Every single-file export starts with this exact line, CRLF included; it is compared only as a
// prefix of the output.
const std::string kHeaderStart = "<html xmlns=\"http://www.w3.org/1999/xhtml\" >\r\n";
// Every complete HTML document the export writes ends with this footer. Checking the file's last
// bytes against it shows the page was finished and not cut short part way.
const std::string kFooter = "</body>\r\n</html>\r\n";

// Uses stat, so this is true for files and folders alike. A symlink counts only if its target
// exists.
bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Each test gets a three-page document reading "Page 1" to "Page 3" in Helvetica, opened through
// the engine. doc is declared after dir, so it is destroyed first and the document is closed
// before the temporary folder is removed.
class HtmlExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfBuilder pdf;
        const int font = pdf.standardFont("Helvetica");
        for (int i = 1; i <= 3; ++i) {
            PageContent page;
            page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
            page.content = textLine("F1", 12, 72, 700, "Page " + std::to_string(i));
            pdf.addPage(page);
        }
        ASSERT_TRUE(pdf.write(dir.file("in.pdf")));
        doc.reset(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
        ASSERT_GT(doc, 0);
    }

    TempDir dir;
    ScopedDocument doc;
};

TEST_F(HtmlExport, RefusesMissingArgumentsBeforeCreatingAnything)
{
    // Each refusal below, whether for a zero handle or an empty or null narrow or wide path, must
    // return -1. The checks after them show that none of these calls creates the output, an Images
    // folder beside it, or a relative Images folder in the working directory.
    EXPECT_EQ(PDF2HTM(0, "1", dir.file("a.html").c_str(), 0, 0, nullptr), -1);
    EXPECT_EQ(PDF2HTM(doc, "1", "", 0, 0, nullptr), -1);
    EXPECT_EQ(PDF2HTM(doc, "1", nullptr, 1, 0, nullptr), -1);
    const VqWChar empty[] = {0};
    EXPECT_EQ(PDF2HTMW(doc, "1", empty, 0, 0, nullptr), -1);
    EXPECT_EQ(PDF2HTMW(doc, "1", nullptr, 0, 0, nullptr), -1);
    EXPECT_FALSE(exists(dir.file("a.html")));
    EXPECT_FALSE(exists(dir.file("Images")));
    EXPECT_FALSE(exists("Images"));
}

TEST_F(HtmlExport, FlowingAlwaysWritesOneFilePerPage)
{
    // In the flowing layout, each listed page gets its own file, named by the base name plus a
    // four-digit page number: "f.html" gives f0001.html and f0003.html. The base file itself is
    // never made, and page 2 was not asked for.
    ASSERT_EQ(PDF2HTM(doc, "1,3", dir.file("f.html").c_str(), 1, 0, nullptr), 0);
    EXPECT_THAT(readFile(dir.file("f0001.html")), HasSubstr("<p>Page 1</p>"));
    EXPECT_THAT(readFile(dir.file("f0003.html")), HasSubstr("<p>Page 3</p>"));
    EXPECT_FALSE(exists(dir.file("f0002.html")));
    EXPECT_FALSE(exists(dir.file("f.html")));
    EXPECT_TRUE(exists(dir.file("Images")));
    // Converting again appends a second complete document to each page file.
    const std::string once = readFile(dir.file("f0001.html"));
    // The page file is appended to, not truncated, so a second run leaves exactly two copies of
    // the first run's output.
    ASSERT_EQ(PDF2HTM(doc, "1", dir.file("f.html").c_str(), 1, 0, nullptr), 0);
    EXPECT_EQ(readFile(dir.file("f0001.html")), once + once);
}

TEST_F(HtmlExport, SingleFileWithoutPagesHoldsHeaderAndFooter)
{
    // Neither 7 nor 0 is a page of the three-page document. The call still succeeds and writes a
    // file that holds only the header and footer.
    ASSERT_EQ(PDF2HTM(doc, "7,0", dir.file("s.html").c_str(), 0, 0, nullptr), 0);
    const std::string html = readFile(dir.file("s.html"));
    EXPECT_EQ(html.substr(0, kHeaderStart.size()), kHeaderStart);
    EXPECT_EQ(html.substr(html.size() - kFooter.size()), kFooter);
    EXPECT_THAT(html, Not(HasSubstr("<div")));
}

// The callback is a bare function pointer with no user data, so it records its arguments in
// globals that each test resets.
std::vector<std::vector<int>> calls;
int stopAt = 0;

// Returns 0 (stop) on the stopAt-th call and 1 otherwise. stopAt 0 never stops, because the count
// is at least 1 after the push.
int VELQUIN_CALL record(int a, int b, int c)
{
    calls.push_back({a, b, c});
    return static_cast<int>(calls.size()) != stopAt;
}

TEST_F(HtmlExport, ProgressCountsListEntriesAndCanStop)
{
    calls.clear();
    stopAt = 0;
    // The list "2,9,3" has three entries, and the calls are {1,3,1} and {1,3,3}. The last argument
    // is the entry's position in the list, not the page number, and the out-of-range entry 9 in
    // position 2 gets no call.
    ASSERT_EQ(PDF2HTM(doc, "2,9,3", dir.file("p.html").c_str(), 0, 1, record), 0);
    EXPECT_EQ(calls, (std::vector<std::vector<int>>{{1, 3, 1}, {1, 3, 3}}));
    calls.clear();
    stopAt = 2;
    // Stopping on the second call still returns 0. The callback runs before each page file is
    // written, so only q0001.html exists.
    ASSERT_EQ(PDF2HTM(doc, "1-3", dir.file("q.html").c_str(), 0, 1, record), 0);
    EXPECT_TRUE(exists(dir.file("q0001.html")));
    EXPECT_FALSE(exists(dir.file("q0002.html")));
}

TEST_F(HtmlExport, WideNames)
{
    // The folder name holds non-ASCII UTF-8, and the file name is passed as UTF-16. The file must
    // then appear under the same UTF-8 bytes.
    const std::string folder = dir.file("d\xC3\xA9j\xC3\xA0");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::u16string path = velquin::platform::utf8_to_utf16(folder + "/\xE4\xB8\xAD.html");
    ASSERT_EQ(PDF2HTMW(doc, "1", reinterpret_cast<const VqWChar *>(path.c_str()), 0, 0, nullptr), 0);
    // The single-file layout marks text up with font tags, where the flowing layout uses
    // paragraphs.
    EXPECT_THAT(readFile(folder + "/\xE4\xB8\xAD.html"), HasSubstr(">Page 1</font>"));
    EXPECT_TRUE(exists(folder + "/Images"));
}

TEST_F(HtmlExport, PathsLongerThan260BytesAreNotCut)
{
    std::string folder = dir.path();
    // Nesting 60-byte folders until the path reaches at least 300 bytes. Both layouts must then
    // write under the whole path.
    while (folder.size() < 300) {
        folder += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    for (int flow : {0, 1}) {
        ASSERT_EQ(PDF2HTM(doc, "1", (folder + "/long.html").c_str(), flow, 0, nullptr), 0);
        EXPECT_THAT(readFile(folder + (flow ? "/long0001.html" : "/long.html")), HasSubstr("Page 1"));
    }
}

TEST_F(HtmlExport, OutputsThatCannotBeWrittenFail)
{
    // Whatever the layout, a missing parent folder gives -1, and the export never creates that
    // folder itself.
    for (int flow : {0, 1}) {
        // A folder that does not exist.
        EXPECT_EQ(PDF2HTM(doc, "1", dir.file("none/x.html").c_str(), flow, 0, nullptr), -1);
        EXPECT_FALSE(exists(dir.file("none")));
    }
    // A file where the Images folder should be: every layout writes its pages all the same
    // (their images would get no line).
    const std::string blocked = dir.file("blocked");
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(blocked + "/Images", "x"));
    // Even with the Images folder blocked, the flowing layout still returns 0 and writes page 2.
    EXPECT_EQ(PDF2HTM(doc, "1-2", (blocked + "/x.html").c_str(), 1, 0, nullptr), 0);
    EXPECT_THAT(readFile(blocked + "/x0002.html"), HasSubstr("<p>Page 2</p>"));
    // Flow 0 with the per-page flag set also writes page files named with the page number.
    EXPECT_EQ(PDF2HTM(doc, "1", (blocked + "/p.html").c_str(), 0, 1, nullptr), 0);
    EXPECT_THAT(readFile(blocked + "/p0001.html"), HasSubstr("Page 1"));
    EXPECT_EQ(PDF2HTM(doc, "2", (blocked + "/one.html").c_str(), 0, 0, nullptr), 0);
    EXPECT_THAT(readFile(blocked + "/one.html"), HasSubstr("Page 2"));
    // The file that blocks the Images folder is left with its contents unchanged.
    EXPECT_EQ(readFile(blocked + "/Images"), "x");
    // The single file's name is a folder.
    const std::string isFolder = dir.file("folder.html");
    ASSERT_EQ(mkdir(isFolder.c_str(), 0755), 0);
    // A folder standing where the single output file should go gives -1.
    EXPECT_EQ(PDF2HTM(doc, "1", isFolder.c_str(), 0, 0, nullptr), -1);
}

TEST(HtmlExportImages, AbsurdAndTruncatedImagesDoNotBreakThePage)
{
    PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    // Its stream is 3 bytes long, far short of what a 100000 by 100000 RGB image needs.
    const int huge =
        pdf.addStream("/Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8", "abc");
    const int cut =
        pdf.addStream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8", "abcdefgh");
    const int cutMask = pdf.addStream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ImageMask true", "ab");
    const int badJpeg = pdf.jpegImage(32, 32, 3, "not a jpeg at all");
    PageContent page;
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /H " + std::to_string(huge) + " 0 R /C " +
        std::to_string(cut) + " 0 R /M " + std::to_string(cutMask) + " 0 R /J " + std::to_string(badJpeg) + " 0 R >>";
    // Besides the four images, /C is drawn again under a matrix scaled by 1e11 and under an
    // all-zero matrix. The text after all of them must still come out.
    page.content = "q 100 0 0 100 72 600 cm /H Do Q q 50 0 0 50 72 500 cm /C Do Q q 50 0 0 50 172 500 cm /M Do Q\n"
                   "q 50 0 0 -50 272 550 cm /J Do Q\n"
                   "q 100000000000 0 0 100000000000 0 0 cm /C Do Q q 0 0 0 0 0 0 cm /C Do Q\n" +
        textLine("F1", 12, 72, 400, "still here");
    pdf.addPage(page);
    TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("in.pdf")));
    const ScopedDocument doc(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
    ASSERT_GT(doc, 0);
    for (int flow : {0, 1}) {
        const std::string out = dir.file(flow ? "f.html" : "p.html");
        ASSERT_EQ(PDF2HTM(doc, "1", out.c_str(), flow, 1, nullptr), 0);
        const std::string html = readFile(dir.file(flow ? "f0001.html" : "p0001.html"));
        EXPECT_THAT(html, HasSubstr("still here"));
        EXPECT_EQ(html.substr(html.size() - kFooter.size()), kFooter);
        // Every image line names a file that was written: the truncated image and mask, and the
        // undecodable JPEG copied as it is (flipped, so the imaging layer refused to reload it).
        size_t at = 0;
        int images = 0;
        // 12 is the length of the searched text src="Images/, so the name runs from there up to
        // the closing quote.
        while ((at = html.find("src=\"Images/", at)) != std::string::npos) {
            at += 12;
            const std::string name = html.substr(at, html.find('"', at) - at);
            EXPECT_FALSE(readFile(dir.file("Images/" + name)).empty()) << name;
            ++images;
        }
        // The truncated image, the truncated mask and the JPEG each get at least one line, and the
        // total is three. So the huge image and the two extreme-matrix draws add no line.
        EXPECT_EQ(images, 3);
    }
}

} // namespace

namespace {

TEST(HtmlExportImages, DctKinds)
{
    PdfBuilder pdf;
    const std::string greyJpeg = encodeJpeg(8, 8, 1, gradientSamples(8, 8, 1));
    const std::string rgbJpeg = encodeJpeg(8, 8, 3, gradientSamples(8, 8, 3));
    const int grey = pdf.jpegImage(8, 8, 1, greyJpeg);
    const int mask = pdf.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /Filter /DCTDecode", greyJpeg);
    PageContent page;
    page.resources = "/XObject << /G " + std::to_string(grey) + " 0 R /M " + std::to_string(mask) + " 0 R >>";
    page.content = "q 30 0 0 30 72 600 cm /G Do Q q 30 0 0 30 172 600 cm /M Do Q\n"
                   "q 30 0 0 30 272 600 cm BI /W 8 /H 8 /CS /RGB /BPC 8 /F /DCT ID " +
        rgbJpeg + " EI Q\n";
    pdf.addPage(page);
    TempDir dir;
    // convertToHtml writes page files, so page 1 lands in out0001.html. The image files are
    // numbered $PDF1, $PDF2 and $PDF3 in drawing order.
    ASSERT_EQ(convertToHtml(pdf, dir, "out.html", 1), 0);
    const std::string html = readFile(dir.file("out0001.html"));
    // One-component JPEG through the colour map; a DCT mask copied; an inline JPEG decoded.
    EXPECT_THAT(html, HasSubstr("$PDF1.BMP"));
    EXPECT_THAT(html, HasSubstr("$PDF2.JPG"));
    EXPECT_THAT(html, HasSubstr("$PDF3.BMP"));
    // The DCT mask file holds exactly the stream's JPEG bytes.
    EXPECT_EQ(readFile(dir.file("Images/$PDF2.JPG")), greyJpeg);
    std::string size;
    // The identify tool reports the decoded inline image's size, which must be its own 8 by 8.
    runCommand("identify -format '%w %h' '" + dir.file("Images/$PDF3.BMP") + "'", &size);
    EXPECT_EQ(size, "8 8");
}

} // namespace

// Page files whose names cannot be made, and files on a full disk: failures, never a success
// with nothing (or half of it) written.
TEST_F(HtmlExport, PageNamesTooLongAndAFullDiskFail)
{
    // 255 bytes: the one file can be made, its page files (250 + "0001.html") cannot.
    const std::string name = dir.file(std::string(250, 'n') + ".html");
    // Both page-file layouts must fail before creating anything, as the Images check below
    // confirms.
    EXPECT_EQ(PDF2HTM(doc, "1-3", name.c_str(), 1, 0, nullptr), -1);
    EXPECT_EQ(PDF2HTM(doc, "1-3", name.c_str(), 0, 1, nullptr), -1);
    EXPECT_FALSE(exists(dir.file("Images")));
    // The single-file layout needs only the 255-byte name itself, so it succeeds.
    EXPECT_EQ(PDF2HTM(doc, "1-3", name.c_str(), 0, 0, nullptr), 0);

    // Every write to /dev/full fails as if the disk were full.
    if (!exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Links the single output file and page 2's file to the full device, so writing either fails.
    ASSERT_EQ(symlink("/dev/full", dir.file("full.html").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", dir.file("page0002.html").c_str()), 0);
    EXPECT_EQ(PDF2HTM(doc, "1-3", dir.file("full.html").c_str(), 0, 0, nullptr), -1);
    // Both page-file layouts write page0001.html, then fail on page 2 and return -1.
    for (int flow : {0, 1})
        EXPECT_EQ(PDF2HTMW(doc, "1-3", velquin::platform::utf8_to_utf16(dir.file("page.html")).c_str(), flow, 1, nullptr), -1);
    // The call ends at the page file it cannot write, and leaves no copy of it.
    EXPECT_THAT(readFile(dir.file("page0001.html")), HasSubstr("Page 1"));
    EXPECT_FALSE(exists(dir.file("page0003.html")));
    // nameBelow checks that no entry whose name holds ".velquin-" is left anywhere in the folder.
    EXPECT_FALSE(nameBelow(dir.path(), ".velquin-"));
}
