/*
 * Thin wrappers that turn POSIX calls into a bool or a value, most rejecting an empty path first.
 * copy_file opens both ends and leaves the byte loop to copy_contents, which retries interrupted
 * calls.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velquin::platform {

std::string folder_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // "a/b.txt" gives "a", "b.txt" gives ".", and "/b.txt" gives "/", since cutting at position 0
    // would leave an empty string.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool path_exists(const std::string &path)
{
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

bool is_directory(const std::string &path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_directory(const std::string &path)
{
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool copy_contents(int in, int out)
{
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        // An interrupted read is retried; 0 is end of file and success, a negative count any other
        // error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        // write may take fewer bytes than asked, so the rest is offered again until all n are
        // written.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

bool copy_file(const std::string &from, const std::string &to, bool fail_if_exists)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return false;
    }
    // O_EXCL fails when the target exists; otherwise an existing target is cut to zero length
    // first.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fail_if_exists ? O_EXCL : O_TRUNC);
    const int out = open(to.c_str(), flags, 0666);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = copy_contents(in, out);
    close(in);
    // A failed close of the target also fails the copy.
    if (close(out) != 0)
        ok = false;
    return ok;
}

bool delete_file(const std::string &path)
{
    struct stat st;
    // lstat judges the entry itself, so a link to a folder is unlinked as a link while a real
    // folder is refused.
    return !path.empty() && lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(path.c_str()) == 0;
}

bool set_normal_attributes(const std::string &path)
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    // Keeps the permission and special bits, adds owner read and write, and owner search for a
    // folder.
    return chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR | (S_ISDIR(st.st_mode) ? S_IXUSR : 0)) == 0;
}

bool remove_directory(const std::string &path)
{
    return !path.empty() && rmdir(path.c_str()) == 0;
}

std::vector<DirectoryEntry> list_directory(const std::string &path)
{
    std::vector<DirectoryEntry> entries;
    DIR *dir = opendir(path.c_str());
    if (!dir)
        return entries;
    while (const dirent *e = readdir(dir)) {
        bool is_dir = false;
        // DT_UNKNOWN means the file system gave no type; lstat then decides, so a link to a folder
        // does not count as one.
        if (e->d_type == DT_DIR) {
            is_dir = true;
        } else if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            const std::string full = path + "/" + e->d_name;
            is_dir = lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({e->d_name, is_dir});
    }
    closedir(dir);
    return entries;
}

bool close_written_file(std::FILE *file)
{
    // The error flag is read before fclose, while the stream still exists.
    const bool writeFailed = std::ferror(file) != 0;
    const bool flushFailed = std::fflush(file) != 0;
    return std::fclose(file) == 0 && !writeFailed && !flushFailed;
}

} // namespace velquin::platform
