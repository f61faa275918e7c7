// Why a list conversion that failed left listed pages out: its input was written over while it
// was read, or poppler cannot load some of the pages.
#ifndef VELQUIN_TOOLS_PAGES_LEFT_OUT_H
#define VELQUIN_TOOLS_PAGES_LEFT_OUT_H

#include <string>
#include <vector>

#include "cli.h"
#include "platform/file_watch.h"

namespace cli {

// "the input changed while it was read; N of M pages converted".
std::string inputChangedMessage(int converted, int listed);

// After a failed run of the pages `listed` whose progress callback let `converted` pages
// through (the export stops after the page where it notices the change, which is not
// converted): "the input changed while it was read; N of M pages converted" when the watched
// input was written since before it was opened, else "pages 2, 5-7 cannot be read" followed by
// `unreadSuffix`, else empty (the failure is the output's). `doc` must still be open.
std::string pagesLeftOut(const velquin::platform::FileWatch &input, VqHandle doc, const std::vector<int> &listed, int converted,
                         const std::string &unreadSuffix);
// The same for a run of runPageLists (its --pages list, else every page); empty when the run
// did not fail.
std::string pagesLeftOut(const Invocation &inv, const velquin::platform::FileWatch &input, VqHandle doc, const ListRun &run,
                         const std::string &unreadSuffix);

} // namespace cli

#endif
