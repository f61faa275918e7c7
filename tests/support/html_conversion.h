// One HTML conversion of a document built for a test: the set-up the HTML tests share.
#ifndef VELQUIN_TESTS_SUPPORT_HTML_CONVERSION_H
#define VELQUIN_TESTS_SUPPORT_HTML_CONVERSION_H

#include <string>

#include <velquin.h>

#include "pdf_builder.h"
#include "scoped_document.h"
#include "temp_dir.h"

namespace testpdf {

// What convertToHtml returns when the document could not be written or opened.
constexpr int kNotConverted = -100;

// Writes `pdf` to dir/in.pdf, opens it and converts `pages` with PDF2HTM into dir/`output`
// (flow 1: flowing, one file a page; 0: positioned, one file), then closes the document.
// PDF2HTM's result, or kNotConverted.
inline int convertToHtml(const PdfBuilder &pdf, const TempDir &dir, const std::string &output, int flow, const char *pages = "1")
{
    if (!pdf.write(dir.file("in.pdf")))
        return kNotConverted;
    const ScopedDocument doc(OpenPDF(dir.file("in.pdf").c_str(), nullptr));
    if (doc <= 0)
        return kNotConverted;
    return PDF2HTM(doc, pages, dir.file(output).c_str(), flow, 0, nullptr);
}

} // namespace testpdf

#endif
