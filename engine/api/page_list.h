// Page lists ("1,3,5-9") and the page loop that every list conversion (text, HTML, RTF) runs.
//
//   PageArray pages;
//   const int count = parsePageList(pages, list);
//   displayPageList(doc, device, pages.data(), count, 96, progress);
#ifndef VELQUIN_ENGINE_API_PAGE_LIST_H
#define VELQUIN_ENGINE_API_PAGE_LIST_H

#include <array>

#include "velquin.h"

class PDFDoc;

namespace velquin {

class OutputDev;

// Most page numbers a list holds once its ranges are expanded.
constexpr int kPageListCapacity = VQ_PAGE_LIST_CAPACITY;
// Most characters of one entry, surrounding blanks not counted.
constexpr int kPageListEntryMax = VQ_PAGE_LIST_ENTRY_MAX;

using PageArray = std::array<int, kPageListCapacity>;

// Fills `pages` (zeroed first) with the page numbers of the list, in list order, duplicates
// kept, and returns how many it stored. Entries are separated by commas; an entry is a number
// or a range first-last. Numbers are read as atoi reads them (blanks, a sign, digits up to the
// first other character; no digits reads as 0) and saturate at the int range.
//   - blanks around entries and around the numbers of a range are ignored;
//   - a range first-last stores first..last; last < first stores nothing; "5-" is 5;
//     an entry that starts with '-' stores nothing;
//   - an empty entry (",,", a leading or trailing comma, blanks only) stores nothing;
//   - an entry longer than kPageListEntryMax characters stores nothing;
//   - the list stops at kPageListCapacity page numbers: the excess is dropped.
// A null or empty list stores nothing. Numbers outside the document are kept here; the page
// loop skips them.
int parsePageList(PageArray &pages, const char *list);

// Interprets the listed pages onto the device, in list order. For each position i (1-based) of
// a page that exists, calls progress(1, count, i) first when it is given, and stops when it
// returns 0; entries below 1 or past the last page are skipped without a call. Each page is
// shown at `dpi` in both directions, unrotated, cropped to its crop box.
void displayPageList(PDFDoc *doc, OutputDev *device, const int *pages, int count, double dpi, ProgressCallback progress);

} // namespace velquin

#endif
