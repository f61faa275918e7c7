#include "platform/copy_into.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/temporary_names.h"
#include "platform/whole_file.h"

namespace velquin::platform {

namespace {

// Copies [from, end) of `in` to the same offsets of `out`.
bool copyRange(int in, int out, off_t from, off_t end)
{
    char buf[1 << 16];
    while (from < end) {
        const ssize_t n = pread(in, buf, static_cast<size_t>(end - from < off_t(sizeof buf) ? end - from : off_t(sizeof buf)), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(out, buf + done, static_cast<size_t>(n - done), from + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
        from += n;
    }
    return true;
}

// Makes sure the file may grow to `size` bytes: within the process's file size limit, and the
// blocks reserved where the file system can (a full disk then fails here, before any write).
bool reserve(int fd, off_t size)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(size) > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    return errno == EOPNOTSUPP || errno == ENOSYS;
}

// The earlier content of `to` (`size` bytes) in a file of its own in `folder`; -1 when there
// is nothing to keep or it cannot be kept (the copy then goes on with the space reserved).
int keepAside(const std::string &to, off_t size, const std::string &folder, std::string *kept)
{
    if (size == 0)
        return -1;
    const int in = open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0)
        return -1;
    const int fd = create_temporary(folder, kKeptSuffix, 0600, kept);
    const bool ok = fd >= 0 && copyRange(in, fd, 0, size);
    close(in);
    if (fd >= 0 && !ok) {
        close(fd);
        unlink(kept->c_str());
    }
    if (!ok)
        kept->clear();
    return ok ? fd : -1;
}

} // namespace

CopiedInto copy_into(const std::string &from, const std::string &to, off_t shared, std::string *kept)
{
    kept->clear();
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    struct stat newer, earlier;
    const bool opened = out >= 0 && fstat(in, &newer) == 0 && fstat(out, &earlier) == 0 && S_ISREG(earlier.st_mode);
    int error = errno;
    CopiedInto result = CopiedInto::Unchanged;
    if (opened && reserve(out, newer.st_size)) {
        // An append writes only after the shared bytes; a replacement writes over everything.
        const off_t start = shared > 0 && shared == earlier.st_size && shared <= newer.st_size ? shared : 0;
        const int aside = start == 0 ? keepAside(to, earlier.st_size, folder_of(from), kept) : -1;
        if (copyRange(in, out, start, newer.st_size) && ftruncate(out, newer.st_size) == 0 && fsync(out) == 0) {
            result = CopiedInto::Whole;
        } else {
            error = errno;
            const bool restored =
                (start > 0 || (aside >= 0 && copyRange(aside, out, 0, earlier.st_size))) && ftruncate(out, earlier.st_size) == 0;
            result = restored ? CopiedInto::Unchanged : CopiedInto::Damaged;
        }
        if (aside >= 0)
            close(aside);
        if (result != CopiedInto::Damaged && !kept->empty()) {
            unlink(kept->c_str());
            kept->clear();
        }
    } else if (opened) {
        error = errno;
    }
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
    errno = error;
    return result;
}

} // namespace velquin::platform
