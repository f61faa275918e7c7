#include "platform/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/file_system.h"

namespace velquin::platform {

namespace {

constexpr int kMostLinks = 40; // the kernel's limit

// The kernel's rule: in a sticky world-writable folder, a link is followed only by its owner
// or when the folder's owner made it.
bool mayFollow(const struct stat &link, const std::string &folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !(st.st_mode & S_ISVTX) || !(st.st_mode & S_IWOTH))
        return true;
    return link.st_uid == st.st_uid || link.st_uid == geteuid();
}

} // namespace

LinkFollowed follow_links(const std::string &path, std::string *target)
{
    std::string current = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return LinkFollowed::Followed;
        }
        const std::string folder = folder_of(current);
        if (!mayFollow(st, folder)) {
            *target = folder;
            return LinkFollowed::Refused;
        }
        char text[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), text, sizeof text);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof text) {
            *target = current; // unreadable: the export opens the name as it is
            return LinkFollowed::Followed;
        }
        const std::string next(text, static_cast<size_t>(n));
        current = next[0] == '/' ? next : folder + "/" + next;
    }
    return LinkFollowed::Loop;
}

} // namespace velquin::platform
