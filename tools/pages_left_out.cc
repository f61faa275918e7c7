/*
 * Splits a run's listed pages into readable and unread by whether the document gives them a
 * positive width, and words the messages a run reports when pages are left out or the input
 * changed. runPages builds the split once; unreadMessage, complainIfNoneReadable and
 * failureMessage read it afterwards.
 */
#include "pages_left_out.h"

#include <algorithm>

namespace cli {

namespace {

// "page 4", "pages 3 and 10", "pages 2, 5-7": ascending, runs of consecutive pages as ranges.
std::string pageNumbers(std::vector<int> pages)
{
    // Sorted and deduplicated before wording, so unread pages 5,3,5 read "pages 3 and 5".
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    if (pages.size() == 2)
        return "pages " + std::to_string(pages[0]) + " and " + std::to_string(pages[1]);
    return (pages.size() == 1 ? "page " : "pages ") + pageListText(pages, ", ");
}

} // namespace

RunPages runPages(VqHandle doc, const std::vector<int> &listed)
{
    RunPages pages;
    pages.listed = listed;
    for (const int page : listed) // a page the document does not yield has no size
        (GetPageWidth(doc, page) > 0 ? pages.readable : pages.unread).push_back(page);
    return pages;
}

RunPages runPages(const Invocation &inv, VqHandle doc)
{
    const int pageCount = GetPageCount(doc);
    if (inv.has("pages"))
        return runPages(doc, listedPages(inv.get("pages"), pageCount));
    // A negative page count is clamped to zero, giving an empty list; a count of 3 gives 1,2,3.
    std::vector<int> every(static_cast<size_t>(std::max(pageCount, 0)));
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<int>(i) + 1;
    return runPages(doc, every);
}

std::string inputChangedMessage(int converted, int listed)
{
    return "the input changed while it was read; " + std::to_string(converted) + " of " + std::to_string(listed) + " pages converted";
}

std::string unreadMessage(const std::vector<int> &unread, int written, int listed)
{
    if (unread.empty())
        return "";
    return pageNumbers(unread) + " cannot be read; " +
        (written > 0 ? std::to_string(written) + " of " + pagesText(listed) + " written" : "nothing written");
}

std::string unreadMessage(const RunPages &pages, int written)
{
    return unreadMessage(pages.unread, written, static_cast<int>(pages.listed.size()));
}

bool complainIfNoneReadable(const RunPages &pages)
{
    if (!pages.readable.empty())
        return false;
    complain(unreadMessage(pages, 0));
    return true;
}

std::string failureMessage(const velquin::platform::FileWatch &input, const RunPages &pages, int converted, const std::string &otherwise)
{
    // The page the export stopped on is not converted, so one is taken off: 4 let through reports
    // 3, and 0 stays 0.
    if (input.written())
        return inputChangedMessage(std::max(converted - 1, 0), static_cast<int>(pages.listed.size()));
    return otherwise;
}

} // namespace cli
