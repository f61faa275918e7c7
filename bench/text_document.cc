// bench_text_document OUT.pdf PAGES: writes a text-heavy document for the text-export race
// (bench/text_vs_pdftotext.sh): two columns of prose per page, a heading, hyphenated line ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf_builder.h"

namespace {

const char *const kWords[] = {"conversion", "engine", "reads", "every",    "page",   "of",    "the",     "document", "and",   "writes",
                              "its",        "text",   "in",    "reading",  "order",  "while", "columns", "stay",     "apart", "a",
                              "paragraph",  "keeps",  "words", "together", "across", "line",  "ends",    "with",     "care",  "so"};

// Returns one text object of `lines` lines at 11-point leading, starting at (x, top); `seed`
// advances in place, so the second column and later pages continue one word sequence.
std::string column(unsigned &seed, double x, double top, int lines)
{
    std::string content = "BT /F1 9 Tf 11 TL " + std::to_string(x) + " " + std::to_string(top) + " Td\n";
    std::string carry;
    for (int i = 0; i < lines; ++i) {
        std::string line = carry;
        carry.clear();
        while (line.size() < 44) {
            // Linear congruential step; the bits from 16 up pick the word.
            seed = seed * 1103515245u + 12345u;
            const std::string word = kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
            // A word longer than six letters that would pass 48 characters is split: with a
            // 40-character line and "paragraph", cut is 6, "paragr-" fills the line to 48 and
            // "aph" starts the next. Shorter words are appended even past 48.
            if (line.size() + word.size() + 1 > 48 && word.size() > 6) {
                const size_t cut = 48 - line.size() - 2;
                line += (line.empty() ? "" : " ") + word.substr(0, cut) + "-";
                carry = word.substr(cut);
                break;
            }
            line += (line.empty() ? "" : " ") + word;
        }
        content += testpdf::pdfString(line) + " Tj T*\n";
        // Every twelfth line adds an empty line.
        if (i % 12 == 11)
            content += "T*\n"; // paragraph gap
    }
    return content + "ET\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: bench_text_document OUT.pdf PAGES\n");
        return 2;
    }
    const int pages = std::atoi(argv[2]);
    testpdf::PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    // A fixed seed gives the same text for the same PAGES.
    unsigned seed = 1;
    for (int p = 1; p <= pages; ++p) {
        testpdf::PageContent page;
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        // Columns at x 54 and 318 each take 56 lines down from 720.
        page.content =
            testpdf::textLine("F1", 16, 54, 750, "Chapter " + std::to_string(p)) + column(seed, 54, 720, 56) + column(seed, 318, 720, 56);
        pdf.addPage(page);
    }
    return pdf.write(argv[1]) ? 0 : 1;
}
