/*
 * Builds a one-page PDF whose text uses an embedded Type 1 font read from a system font file. The
 * font's encoding is rewritten so that code 88, the byte 'X', maps to the requested glyph name.
 * writeLetterDocument reads the program, swaps its StandardEncoding line, and measures the
 * clear-text part before eexec. It then registers the font stream, descriptor and font with
 * PdfBuilder and adds a page that shows "XXX" at size 24.
 */
#include "letter_font_fixture.h"

#include <fstream>
#include <sstream>

#include "pdf_builder.h"

namespace testpdf {

namespace {

const char *const kProgram = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const std::string kStandardEncoding = "/Encoding StandardEncoding def";

} // namespace

bool writeLetterDocument(const std::string &path, char letter)
{
    std::ifstream in(kProgram, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string program = read.str();
    const size_t at = program.find(kStandardEncoding);
    const size_t eexec = program.find("eexec");
    // A missing font file reads as an empty program, so both searches fail and false is returned.
    if (at == std::string::npos || eexec == std::string::npos)
        return false;
    program.replace(at, kStandardEncoding.size(),
                    "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 88 /" + std::string(1, letter) +
                        " put\nreadonly def");
    // eexec is found again because the replacement changed lengths; Length1 covers the text up to
    // "eexec" and the line breaks after it.
    const size_t clear = program.find_first_not_of("\r\n", program.find("eexec") + 5);
    PdfBuilder pdf;
    const int file =
        pdf.addStream("/Length1 " + std::to_string(clear) + " /Length2 " + std::to_string(program.size() - clear) + " /Length3 0", program);
    const int descriptor = pdf.add("<< /Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 4 /FontBBox [-1021 -463 1793 1232] "
                                   "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 730 /StemV 80 /FontFile " +
                                   std::to_string(file) + " 0 R >>");
    // FirstChar and LastChar of 88 with one width cover only the code that the page shows.
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /FirstChar 88 /LastChar 88 /Widths [600] "
                             "/FontDescriptor " +
                             std::to_string(descriptor) + " 0 R >>");
    PageContent page;
    page.mediaBox = "0 0 200 100";
    page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    page.content = textLine("F1", 24, 20, 40, "XXX");
    pdf.addPage(page);
    return pdf.write(path);
}

} // namespace testpdf
