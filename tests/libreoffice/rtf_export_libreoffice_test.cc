// A real RTF reader reads what the RTF export writes. LibreOffice Writer lays our document out
// again (as PDF; its plain-text export leaves out frames, where all our text lives), and
// pdftotext reads the words back from that layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "text_fixtures.h"
#include "velquin.h"

using namespace testpdf;

namespace {

// The words of an RTF file as LibreOffice lays it out; empty when it could not convert.
std::vector<std::string> libreOfficeWords(const TempDir &dir, const std::string &rtf, int *pages)
{
    const std::string cmd = "cd '" + dir.path() + "' && HOME='" + dir.path() + "' soffice --headless -env:UserInstallation=file://" +
        dir.path() + "/lo-profile --convert-to pdf --outdir '" + dir.path() + "/lo' '" + rtf + "' >/dev/null 2>&1";
    if (runCommand(cmd) != 0)
        return {};
    const std::string base = rtf.substr(rtf.rfind('/') + 1);
    const std::string pdf = dir.path() + "/lo/" + base.substr(0, base.rfind('.')) + ".pdf";
    std::string info;
    runCommand("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'", &info);
    *pages = std::atoi(info.c_str());
    return pdftotextWords(pdf, 1, *pages);
}

enum class Order { Same, Any };

// Converts the listed pages (ranges first-last) and compares words with pdftotext's.
void expectSameWords(const std::string &pdf, const std::vector<std::pair<int, int>> &ranges, Order order)
{
    TempDir dir;
    ScopedDocument doc(OpenPDF(pdf.c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::string rtf = dir.file("out.rtf");
    const std::u16string wide = velquin::platform::utf8_to_utf16(rtf);
    std::string list;
    int pages = 0;
    std::vector<std::string> theirs;
    for (const auto &[first, last] : ranges) {
        list += (list.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(last);
        pages += last - first + 1;
        const std::vector<std::string> words = pdftotextWords(pdf, first, last);
        theirs.insert(theirs.end(), words.begin(), words.end());
    }
    ASSERT_EQ(PDF2RTFW(doc, list.c_str(), wide.c_str(), nullptr), 0);
    doc.reset();
    int laidOut = 0;
    std::vector<std::string> ours = libreOfficeWords(dir, rtf, &laidOut);
    ASSERT_FALSE(ours.empty()) << "LibreOffice could not read " << rtf;
    EXPECT_EQ(laidOut, pages) << "one page of the document for each page converted";
    if (order == Order::Any) {
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
    }
    EXPECT_EQ(ours, theirs);
}

} // namespace

// LibreOffice anchors a frame that follows a picture to the paragraph after it, which moves the
// sample's last line of page 1 onto page 2; every word is still there. The turned page 3 is left
// out: its text runs downwards in device space, so each letter begins a run of its own.
TEST(RtfExportLibreOffice, SampleDocumentReadsBackWithPdftotextsWords)
{
    expectSameWords(std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf", {{1, 2}, {4, 4}}, Order::Any);
}

TEST(RtfExportLibreOffice, MultiPageDocumentReadsBackInPageOrder)
{
    TempDir dir;
    PdfBuilder b;
    const int font = b.standardFont("Times-Roman");
    for (int page = 1; page <= 6; ++page) {
        PageContent p;
        p.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        for (int line = 0; line < 5; ++line)
            p.content += textLine("F1", 11, 72, 720 - 16 * line,
                                  "Page " + std::to_string(page) + " line " + std::to_string(line + 1) + " of the report");
        b.addPage(p);
    }
    b.write(dir.file("report.pdf"));
    expectSameWords(dir.file("report.pdf"), {{1, 6}}, Order::Same);
}
