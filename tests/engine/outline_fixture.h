// Fixtures of the information and outline tests: a built PDF opened through the exports, and
// outlines written object by object (any title bytes, any destination or action).
#ifndef VELQUIN_TESTS_ENGINE_OUTLINE_FIXTURE_H
#define VELQUIN_TESTS_ENGINE_OUTLINE_FIXTURE_H

#include <string>
#include <vector>

#include "pdf_builder.h"
#include "scoped_document.h"
#include "velquin.h"

namespace outlinefix {

// A document written to a temporary file and opened; closed and removed on destruction.
class OpenedPdf {
public:
    explicit OpenedPdf(const testpdf::PdfBuilder &pdf);
    ~OpenedPdf();
    OpenedPdf(const OpenedPdf &) = delete;
    OpenedPdf &operator=(const OpenedPdf &) = delete;

    VqHandle handle() const { return handle_; }
    const std::string &path() const { return path_; }
    void close(); // ClosePDF now

private:
    std::string path_;
    testpdf::ScopedDocument handle_;
};

struct Node {
    std::string title; // a PDF string token as written: "(Intro)", "<FEFF0041>"; none when empty
    std::string target; // dictionary entries: "/Dest [4 0 R /Fit]", "/A << /S /URI ... >>"
    std::vector<Node> kids;
};

// "/Dest [N 0 R /Fit]" for a page object number.
std::string destTo(int pageObject);

// Writes the outline items and their /Outlines root; returns the root's object number, to be
// named in the catalog ("/Outlines N 0 R").
int addOutline(testpdf::PdfBuilder &pdf, const std::vector<Node> &top);

// A builder with `pages` one-line pages; their object numbers go to *pageObjects.
testpdf::PdfBuilder pagesOnly(int pages, std::vector<int> *pageObjects);

} // namespace outlinefix

#endif
