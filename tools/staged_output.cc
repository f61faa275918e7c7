#include "staged_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"

namespace cli {

namespace {

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets (0666 less the umask), read without changing it for good.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool StagedOutput::stage(const std::string &output, bool keepContent, const std::string &extension)
{
    output_ = staged_ = output;
    struct stat st;
    existed_ = lstat(output.c_str(), &st) == 0;
    if (existed_ && S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        if (!realpath(output.c_str(), target) || stat(target, &st) != 0)
            return true; // a link to nothing: the export makes its file
        output_ = target;
    }
    if (existed_ && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            problem_ = "cannot write " + output + ": it is a folder";
            return false;
        }
        return true;
    }
    const std::string folder = folderOf(output_);
    std::string name = folder + "/.velquin-XXXXXX" + extension;
    const int fd = mkstemps(name.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        struct stat f;
        problem_ = stat(folder.c_str(), &f) != 0 ? "cannot write " + output + ": the folder " + folder + " does not exist"
                                                 : "cannot write " + output;
        return false;
    }
    bool ok = fchmod(fd, existed_ ? st.st_mode & 07777 : newFileMode()) == 0;
    if (existed_ && (st.st_uid != geteuid() || st.st_gid != getegid()))
        (void)!fchown(fd, st.st_uid, st.st_gid); // a root run keeps the owner; others cannot
    ok = close(fd) == 0 && ok;
    staged_ = name;
    temporary_ = true;
    if (ok && keepContent && existed_)
        ok = velquin::platform::copy_file(output_, staged_, false);
    if (!ok) {
        problem_ = "cannot write " + output;
        discard();
        return false;
    }
    return true;
}

bool StagedOutput::commit()
{
    if (!temporary_)
        return true;
    if (std::rename(staged_.c_str(), output_.c_str()) != 0) {
        discard();
        return false;
    }
    temporary_ = false;
    return true;
}

void StagedOutput::discard()
{
    if (temporary_)
        unlink(staged_.c_str());
    temporary_ = false;
}

} // namespace cli
