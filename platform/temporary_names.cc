/*
 * Names temporary files and folders after this process, and sweeps a folder for such entries whose
 * process has ended. ownerOf parses the stem, pid and six random letters, and isFileSuffix checks
 * what follows them. An entry is removed only when the caller's effective user owns it and
 * processGone reports its pid absent.
 */
#include "platform/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/locations.h"

namespace velquin::platform {

namespace {

constexpr std::string_view kFileStem = ".velquin";
constexpr size_t kRandomLetters = 6;

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The process of a name "<stem>-<pid>-XXXXXX<rest>", or 0 when the name has another form;
// `rest` gets what follows the random letters.
pid_t ownerOf(std::string_view name, std::string_view stem, std::string_view *rest)
{
    if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '-')
        return 0;
    name.remove_prefix(stem.size() + 1);
    long long pid = 0;
    size_t digits = 0;
    while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9')
        pid = pid * 10 + (name[digits++] - '0');
    // At most ten digits are read, and no digit, a leading zero, no dash after the digits or a
    // value past 0x7fffffff rejects the name. For example, ".velquin-123-aB3xYz.tmp" gives 123
    // with rest ".tmp".
    if (digits == 0 || name[0] == '0' || digits >= name.size() || name[digits] != '-' || pid > 0x7fffffff)
        return 0;
    name.remove_prefix(digits + 1);
    if (name.size() < kRandomLetters)
        return 0;
    for (size_t i = 0; i < kRandomLetters; ++i)
        if (!isAlnum(name[i]))
            return 0;
    *rest = name.substr(kRandomLetters);
    return static_cast<pid_t>(pid);
}

// A suffix as callers of create_temporary give it: none, or one short extension.
bool isFileSuffix(std::string_view rest)
{
    if (rest.empty())
        return true;
    // Kept files are refused here so the sweep leaves them. Any other suffix must be a dot
    // followed by 1 to 15 letters or digits.
    if (rest == kKeptSuffix || rest[0] != '.' || rest.size() > 16)
        return false;
    for (const char c : rest.substr(1))
        if (!isAlnum(c))
            return false;
    return rest.size() > 1;
}

bool processGone(pid_t pid)
{
    // Signal 0 only probes, and only ESRCH counts as gone, so a live process of another user
    // (EPERM) keeps its entries.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string temporary_file_prefix()
{
    return std::string(kFileStem) + "-" + std::to_string(getpid()) + "-";
}

std::string temporary_folder_pattern(const std::string &stem)
{
    return temp_folder() + stem + "-" + std::to_string(getpid()) + "-XXXXXX";
}

void remove_stale_temporaries(const std::string &folder, const std::string &folderStem)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *e = readdir(dir)) {
        const std::string_view name = e->d_name;
        std::string_view rest;
        const pid_t fileOwner = ownerOf(name, kFileStem, &rest);
        const bool isFile = fileOwner > 0 && isFileSuffix(rest);
        // A name that fails as a file is tried against the folder stem, and it must then end right
        // after the random letters.
        const pid_t folderOwner = !isFile && !folderStem.empty() ? ownerOf(name, folderStem, &rest) : 0;
        const pid_t owner = isFile ? fileOwner : folderOwner > 0 && rest.empty() ? folderOwner : 0;
        struct stat st;
        // AT_SYMLINK_NOFOLLOW judges a link as itself: it is neither regular nor a folder, so it
        // is left.
        if (owner <= 0 || fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid() || !processGone(owner))
            continue;
        if (isFile && S_ISREG(st.st_mode)) {
            unlinkat(dirfd(dir), e->d_name, 0);
        } else if (!isFile && S_ISDIR(st.st_mode)) {
            std::error_code ignored; // links inside go, what they name stays
            std::filesystem::remove_all(folder + "/" + e->d_name, ignored);
        }
    }
    closedir(dir);
}

} // namespace velquin::platform
