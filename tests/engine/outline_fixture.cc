/*
 * Builds outline test documents and opens them. OpenedPdf writes a PdfBuilder to a unique
 * temporary file, opens it with OpenPDF and removes the file on destruction. addOutline writes an
 * /Outlines root and its items recursively; each level's object numbers are reserved before any
 * item is set, so /Prev, /Next, /First and /Last can point forward. pagesOnly supplies the pages
 * whose object numbers the destinations name.
 */
#include "outline_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace outlinefix {

// mkstemp only reserves a unique name; the descriptor is closed because the builder writes by
// path. An open returning −1 or −2 fails the test and the handle is reset.
OpenedPdf::OpenedPdf(const testpdf::PdfBuilder &pdf)
{
    char name[] = "/tmp/velquin-outline-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
    path_ = name;
    EXPECT_TRUE(pdf.write(path_));
    handle_.reset(OpenPDF(path_.c_str(), nullptr));
    EXPECT_NE(handle_, -1);
    EXPECT_NE(handle_, -2);
    if (handle_ == -1 || handle_ == -2)
        handle_.reset();
}

// Closes the document before deleting the file it was read from.
OpenedPdf::~OpenedPdf()
{
    close();
    std::remove(path_.c_str());
}

void OpenedPdf::close()
{
    handle_.reset();
}

std::string destTo(int pageObject)
{
    return "/Dest [" + std::to_string(pageObject) + " 0 R /Fit]";
}

namespace {

// Returns the number of items written at this level; *first and *last name them.
int addItems(testpdf::PdfBuilder &pdf, const std::vector<Node> &items, int parent, int *first, int *last)
{
    // All numbers of the level are reserved first, so each item can name the next sibling before
    // that sibling is written.
    std::vector<int> numbers;
    for (size_t i = 0; i < items.size(); ++i)
        numbers.push_back(pdf.reserve());
    for (size_t i = 0; i < items.size(); ++i) {
        const Node &item = items[i];
        std::string body = "<< /Parent " + std::to_string(parent) + " 0 R";
        if (!item.title.empty())
            body += " /Title " + item.title;
        if (i > 0)
            body += " /Prev " + std::to_string(numbers[i - 1]) + " 0 R";
        if (i + 1 < items.size())
            body += " /Next " + std::to_string(numbers[i + 1]) + " 0 R";
        body += " " + item.target;
        if (!item.kids.empty()) {
            int f = 0, l = 0;
            // /Count is set to the number of direct children, as returned by the recursive call.
            const int n = addItems(pdf, item.kids, numbers[i], &f, &l);
            body += " /First " + std::to_string(f) + " 0 R /Last " + std::to_string(l) + " 0 R /Count " + std::to_string(n);
        }
        pdf.set(numbers[i], body + " >>");
    }
    *first = numbers.empty() ? 0 : numbers.front();
    *last = numbers.empty() ? 0 : numbers.back();
    return static_cast<int>(items.size());
}

} // namespace

int addOutline(testpdf::PdfBuilder &pdf, const std::vector<Node> &top)
{
    // The root is reserved before the items so their /Parent entries can name it; an empty top
    // list gives /First and /Last of 0.
    const int root = pdf.reserve();
    int first = 0, last = 0;
    const int count = addItems(pdf, top, root, &first, &last);
    pdf.set(root,
            "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " + std::to_string(last) + " 0 R /Count " +
                std::to_string(count) + " >>");
    return root;
}

testpdf::PdfBuilder pagesOnly(int pages, std::vector<int> *pageObjects)
{
    testpdf::PdfBuilder pdf;
    const int font = pdf.standardFont("Helvetica");
    for (int i = 1; i <= pages; ++i) {
        testpdf::PageContent page;
        page.content = testpdf::textLine("F1", 12, 72, 720, "Page " + std::to_string(i));
        page.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        const int number = pdf.addPage(page);
        if (pageObjects)
            pageObjects->push_back(number);
    }
    return pdf;
}

} // namespace outlinefix
