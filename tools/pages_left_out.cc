#include "pages_left_out.h"

#include <algorithm>

namespace cli {

namespace {

// The pages a run of runPageLists converts: its --pages list, else every page.
std::vector<int> pagesOfRun(const Invocation &inv, int pageCount)
{
    if (inv.has("pages"))
        return listedPages(inv.get("pages"), pageCount);
    std::vector<int> pages(static_cast<size_t>(pageCount > 0 ? pageCount : 0));
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = static_cast<int>(i) + 1;
    return pages;
}

// "page 4", "pages 2, 5-7": ascending, runs of consecutive pages as ranges.
std::string pageNumbers(std::vector<int> pages)
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    std::string text = pages.size() == 1 ? "page " : "pages ";
    for (size_t i = 0; i < pages.size();) {
        size_t end = i;
        while (end + 1 < pages.size() && pages[end + 1] == pages[end] + 1)
            ++end;
        text += (i > 0 ? ", " : "") + std::to_string(pages[i]) + (end > i ? "-" + std::to_string(pages[end]) : "");
        i = end + 1;
    }
    return text;
}

} // namespace

std::string inputChangedMessage(int converted, int listed)
{
    return "the input changed while it was read; " + std::to_string(converted) + " of " + std::to_string(listed) + " pages converted";
}

std::string pagesLeftOut(const velquin::platform::FileWatch &input, VqHandle doc, const std::vector<int> &listed, int converted,
                         const std::string &unreadSuffix)
{
    if (input.written())
        return inputChangedMessage(std::max(converted - 1, 0), static_cast<int>(listed.size()));
    std::vector<int> unread;
    for (const int page : listed)
        if (GetPageWidth(doc, page) <= 0) // a page the document does not yield has no size
            unread.push_back(page);
    return unread.empty() ? std::string() : pageNumbers(unread) + " cannot be read" + unreadSuffix;
}

std::string pagesLeftOut(const Invocation &inv, const velquin::platform::FileWatch &input, VqHandle doc, const ListRun &run,
                         const std::string &unreadSuffix)
{
    return run.result != 0 ? pagesLeftOut(input, doc, pagesOfRun(inv, GetPageCount(doc)), run.converted, unreadSuffix) : "";
}

} // namespace cli
