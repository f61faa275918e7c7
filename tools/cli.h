// The command-line caller's small framework: commands, their options, and shared steps.
#ifndef VELQUIN_TOOLS_CLI_H
#define VELQUIN_TOOLS_CLI_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "velquin.h"

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // a failed open or conversion
constexpr int kExitUsage = 2; // unknown command or option, missing argument
constexpr int kExitStopped = 130; // interrupted with Ctrl-C

struct OptionInfo {
    const char *name; // without the leading "--"
    bool takesValue;
    const char *valueName = ""; // what the help shows after the name: "N", "LIST"
    const char *help = ""; // what it does, with its default, for `velquin help COMMAND`
};

struct Invocation {
    std::string command;
    std::map<std::string, std::string> options;
    std::vector<std::string> args;

    bool has(const std::string &name) const { return options.count(name) != 0; }
    std::string get(const std::string &name, const std::string &fallback = {}) const;
    // Reads an integer option; false (after a one-line message) when it is not a number.
    bool getInt(const std::string &name, int fallback, int *value) const;
};

struct Command {
    const char *name;
    const char *usage; // what follows the command name
    std::vector<OptionInfo> options; // besides the options every command takes
    size_t minArgs, maxArgs;
    int (*run)(const Invocation &);
    const char *summary = ""; // what the command does, first line of its help
};

// Every command, in the order the usage text lists them.
const std::vector<Command> &commands();

// One line on stderr, prefixed with the program name.
void complain(const std::string &message);

// Names the --rc folder, then opens INPUT.pdf (the first argument) with --password; on
// failure complains, sets `*failure` to the exit status (kExitUsage for an --rc that is no
// folder or a wrong password) and returns 0.
VqHandle openInput(const Invocation &inv, int *failure);

// Whether one of the files a conversion would write is INPUT.pdf itself, by any name or link:
// the exports refuse that, and this says so in one line.
bool complainIfInput(const Invocation &inv, const std::vector<std::string> &outputs);

// The progress callback of every conversion: a bar on stderr when stderr is a terminal, and
// 0 (stop) once Ctrl-C was pressed or SIGTERM or SIGHUP came (stop_signals.h).
ProgressCallback progressCallback();
// Whether Ctrl-C stopped the conversion; ends the progress bar line either way.
bool finishProgress();

// Most pages a page list holds, and most characters of one entry (see the header).
constexpr int kListCapacity = VQ_PAGE_LIST_CAPACITY;
constexpr size_t kListEntryMax = VQ_PAGE_LIST_ENTRY_MAX;

// The pages of a document of `pageCount` pages that a list conversion converts, in list
// order, as it reads the page list; and whether there is one.
std::vector<int> listedPages(const std::string &list, int pageCount);
bool listNamesPage(const std::string &list, int pageCount);
// A page list of the pages, in their order: "1-4,7,9-12", or with another separator.
std::string pageListText(const std::vector<int> &pages, const char *separator = ",");
// The checks before a list conversion creates anything: a document without pages, a --pages
// list that names no page of the document (a usage error), an output that is the input.
// kExitOk to go on, else the exit status, after its message.
int checkListConversion(const Invocation &inv, int pageCount, const std::vector<std::string> &outputs);

// Closes the document; returns `status`.
int closeWith(VqHandle doc, int status);

// "1 page", "2 pages".
std::string pagesText(int count);

// One call of a list conversion: the page list, whether it is the first call of the run, and
// the progress callback to pass on. Returns the export's result.
using ListConversion = std::function<int(const char *list, bool firstCall, ProgressCallback progress)>;

struct ListRun {
    int result = 0; // the last call's result
    int converted = 0; // pages the callback let through
    bool stopped = false; // Ctrl-C
};

class StagedOutput;

// A run that a signal stopped before any page, or that SIGTERM or SIGHUP ended: says that
// nothing was written (or what the output, discarded, holds); the exit status (of Ctrl-C,
// else of a failure).
int stoppedWithoutOutput(const StagedOutput *output = nullptr);

// Runs a list conversion of the pages, in their order, with the progress bar: in calls of at
// most kListCapacity pages, until a call fails or converts less than it was given.
ListRun runPageLists(const std::vector<int> &pages, const ListConversion &convert);

// The exit status of a list conversion, with its one-line message: `failure` when the export
// failed, or the stop, else `leftOut` (the pages it was not given) when there is one. The
// staged output, when given, is put in place unless the export failed, SIGTERM or SIGHUP ended
// the run, or Ctrl-C stopped it before the first page.
int listRunStatus(const ListRun &run, StagedOutput *output, const std::string &failure, const std::string &leftOut = "");

} // namespace cli

#endif
