// The pages a list conversion leaves out and why: pages poppler cannot load, which the run
// passes over, and an input written over while it was read, which ends the run.
#ifndef VELQUIN_TOOLS_PAGES_LEFT_OUT_H
#define VELQUIN_TOOLS_PAGES_LEFT_OUT_H

#include <string>
#include <vector>

#include "cli.h"
#include "platform/file_watch.h"

namespace cli {

// The pages a run is given, in list order, and which of them the document yields: the run
// converts the readable ones, so that a failed export is a failed write or a changed input.
struct RunPages {
    std::vector<int> listed, readable, unread;
};

RunPages runPages(VqHandle doc, const std::vector<int> &listed);
// The pages of its --pages list, else every page.
RunPages runPages(const Invocation &inv, VqHandle doc);

// "the input changed while it was read; N of M pages converted".
std::string inputChangedMessage(int converted, int listed);

// After a run that wrote `written` of the pages: "pages 3 and 10 cannot be read; 8 of 10
// pages written" ("...; nothing written" for none); empty when every page could be read.
std::string unreadMessage(const RunPages &pages, int written);
// The same for `unread` pages of `listed`.
std::string unreadMessage(const std::vector<int> &unread, int written, int listed);

// Says that no listed page can be read, when none can; the run then makes nothing.
bool complainIfNoneReadable(const RunPages &pages);

// Why an export of the readable pages failed, whose progress callback let `converted` pages
// through (the export stops after the page where it notices the change, which is not
// converted): the input changed when it was written since before it was opened, else
// `otherwise` (the failure is the output's).
std::string failureMessage(const velquin::platform::FileWatch &input, const RunPages &pages, int converted, const std::string &otherwise);

} // namespace cli

#endif
