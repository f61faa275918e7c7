/*
 * Shared steps of the velquin subcommands: reading options, printing one-line messages prefixed
 * with velquin:, opening the input PDF with checks that map each failure to an exit status,
 * expanding --pages lists, and running a conversion list by list behind a progress bar. File-level
 * state ties the steps together. openMessage is filled by the engine's message handler only while
 * OpenPDF runs. shownProgress and convertedPages are set by runPageLists and updated by
 * countProgress on each page. progressCallback and finishProgress bracket a conversion with
 * beginConversion and endConversion, and listRunStatus turns the ListRun from runPageLists into
 * the exit status, committing or discarding the StagedOutput.
 */
#include "cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/certificate_store.h"
#include "platform/file_identity.h"
#include "staged_output.h"
#include "stop_signals.h"

namespace cli {

namespace {

// Where Debian's poppler-data installs the CMaps and tables that CJK documents need.
const std::string kSystemPopplerData = "/usr/share/poppler";

} // namespace

std::string Invocation::get(const std::string &name, const std::string &fallback) const
{
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

// Returns false only after printing a message; an absent option yields fallback and true.
bool Invocation::getInt(const std::string &name, int fallback, int *value) const
{
    const auto it = options.find(name);
    if (it == options.end()) {
        *value = fallback;
        return true;
    }
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    // Rejects an empty value, trailing characters ("12x" leaves end at x), any errno from strtol
    // and anything outside plus or minus 2147483647.
    if (it->second.empty() || *end || errno || v < -2147483647L || v > 2147483647L) {
        complain("--" + name + " needs a whole number, not '" + it->second + "'");
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

void complain(const std::string &message)
{
    std::fprintf(stderr, "velquin: %s\n", message.c_str());
}

namespace {

// The engine's messages during an open, kept to be told in the tool's own words.
std::string openMessage;

void VELQUIN_CALL keepOpenMessage(const char *text, void *)
{
    // Keeps only the first non-null message of an open; later ones are dropped.
    if (openMessage.empty() && text)
        openMessage = text;
}

// Why a document stayed encrypted, in one line. The public-key handler reports through the
// message handler with its error code when no certificate of the store opens the document;
// any other message is passed on; no message means the standard handler wants a password:
// another one than the one given, when one was.
std::string encryptedReason(const std::string &path, bool passwordGiven)
{
    static const std::string kNoCertificate = "错误代码:";
    // The certificate case is recognised by the prefix kNoCertificate at the start of the kept
    // message; the text after it, stripped of leading blanks, is quoted as the error code.
    if (openMessage.compare(0, kNoCertificate.size(), kNoCertificate) == 0) {
        std::string store = velquin::platform::certificate_store_location();
        // An empty location from certificate_store_location is reported as having no store at all.
        if (store.empty())
            store = "(none: neither VELQUIN_NSS_DB nor HOME is set)";
        std::string code = openMessage.substr(kNoCertificate.size());
        code.erase(0, code.find_first_not_of(" \t"));
        return path + " is encrypted for certificate holders, and no certificate of the store " + store +
            " (VELQUIN_NSS_DB) opens it (error " + code + ")";
    }
    if (!openMessage.empty())
        return path + " stays encrypted: " + openMessage;
    if (passwordGiven)
        return "the password given is not the document's owner password";
    return path + " is encrypted: give its owner password with --password";
}

} // namespace

// Returns 0 after printing one message on each failure, with *failure set to kExitUsage for a bad
// --rc or a rejected password given without engine message, and kExitFailed otherwise; a valid
// handle is returned for the caller to close.
VqHandle openInput(const Invocation &inv, int *failure)
{
    *failure = kExitUsage;
    struct stat st;
    // Without its folder, the language support would be lost without a word.
    if (inv.has("rc") && (stat(inv.get("rc").c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        complain("--rc names no folder: '" + inv.get("rc") + "'");
        return 0;
    }
    *failure = kExitFailed;
    const std::string &path = inv.args.at(0);
    // A missing or unreadable input gets this single message, which the pages test expects on one
    // line with exit 1.
    if (access(path.c_str(), R_OK) != 0) {
        complain("cannot read " + path);
        return 0;
    }
    // Only a regular file is read: a pipe or a device may never end.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const char *kind = S_ISDIR(st.st_mode) ? "a folder"
            : S_ISFIFO(st.st_mode)             ? "a pipe"
            : S_ISSOCK(st.st_mode)             ? "a socket"
                                               : "a device";
        complain(path + " is " + kind + ", not a PDF");
        return 0;
    }
    // An explicit --rc wins; otherwise the system poppler data is used when its cMap folder can be
    // searched and --no-rc is not given.
    if (inv.has("rc"))
        SetRCPath(inv.get("rc").c_str());
    else if (!inv.has("no-rc") && access((kSystemPopplerData + "/cMap").c_str(), X_OK) == 0)
        SetRCPath(kSystemPopplerData.c_str());
    const std::string password = inv.get("password");
    // The kept message is cleared and the handler installed only around OpenPDF, so messages from
    // other calls never reach encryptedReason.
    openMessage.clear();
    VqSetMessageBoxHandler(keepOpenMessage, nullptr);
    const VqHandle doc = OpenPDF(path.c_str(), inv.has("password") ? password.c_str() : nullptr);
    VqSetMessageBoxHandler(nullptr, nullptr);
    // -2 means the document stays encrypted; -1 and 0 are the other failed opens.
    if (doc == -2) {
        const std::string reason = encryptedReason(path, inv.has("password"));
        // A password given with no engine message means the wrong password, a usage error with
        // exit 2, as the pages test expects for the user password.
        if (openMessage.empty() && inv.has("password"))
            *failure = kExitUsage;
        complain(reason);
        return 0;
    }
    if (doc == -1 || doc == 0) {
        complain(path + " is not a readable PDF");
        return 0;
    }
    return doc;
}

bool complainIfInput(const Invocation &inv, const std::vector<std::string> &outputs)
{
    // The match goes through FileIdentity::named_by on each output rather than by comparing path
    // strings; true is returned after the message.
    const velquin::platform::FileIdentity input(inv.args.at(0));
    for (const std::string &output : outputs) {
        if (input.named_by(output)) {
            complain(output + " is the input document " + inv.args.at(0) + ": nothing written");
            return true;
        }
    }
    return false;
}

namespace {

bool barShown = false;

int VELQUIN_CALL reportProgress(int first, int last, int current)
{
    // Returning 0 tells the engine to stop as soon as a stop is requested; the bar is drawn only
    // when stderr is a terminal.
    if (stopRequested())
        return 0;
    if (isatty(STDERR_FILENO)) {
        // Example: first 1, last 10, current 4 gives total 10, done 3, filled 3 * 30 / 10 = 9
        // marks and the text 4/10, counting the page in progress.
        const int total = last - first + 1;
        const int done = current - first;
        const int width = 30;
        const int filled = total > 0 ? done * width / total : 0;
        // The precision takes filled marks from the 30-mark string, the width pads the rest with
        // spaces, and the leading carriage return redraws the same line.
        std::fprintf(stderr, "\r[%-*.*s] %d/%d", width, filled, "##############################", done + 1, total);
        std::fflush(stderr);
        barShown = true;
    }
    return 1;
}

} // namespace

ProgressCallback progressCallback()
{
    beginConversion();
    return reportProgress;
}

bool finishProgress()
{
    // The bar's line is ended only if one was drawn, so a run without a terminal prints no blank
    // line; the returned interruptRequested() becomes ListRun::stopped.
    if (barShown)
        std::fputc('\n', stderr);
    barShown = false;
    endConversion();
    return interruptRequested();
}

namespace {

// Set by runPageLists before each run, and called by countProgress on every page.
ProgressCallback shownProgress = nullptr;
int convertedPages = 0;

int VELQUIN_CALL countProgress(int first, int last, int current)
{
    // Only pages the shown callback lets go on are counted, so convertedPages stops growing at a
    // stop request.
    const int go = shownProgress(first, last, current);
    if (go)
        ++convertedPages;
    return go;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A number as atoi reads it, saturated at the int range.
long long listNumber(std::string_view s)
{
    // Examples: " -12" reads as -12, "7x" as 7, and an empty string as 0.
    s = trimmed(s);
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    long long value = 0;
    // The loop stops once value passes INT_MAX, so long long never overflows; the next line clamps
    // to 2147483648 for a negative and 2147483647 otherwise.
    for (size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9' && value <= INT_MAX; ++i)
        value = value * 10 + (s[i] - '0');
    value = std::min(value, negative ? -static_cast<long long>(INT_MIN) : static_cast<long long>(INT_MAX));
    return negative ? -value : value;
}

} // namespace

// Entries are split at commas and trimmed; an empty entry, one longer than kListEntryMax, one
// starting with '-' or a range ending below its start is skipped. Pages outside 1..pageCount are
// dropped but still use up room; order and duplicates are kept. Examples with 4 pages: "3-5, 2"
// gives 3, 4, 2; "3-" gives 3; "0-2" gives 1, 2.
std::vector<int> listedPages(const std::string &list, int pageCount)
{
    std::vector<int> pages;
    long long room = kListCapacity; // the expanded list keeps its first kListCapacity pages
    std::string_view rest(list);
    while (room > 0) {
        const size_t comma = rest.find(',');
        const std::string_view entry = trimmed(rest.substr(0, comma));
        if (!entry.empty() && entry.size() <= kListEntryMax && entry.front() != '-') {
            const size_t dash = entry.find('-');
            const long long first = listNumber(entry.substr(0, dash));
            const std::string_view end = dash == std::string_view::npos ? std::string_view() : trimmed(entry.substr(dash + 1));
            const long long last = end.empty() ? first : listNumber(end);
            if (last >= first) {
                // kept caps a range at the room left, so "1-2000000000" costs at most
                // kListCapacity steps, and room then drops to zero, ending the loop.
                const long long kept = std::min(last, first + room - 1);
                for (long long page = std::max(first, 1LL); page <= std::min(kept, static_cast<long long>(pageCount)); ++page)
                    pages.push_back(static_cast<int>(page));
                room -= kept - first + 1;
            }
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return pages;
}

bool listNamesPage(const std::string &list, int pageCount)
{
    return !listedPages(list, pageCount).empty();
}

// Collapses runs of consecutive numbers: {3, 4, 5, 2} with "," gives "3-5,2"; an empty vector
// gives an empty string.
std::string pageListText(const std::vector<int> &pages, const char *separator)
{
    std::string list;
    for (size_t i = 0; i < pages.size();) {
        size_t end = i;
        while (end + 1 < pages.size() && pages[end + 1] == pages[end] + 1)
            ++end;
        list += (i > 0 ? separator : "") + std::to_string(pages[i]) + (end > i ? "-" + std::to_string(pages[end]) : "");
        i = end + 1;
    }
    return list;
}

// Checks go in a fixed order: a document without pages is a failure, a list naming no page is a
// usage error, and an output that is the input is a failure.
int checkListConversion(const Invocation &inv, int pageCount, const std::vector<std::string> &outputs)
{
    if (pageCount == 0) {
        complain(inv.args.at(0) + " has no pages");
        return kExitFailed;
    }
    if (inv.has("pages") && !listNamesPage(inv.get("pages"), pageCount)) {
        complain("the page list names no page of " + inv.args.at(0) + " (it has " + pagesText(pageCount) + ")");
        return kExitUsage;
    }
    return complainIfInput(inv, outputs) ? kExitFailed : kExitOk;
}

int closeWith(VqHandle doc, int status)
{
    ClosePDF(doc);
    return status;
}

std::string pagesText(int count)
{
    return std::to_string(count) + (count == 1 ? " page" : " pages");
}

// A terminating signal makes a failure; any other stop before output is kExitStopped, and both
// messages add what the output left, or nothing written.
int stoppedWithoutOutput(const StagedOutput *output)
{
    const std::string left = output ? output->whatIsLeft() : "nothing written";
    if (const int signal = terminatingSignal()) {
        complain(std::string("ended by ") + (signal == SIGHUP ? "SIGHUP" : "SIGTERM") + "; " + left);
        return kExitFailed;
    }
    complain("stopped before the first page; " + left);
    return kExitStopped;
}

// Pages go to convert in parts of at most kListCapacity, each as list text, with true only for the
// first part. A next part starts only if the last returned 0 and every page handed out so far was
// counted, so a stop or a failure ends the run.
ListRun runPageLists(const std::vector<int> &pages, const ListConversion &convert)
{
    shownProgress = progressCallback();
    convertedPages = 0;
    ListRun run;
    for (size_t first = 0; first < pages.size() && run.result == 0 && convertedPages == static_cast<int>(first);) {
        const size_t end = std::min(pages.size(), first + kListCapacity);
        const std::vector<int> part(pages.begin() + static_cast<std::ptrdiff_t>(first), pages.begin() + static_cast<std::ptrdiff_t>(end));
        run.result = convert(pageListText(part).c_str(), first == 0, countProgress);
        first = end;
    }
    run.stopped = finishProgress();
    run.converted = convertedPages;
    return run;
}

// A termination, a stop with nothing converted, or a failure discards the staged output; only
// otherwise is it committed, so a stop after some pages keeps them and exits kExitStopped, and a
// non-empty leftOut is a failure after a successful commit.
int listRunStatus(const ListRun &run, StagedOutput *output, const std::string &failure, const std::string &leftOut)
{
    if (terminatingSignal() || (run.stopped && run.converted == 0)) {
        if (output)
            output->discard();
        return stoppedWithoutOutput(output);
    }
    if (run.result != 0) {
        if (output)
            output->discard();
        complain(failure);
        return kExitFailed;
    }
    if (output && !output->commit()) {
        complain(output->problem());
        return kExitFailed;
    }
    if (run.stopped) {
        complain("stopped; the pages converted so far stay");
        return kExitStopped;
    }
    if (!leftOut.empty()) {
        complain(leftOut);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace cli
