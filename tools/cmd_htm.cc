// velquin htm INPUT.pdf OUTPUT.html [--pages LIST] [--flow] [--per-page]: the pages as HTML,
// positioned in one file by default, with their images in the Images folder beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "file_state.h"
#include "pages_left_out.h"
#include "staged_output.h"
#include "stop_signals.h"
#include "platform/temporary_names.h"

namespace cli {

namespace {

// The HTML files a run writes: the one file, or one per page named after it.
std::vector<std::string> htmlFiles(const std::string &output, int pageCount, bool perPage)
{
    if (!perPage)
        return {output};
    const size_t slash = output.rfind('/'), dot = output.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? output.substr(0, dot) : output;
    std::vector<std::string> files;
    for (int page = 1; page <= pageCount; ++page) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d.html", page);
        files.push_back(base + number);
    }
    return files;
}

// The files a run may write and how long each was before it.
struct HtmlFile {
    std::string path;
    off_t sizeBefore;
};

std::vector<HtmlFile> htmlFilesBefore(const std::vector<std::string> &paths)
{
    std::vector<HtmlFile> files;
    for (const std::string &path : paths) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            files.push_back({path, st.st_size});
    }
    return files;
}

// The export appends; replacing keeps of each file that grew only what this run added, moved
// to the front. A file the run did not touch keeps its earlier content.
bool keepWhatWasAdded(const HtmlFile &file)
{
    const int fd = open(file.path.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && st.st_size > file.sizeBefore) {
        char buffer[1 << 16];
        off_t from = file.sizeBefore, to = 0;
        while (ok && from < st.st_size) {
            const ssize_t got = pread(fd, buffer, sizeof buffer, from);
            ok = got > 0 && pwrite(fd, buffer, static_cast<size_t>(got), to) == got;
            from += got;
            to += got;
        }
        ok = ok && ftruncate(fd, to) == 0;
    }
    return close(fd) == 0 && ok;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The one positioned file goes through a staged copy; the Images folder, when this run made
// it, goes with a failed run.
int runOneFile(const Invocation &inv, const velquin::platform::FileWatch &input, VqHandle doc, const std::string &output,
               const RunPages &pages)
{
    StagedOutput staged;
    if (!staged.stage(output, inv.has("append"), "", StandardOutput::WithImages)) {
        complain(staged.problem());
        return closeWith(doc, kExitFailed);
    }
    // The export appends: a file written in place starts empty unless appended to.
    struct stat st;
    if (staged.inPlace() && !inv.has("append") && stat(staged.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        truncate(staged.path().c_str(), 0) != 0) {
        complain("cannot write " + output);
        return closeWith(doc, kExitFailed);
    }
    const std::string images = folderOf(staged.path()) + "/Images";
    const bool imagesBefore = lstat(images.c_str(), &st) == 0;
    const ListRun run = runPageLists(pages.readable, [&](const char *list, bool, ProgressCallback progress) {
        return PDF2HTM(doc, list, staged.path().c_str(), 0, 0, progress);
    });
    ClosePDF(doc);
    const int status = listRunStatus(
        run, &staged, failureMessage(input, pages, run.converted, "cannot write " + output + " or the Images folder beside it"),
        unreadMessage(pages, static_cast<int>(pages.readable.size())));
    // A run that put the file in place (with pages that could not be read) keeps its images.
    if (status == kExitFailed && (run.result != 0 || terminatingSignal()) && !imagesBefore) {
        std::error_code ignored;
        std::filesystem::remove_all(images, ignored);
    }
    return status;
}

// A file a page: the export writes each page file whole and stops at the first it cannot
// write, so the pages written are those up to the first page file the run did not write.
int runPageFiles(const Invocation &inv, const velquin::platform::FileWatch &input, VqHandle doc, const std::vector<std::string> &files,
                 const RunPages &pages)
{
    const std::string &output = inv.args.at(1);
    const std::vector<HtmlFile> earlier = inv.has("append") ? std::vector<HtmlFile>{} : htmlFilesBefore(files);
    std::vector<FileState> before;
    for (const int page : pages.readable)
        before.push_back(fileState(files[static_cast<size_t>(page - 1)]));
    const ListRun run = runPageLists(pages.readable, [&](const char *list, bool, ProgressCallback progress) {
        return PDF2HTM(doc, list, output.c_str(), inv.has("flow"), inv.has("per-page"), progress);
    });
    ClosePDF(doc);
    size_t written = 0;
    while (written < before.size() && writtenOver(before[written], fileState(files[static_cast<size_t>(pages.readable[written] - 1)])))
        ++written;
    for (const HtmlFile &file : earlier)
        if (!keepWhatWasAdded(file)) {
            complain("cannot replace the earlier content of " + file.path);
            return kExitFailed;
        }
    const std::string unwritten = written < before.size() ? files[static_cast<size_t>(pages.readable[written] - 1)] : output;
    const std::string failure = "cannot write " + unwritten + "; " +
        (written > 0 ? std::to_string(written) + " of " + pagesText(static_cast<int>(pages.listed.size())) + " written"
                     : "nothing written");
    return listRunStatus(run, nullptr, failureMessage(input, pages, run.converted, failure),
                         unreadMessage(pages, static_cast<int>(pages.readable.size())));
}

int runHtm(const Invocation &inv)
{
    const velquin::platform::FileWatch input(inv.args.at(0));
    int failure = kExitFailed;
    const VqHandle doc = openInput(inv, &failure);
    if (!doc)
        return failure;
    const std::string &output = inv.args.at(1);
    const int pageCount = GetPageCount(doc);
    const int flow = inv.has("flow");
    const int perPage = inv.has("per-page");
    if (!isFolder(folderOf(output))) {
        complain("cannot write " + output + ": the folder " + folderOf(output) + " does not exist");
        return closeWith(doc, kExitFailed);
    }
    if ((flow || perPage) && isStandardOutput(output)) {
        complain("- (standard output) takes one file: not with --flow or --per-page");
        return closeWith(doc, kExitUsage);
    }
    if (!inv.has("pages") && pageCount > kListCapacity && !flow && !perPage) {
        // Several calls would stack several documents in the one file.
        complain(inv.args.at(0) + " has more than " + std::to_string(kListCapacity) + " pages: give --pages or --per-page");
        return closeWith(doc, kExitFailed);
    }
    const std::vector<std::string> files = htmlFiles(output, pageCount, flow || perPage);
    if (const int status = checkListConversion(inv, pageCount, files))
        return closeWith(doc, status);
    velquin::platform::remove_stale_temporaries(folderOf(output) + "/Images"); // pictures of killed runs
    const std::string &last = files.back();
    if ((flow || perPage) && last.size() - (last.rfind('/') == std::string::npos ? 0 : last.rfind('/') + 1) > NAME_MAX) {
        complain("the page files named after " + output + " would have names too long for the file system");
        return closeWith(doc, kExitFailed);
    }
    const RunPages pages = runPages(inv, doc);
    if (complainIfNoneReadable(pages))
        return closeWith(doc, kExitFailed);
    return flow || perPage ? runPageFiles(inv, input, doc, files, pages) : runOneFile(inv, input, doc, output, pages);
}

} // namespace

const Command htmCommand = {
    .name = "htm",
    .usage = "INPUT.pdf OUTPUT.html [--pages LIST] [--flow] [--per-page] [--append]",
    .options = {{"pages", true, "LIST", "the pages to convert, in list order: 1,3,5-9 (default: every page)"},
                {"flow", false, "", "flowing paragraphs, one file a page: OUTPUT0001.html ... (default: positioned)"},
                {"per-page", false, "", "positioned, one file a page (default: one file)"},
                {"append", false, "", "append to the files (default: replace them)"}},
    .minArgs = 2,
    .maxArgs = 2,
    .run = runHtm,
    .summary = "Writes the pages as HTML, with their images in the Images folder beside OUTPUT.html.\n"
               "- as OUTPUT.html writes the one file to standard output, the Images folder in the current folder.",
};

} // namespace cli
