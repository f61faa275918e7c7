// Page lists ("1,3,5-9") and the page loop that every list conversion (text, HTML, RTF) runs.
//
//   PageArray pages;
//   const int count = parsePageList(pages, list);
//   displayPageList(doc, device, pages.data(), count, 96, progress);
#ifndef VELQUIN_ENGINE_API_PAGE_LIST_H
#define VELQUIN_ENGINE_API_PAGE_LIST_H

#include <array>
#include <memory>

#include "velquin.h"

class PDFDoc;

namespace velquin {

class DocumentSource;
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

// What a list conversion left out of the listed pages, besides a stop.
class PagesLeftOut {
public:
    explicit PagesLeftOut(PDFDoc *doc);
    // After each listed page, read or not: whether the document's file has been written over
    // in place since it was opened, so that this page and the later ones cannot be trusted
    // (they may read as empty or cut short); the conversion stops there, without this page.
    bool inputChanged();
    // A listed page that the page tree does not yield: left out, the conversion goes on.
    void unreadable() { ++unreadable_; }
    // Whether every listed page up to where the loop ended was converted.
    bool none() const { return !changed_ && unreadable_ == 0; }
    bool changed() const { return changed_; }

private:
    std::shared_ptr<DocumentSource> source_;
    bool changed_ = false;
    int unreadable_ = 0;
};

// Interprets the listed pages onto the device, in list order. For each position i (1-based) of
// a page that exists, calls progress(1, count, i) first when it is given, and stops when it
// returns 0; entries below 1 or past the last page are skipped without a call. Each page is
// shown at `dpi` in both directions, unrotated, cropped to its crop box. A device that is no
// longer ok after a page ends the loop. Returns the pages left out: those poppler cannot load,
// and a stop after the page where the input was written over.
PagesLeftOut displayPageList(PDFDoc *doc, OutputDev *device, const int *pages, int count, double dpi, ProgressCallback progress);

} // namespace velquin

#endif
