// bench_outline_document OUT.pdf ITEMS: writes a ten-page document whose outline has ITEMS go-to
// items, in chapters of ten sections, for the outline race (bench/outline_vs_pdftohtml.sh).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf_builder.h"

int main(int argc, char **argv)
{
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: bench_outline_document OUT.pdf ITEMS\n");
        return 2;
    }
    const int items = std::atoi(argv[2]);
    testpdf::PdfBuilder pdf;
    for (int i = 0; i < 10; ++i)
        pdf.addPage({});
    std::vector<testpdf::OutlineItem> chapters;
    for (int n = 0; n < items; ++n) {
        testpdf::OutlineItem item;
        item.title = "Item " + std::to_string(n + 1);
        item.page = n % 10 + 1;
        if (n % 11 == 0)
            chapters.push_back(item);
        else
            chapters.back().children.push_back(item);
    }
    pdf.setOutline(chapters);
    return pdf.write(argv[1]) ? 0 : 1;
}
