// bench_rtf_long_run [MAX_WORDS]: how the RTF export's time grows with the length of one text
// run. Each document is one page whose text is a single string of N words (one run); the time
// of PDF2RTF is printed for N doubling up to MAX_WORDS (default 40,000). Linear growth keeps
// the time per word flat; a walk per character shows as the time quadrupling per doubling.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf_builder.h"
#include "temp_dir.h"
#include "velquin.h"

namespace {

int VELQUIN_CALL keepGoing(int, int, int)
{
    return 1;
}

std::string oneRunOf(int words)
{
    static const char *const kWords[] = {"every", "word", "of", "this", "line", "stays", "in", "one", "run"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        text += kWords[i % 9];
        text += ' ';
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    const int most = argc > 1 ? std::atoi(argv[1]) : 40000;
    testpdf::TempDir dir;
    std::printf("%8s %10s %14s\n", "words", "seconds", "us per word");
    for (int words = 2500; words <= most; words *= 2) {
        testpdf::PdfBuilder pdf;
        const int font = pdf.standardFont("Helvetica");
        testpdf::PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        page.content = testpdf::textLine("F1", 1, 10, 700, oneRunOf(words));
        pdf.addPage(page);
        const std::string in = dir.file("run" + std::to_string(words) + ".pdf");
        const std::string out = dir.file("run" + std::to_string(words) + ".rtf");
        if (!pdf.write(in))
            return 1;
        const VqHandle doc = OpenPDF(in.c_str(), nullptr);
        if (doc == -1 || doc == -2 || doc == 0)
            return 1;
        const auto start = std::chrono::steady_clock::now();
        const int result = PDF2RTF(doc, "1", out.c_str(), keepGoing);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ClosePDF(doc);
        if (result != 0)
            return 1;
        std::printf("%8d %10.3f %14.2f\n", words, seconds, seconds * 1e6 / words);
    }
    return 0;
}
