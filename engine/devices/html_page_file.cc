/*
 * Opens a page's HTML file for appending without losing its earlier contents when writing fails.
 * When a replacement file can be made, the earlier contents are copied into it, the page is
 * appended there and close renames it over the path. Otherwise the path itself is appended to, and
 * on failure it is truncated back to its earlier size or removed. open writes the header, close
 * writes the footer, and finish chooses the outcome.
 */
#include "engine/devices/html_page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/devices/html_document_frame.h"
#include "platform/file_system.h"
#include "platform/whole_file.h"

namespace velquin {

namespace {

// What the earlier file of the name holds, at the start of the replacement.
bool copyEarlier(const std::string &path, int replacement)
{
    const int earlier = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing earlier file is fine and the replacement starts empty; any other open error fails
    // the copy.
    if (earlier < 0)
        return errno == ENOENT;
    const bool copied = platform::copy_contents(earlier, replacement);
    ::close(earlier);
    return copied;
}

} // namespace

FILE *HtmlPageFile::open(const std::string &path)
{
    // A file still open is ended as not written, so its replacement is dropped or the path is put
    // back.
    finish(false);
    const int fd = platform::open_replacement(path, ".html", &replacement_);
    if (fd >= 0) {
        // With "ab", the page is appended after the copied earlier contents.
        file_ = copyEarlier(path, fd) ? fdopen(fd, "ab") : nullptr;
        if (!file_) {
            ::close(fd);
            unlink(replacement_.c_str());
            replacement_.clear();
            return nullptr;
        }
    } else {
        replacement_.clear();
        // Records whether a regular file was there, with its size and times, for putBackEarlier to
        // undo the append.
        earlierFile_ = stat(path.c_str(), &earlier_) == 0 && S_ISREG(earlier_.st_mode);
        file_ = std::fopen(path.c_str(), "ab");
        if (!file_)
            return nullptr;
    }
    path_ = path;
    writeHtmlHeader(file_);
    return file_;
}

bool HtmlPageFile::close()
{
    if (!file_)
        return false;
    writeHtmlFooter(file_);
    return finish(true);
}

bool HtmlPageFile::finish(bool written)
{
    if (!file_)
        return false;
    // A failed close makes written false even when the caller passed true.
    written = platform::close_written_file(file_) && written;
    file_ = nullptr;
    if (replacement_.empty()) {
        if (!written)
            putBackEarlier();
        return written;
    }
    // The name is taken out first so a later open starts without it. The replacement is renamed
    // over the path only when every write and the close succeeded; otherwise it is removed and the
    // path keeps its earlier contents.
    const std::string replacement = std::move(replacement_);
    replacement_.clear();
    // Not WholeFile: it removes a file written in place that failed, where this puts it back.
    if (written && std::rename(replacement.c_str(), path_.c_str()) == 0)
        return true;
    unlink(replacement.c_str());
    return false;
}

void HtmlPageFile::putBackEarlier() const
{
    struct stat st;
    // Only a regular file at the path is touched.
    if (lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // With no earlier file, the partial file is removed; otherwise it is cut back to the earlier
    // size and its access and modification times are restored.
    if (!earlierFile_) {
        unlink(path_.c_str());
    } else if (truncate(path_.c_str(), earlier_.st_size) == 0) {
        const struct timespec times[2] = {earlier_.st_atim, earlier_.st_mtim};
        utimensat(AT_FDCWD, path_.c_str(), times, 0);
    }
}

} // namespace velquin
