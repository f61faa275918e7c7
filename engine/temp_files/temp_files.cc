#include "engine/temp_files/temp_files.h"

#include <goo/GooString.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/locations.h"

namespace velquin {

namespace {

constexpr const char *kPrefix = "ORV";

// The folder is the user's own: /tmp is shared, so a fixed name would let whoever makes it
// first block (or read) everyone else's files.
std::string engineTempFolder()
{
    return platform::temp_folder() + kPrefix + "-" + std::to_string(geteuid());
}

// Opens the engine's folder without following a link at its name. With `make`, creates it
// (0700) when missing, and takes it only when it is a real folder of this user that no one else
// may enter (a folder of ours with other permissions gets 0700 again). -1 otherwise.
int openEngineFolder(const std::string &folder, bool make)
{
    if (make && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Empties the folder open as `fd` and closes it. Entries are reached through the folder's
// descriptor and a link is removed, never followed, so nothing outside the tree is touched.
void removeContents(int fd)
{
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (const dirent *e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int child = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                // A read-only folder must be made writable before its entries can go.
                fchmod(child, (st.st_mode & 07777) | S_IRWXU);
                removeContents(child);
            }
            unlinkat(dirfd(dir), e->d_name, AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), e->d_name, 0);
        }
    }
    closedir(dir);
}

} // namespace

bool make_temp_file(char *path)
{
    if (!path)
        return false;
    const std::string folder = engineTempFolder();
    std::string pattern = folder + "/" + kPrefix + "XXXXXX";
    if (pattern.size() > platform::kMaxPath)
        return false;
    const int folderFd = openEngineFolder(folder, true);
    if (folderFd < 0)
        return false;
    close(folderFd);
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    close(fd);
    std::memcpy(path, pattern.c_str(), pattern.size() + 1);
    return true;
}

bool openTempFile(GooString **name, FILE **file, const char *mode, const char *ext)
{
    if (!name || !file || !mode)
        return false;
    char path[kTempPathBuffer];
    if (!make_temp_file(path))
        return false;
    auto s = std::make_unique<GooString>(path);
    if (ext)
        s->append(ext);
    FILE *f = std::fopen(s->c_str(), mode);
    if (!f)
        return false;
    *name = s.release();
    *file = f;
    return true;
}

bool remove_temp_folder()
{
    const std::string folder = engineTempFolder();
    const int fd = openEngineFolder(folder, false);
    if (fd >= 0) {
        removeContents(fd);
        rmdir(folder.c_str());
    }
    return true;
}

} // namespace velquin
