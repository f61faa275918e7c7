// How many of a document's pictures the RTF and HTML devices write as pdftoppm shows them:
// each picture file the image pipeline writes for pages 1 to N, read back by ImageMagick, is
// compared over a 16 by 16 grid with pdftoppm's 96 dpi rendering inside the picture's box.
// A picture counts as shown when the mean difference of its samples is below 24 of 255.
// Pictures hidden on the page by what is drawn over them, or clipped, count as not shown in
// every build alike; compare builds, not documents.
//
//   bench_pictures_vs_pdftoppm [--pages N] [--verbose] FILE.pdf...
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/page_list.h"
#include "engine/devices/rtf_output_dev.h"
#include "engine/settings/engine_settings.h"
#include "tests/support/peer_decoders.h"
#include "temp_dir.h"

using namespace velquin;

namespace {

constexpr double kShownBelow = 24;

double meanDifference(const peers::Picture &file, const peers::Picture &page, const RtfElement &e)
{
    double sum = 0;
    int n = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const double fx = (2 * i + 1) / 32.0, fy = (2 * j + 1) / 32.0;
            const int px = int(e.x) + int(fx * e.width), py = int(e.y) + int(fy * e.height);
            if (px < 0 || py < 0 || px >= page.width || py >= page.height)
                continue;
            const uint8_t *a = file.at(int(fx * file.width), int(fy * file.height)), *b = page.at(px, py);
            for (int k = 0; k < 3; ++k)
                sum += std::abs(int(a[k]) - int(b[k]));
            n += 3;
        }
    return n ? sum / n : 255;
}

struct Tally {
    int pictures = 0, shown = 0;
};

Tally measure(const std::string &pdfPath, int pages, bool verbose)
{
    Tally t;
    testpdf::TempDir dir;
    PDFDoc pdf(std::make_unique<GooString>(pdfPath));
    if (!pdf.isOk())
        return t;
    for (int page = 1; page <= std::min(pages, pdf.getNumPages()); ++page) {
        const std::string ref = dir.file("p" + std::to_string(page));
        if (testpdf::runCommand("pdftoppm -r 96 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" + pdfPath +
                                "' '" + ref + "'") != 0)
            continue;
        const peers::Picture rendered = peers::pnmPicture(ref + ".ppm");
        RtfDocument *doc = rtf_document_new();
        auto device = std::make_unique<RtfOutputDev>();
        currentRtfDocument = doc;
        displayPageList(&pdf, device.get(), &page, 1, 96, nullptr);
        currentRtfDocument = nullptr;
        for (RtfPage *p = doc ? doc->first_page : nullptr; p; p = p->next)
            for (RtfElement *e = p->elements; e; e = e->next) {
                if (e->kind != 2 || e->width < 4 || e->height < 4)
                    continue;
                const char *file = reinterpret_cast<const char *>(e->data);
                const double d = meanDifference(peers::magickPicture(file), rendered, *e);
                ++t.pictures;
                t.shown += d < kShownBelow;
                if (verbose)
                    std::printf("  page %d picture %s at %u,%u %ux%u: %.1f\n", page, std::strrchr(file, '/') + 1, e->x, e->y, e->width,
                                e->height, d);
            }
        device.reset();
        rtf_document_free(doc);
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    int pages = 3;
    bool verbose = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pages") && i + 1 < argc)
            pages = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_pictures_vs_pdftoppm [--pages N] [--verbose] FILE.pdf...\n");
        return 2;
    }
    initGlobalParams();
    Tally total;
    for (const std::string &f : files) {
        const Tally t = measure(f, pages, verbose);
        if (t.pictures)
            std::printf("%-40s %3d of %3d pictures shown\n", f.substr(f.rfind('/') + 1).c_str(), t.shown, t.pictures);
        total.pictures += t.pictures;
        total.shown += t.shown;
    }
    std::printf("total: %d of %d pictures shown as pdftoppm shows them\n", total.shown, total.pictures);
    return 0;
}
