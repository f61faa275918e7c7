/*
 * Turns comma-separated page lists into a fixed-size array and runs the page loop shared by the
 * list conversions. parsePageList splits the text on commas, and addEntry trims each entry and
 * either adds one number or expands a range. Both go through PageSink, which drops anything past
 * kPageListCapacity. displayPageList then walks the stored numbers, skips those outside the
 * document, and records in PagesLeftOut whether the source file was written over and how many
 * pages could not be loaded.
 */
#include "engine/api/page_list.h"

#include <PDFDoc.h>

#include <climits>
#include <string_view>

#include "engine/api/document_handle.h"
#include "engine/api/document_source.h"
#include "engine/devices/output_dev.h"

namespace velquin {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// atoi's reading, without its overflow: the value saturates at INT_MIN and INT_MAX.
int readNumber(std::string_view s)
{
    s = trimBlanks(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // The check runs after each digit, so the value never exceeds INT_MAX before being
        // multiplied and stays within long long. For example, "-2147483648" reaches 2147483648 and
        // returns INT_MIN.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// count_ never passes kPageListCapacity: an add once the sink is full is ignored, and callers test
// full() to stop expanding a range early.
class PageSink {
public:
    explicit PageSink(PageArray &pages) : pages_(pages) { }
    bool full() const { return count_ == kPageListCapacity; }
    void add(int page)
    {
        if (!full())
            pages_[count_++] = page;
    }
    int count() const { return count_; }

private:
    PageArray &pages_;
    int count_ = 0;
};

void addEntry(PageSink &sink, std::string_view entry)
{
    entry = trimBlanks(entry);
    if (entry.empty() || entry.size() > static_cast<size_t>(kPageListEntryMax))
        return;
    const size_t dash = entry.find('-');
    if (dash == std::string_view::npos) {
        sink.add(readNumber(entry));
        return;
    }
    // An entry starting with '-', such as "-5", stores nothing rather than being read as a
    // negative number.
    if (dash == 0)
        return;
    const long long first = readNumber(entry.substr(0, dash));
    const std::string_view rest = trimBlanks(entry.substr(dash + 1));
    // "5-" gives last = first and stores 5. "9-5" runs the loop zero times. page is a long long,
    // so ++page cannot overflow when last is INT_MAX.
    const long long last = rest.empty() ? first : readNumber(rest);
    for (long long page = first; page <= last && !sink.full(); ++page)
        sink.add(static_cast<int>(page));
}

} // namespace

int parsePageList(PageArray &pages, const char *list)
{
    pages.fill(0);
    PageSink sink(pages);
    if (!list)
        return 0;
    std::string_view rest(list);
    while (!rest.empty() && !sink.full()) {
        const size_t comma = rest.find(',');
        // With no comma left, substr(0, npos) takes the whole remainder as the last entry.
        addEntry(sink, rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return sink.count();
}

PagesLeftOut::PagesLeftOut(PDFDoc *doc) : source_(documentSource(doc)) { }

bool PagesLeftOut::inputChanged()
{
    // Once set, changed_ stays true even if a later check would report no change.
    changed_ = changed_ || (source_ && source_->writtenOver());
    return changed_;
}

PagesLeftOut displayPageList(PDFDoc *doc, OutputDev *device, const int *pages, int count, double dpi, ProgressCallback progress)
{
    PagesLeftOut leftOut(doc);
    const int pageCount = doc->getNumPages();
    // i is 1-based because it is the position passed to progress.
    for (int i = 1; i <= count; ++i) {
        const int page = pages[i - 1];
        if (page < 1 || page > pageCount)
            continue;
        if (progress && progress(1, count, i) == 0)
            break;
        // An unloadable page is not displayed, but the input check still runs first. It is counted
        // as unreadable only when the loop does not stop on this page.
        const bool loaded = doc->getPage(page) != nullptr;
        if (loaded)
            doc->displayPage(device, page, dpi, dpi, 0, false, true, false);
        // A device that could not write the page (a full disk) writes no more.
        if (leftOut.inputChanged() || !device->isOk())
            break;
        if (!loaded)
            leftOut.unreadable();
    }
    return leftOut;
}

} // namespace velquin
