// Writes the benchmark document of the image race: N letter pages of body text, a rule and a
// filled box on each, a photo on every third page.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf_builder.h"

using namespace testpdf;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_image_document OUTPUT.pdf PAGES\n");
        return 2;
    }
    const int pages = std::atoi(argv[2]);
    PdfBuilder b;
    const int times = b.standardFont("Times-Roman");
    const int helvBold = b.standardFont("Helvetica-Bold");
    const int photo = b.jpegImage(320, 200, 3, encodeJpeg(320, 200, 3, gradientSamples(320, 200, 3)));
    const std::string resources = "/Font << /F1 " + std::to_string(times) + " 0 R /F2 " + std::to_string(helvBold) +
        " 0 R >> /XObject << /Im " + std::to_string(photo) + " 0 R >>";
    const std::string words = "The quick brown fox jumps over the lazy dog while the engine renders page after page, ";
    for (int i = 1; i <= pages; ++i) {
        PageContent p;
        p.resources = resources;
        p.content = textLine("F2", 16, 72, 730, "Chapter " + std::to_string(i));
        for (int line = 0; line < 48; ++line)
            p.content += textLine("F1", 10, 72, 700 - 12.5 * line, words.substr(line % 7, 80));
        p.content += "0.1 0.3 0.7 RG 1.5 w 72 90 m 540 90 l S 0.9 0.9 0.6 rg 400 40 140 40 re f\n";
        if (i % 3 == 0)
            p.content += "q 240 0 0 150 300 420 cm /Im Do Q\n";
        b.addPage(p);
    }
    return b.write(argv[1]) ? 0 : 1;
}
