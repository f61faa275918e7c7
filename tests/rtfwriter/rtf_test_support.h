// Helpers of the RTF writer tests: capturing what a writer writes, checking brace balance,
// and building small models.
#ifndef VELQUIN_TESTS_RTFWRITER_RTF_TEST_SUPPORT_H
#define VELQUIN_TESTS_RTFWRITER_RTF_TEST_SUPPORT_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "rtfwriter/rtf_writer.h"

namespace rtftest {

// The flags of a page as the RTF output device makes it: text blocks as absolute frames.
constexpr uint32_t kDevicePageFlags = uint32_t{RTF_LAYOUT_ONE_CELL_TABLES} | RTF_ABSOLUTE_FRAMES;

// Everything the function writes into a memory stream.
std::string capture(const std::function<void(FILE *)> &write);

// True when every group opened with an unescaped "{" is closed, never below zero.
bool balanced(const std::string &rtf);

// Number of (non-overlapping) occurrences.
int count(const std::string &text, const std::string &what);

// A run holding one character per code.
RtfRun *run_of(const std::vector<int> &codes, int charset = RTF_CHARSET_UNICODE);
RtfRun *text_run(const std::string &bytes, int charset = 0);
// A text block at the given place holding the runs.
RtfElement *block_at(unsigned x, unsigned y, unsigned width, unsigned height, std::vector<RtfRun *> runs);
RtfPage *page_of(unsigned width, unsigned height, uint32_t flags, std::vector<RtfElement *> elements);
RtfDocument *document_of(std::vector<RtfPage *> pages);

// Writes a document with rtf_document_write; the code goes to *code when given.
std::string write_document(RtfDocument *document, ProgressCallback progress = nullptr, uint16_t *code = nullptr);

// Makes the Nth allocation from now fail (1-based; 0 never), counting allocations.
class FailingAllocations {
public:
    explicit FailingAllocations(int failAt);
    ~FailingAllocations();
    int count() const;
    bool failed() const;
};

} // namespace rtftest

#endif
