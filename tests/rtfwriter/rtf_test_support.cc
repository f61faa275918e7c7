/*
 * Gives the RTF writer tests their shared tools. capture routes a writer's output through an
 * open_memstream buffer into a std::string, and balanced and count then inspect that text. The
 * builders chain the rtf_*_new calls with the add calls to nest runs in blocks, blocks in pages
 * and pages in a document. write_document joins the two sides and hands back the writer's return
 * code. FailingAllocations installs a counting allocator through rtf_set_allocator; its counters
 * live at file level, so a second live instance would reset the first one's counts.
 */
#include "rtf_test_support.h"

#include <cstdlib>
#include <cstring>

namespace rtftest {

std::string capture(const std::function<void(FILE *)> &write)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    write(file);
    fclose(file);
    // buffer and size are only final after fclose, so the string is built after closing; size
    // leaves out the terminator the stream adds.
    std::string result(buffer, size);
    free(buffer);
    return result;
}

bool balanced(const std::string &rtf)
{
    int depth = 0;
    // A backslash skips the following character, so "\{" adds no depth; a "}" that takes depth
    // below zero fails at once, so "}{" is false although the counts match.
    for (size_t i = 0; i < rtf.size(); ++i) {
        char c = rtf[i];
        if (c == '\\') {
            ++i; // the escaped character (\\, \{, \}, \') is never a group brace
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

int count(const std::string &text, const std::string &what)
{
    int n = 0;
    // Searching resumes past each match, so "aaaa" holds "aa" twice, not three times.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

RtfRun *run_of(const std::vector<int> &codes, int charset)
{
    RtfRun *run = rtf_run_new();
    run->charset = charset;
    for (int code : codes) {
        RtfChar *c = rtf_char_new();
        c->code = code;
        c->charset = charset;
        rtf_run_add_char(run, c);
    }
    return run;
}

RtfRun *text_run(const std::string &bytes, int charset)
{
    std::vector<int> codes;
    // Iterating as unsigned char keeps bytes above 0x7f as codes 128 to 255, not negative ones.
    for (unsigned char b : bytes)
        codes.push_back(b);
    return run_of(codes, charset);
}

RtfElement *block_at(unsigned x, unsigned y, unsigned width, unsigned height, std::vector<RtfRun *> runs)
{
    RtfElement *block = rtf_element_new(RTF_TEXT_BLOCK);
    block->x = x;
    block->y = y;
    block->width = width;
    block->height = height;
    for (RtfRun *run : runs)
        rtf_element_add_run(block, run);
    return block;
}

RtfPage *page_of(unsigned width, unsigned height, uint32_t flags, std::vector<RtfElement *> elements)
{
    RtfPage *page = rtf_page_new();
    page->width = width;
    page->height = height;
    page->flags = flags;
    for (RtfElement *element : elements)
        rtf_page_add_element(page, element);
    return page;
}

RtfDocument *document_of(std::vector<RtfPage *> pages)
{
    RtfDocument *document = rtf_document_new();
    for (RtfPage *page : pages)
        rtf_document_add_page(document, page);
    return document;
}

std::string write_document(RtfDocument *document, ProgressCallback progress, uint16_t *code)
{
    uint16_t result = 0;
    // The lambda stores the writer's return code in result by reference; the code is read only
    // after capture has closed the stream.
    std::string text = capture([&](FILE *file) { result = rtf_document_write(document, file, 2, progress); });
    if (code)
        *code = result;
    return text;
}

namespace {
int failAt_ = 0;
int count_ = 0;
bool failed_ = false;

void *failing(size_t size)
{
    // Every allocation raises the count. Only the one whose count equals failAt_ returns null and
    // sets failed_, and the rest go to malloc. The count is at least 1 after the increment, so
    // failAt 0 never fails.
    if (++count_ == failAt_) {
        failed_ = true;
        return nullptr;
    }
    return malloc(size);
}
} // namespace

FailingAllocations::FailingAllocations(int failAt)
{
    failAt_ = failAt;
    count_ = 0;
    failed_ = false;
    // Counters are reset before the allocator is installed, so counting starts with the first
    // allocation made after construction.
    rtf_set_allocator(failing);
}

FailingAllocations::~FailingAllocations()
{
    rtf_set_allocator(nullptr);
}

int FailingAllocations::count() const
{
    return count_;
}

bool FailingAllocations::failed() const
{
    return failed_;
}

} // namespace rtftest
