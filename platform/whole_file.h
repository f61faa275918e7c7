// A file that is kept only when it was written whole: whatever failed on the way (opening,
// a write, the flush, the close), no part of it stays behind, and a file of that name written
// before stays as it was.
//
//   WholeFile file;
//   if (!file.open(path, "wb")) return false;
//   ... write to file.get() ...
//   return file.finish(wroteEverything);
#ifndef VELQUIN_PLATFORM_WHOLE_FILE_H
#define VELQUIN_PLATFORM_WHOLE_FILE_H

#include <cstdio>
#include <functional>
#include <string>

namespace velquin::platform {

// Creates a file of a fresh name, .velquin-<pid>-XXXXXX followed by `suffix`, in `folder`
// (temporary_names.h), with `mode` less the umask; its descriptor (read and write), or -1
// with errno.
int create_temporary(const std::string &folder, const std::string &suffix, unsigned mode, std::string *name);

// Makes a file beside `target` to take its place by rename, so that the target keeps its
// content until the new one is whole: named as create_temporary names it, with the
// mode and owner of the file it replaces, or a new file's mode (0666 less the umask). Returns
// its descriptor, or -1 when the target is to be written in place, as editors do: it is no
// regular file (a device, a pipe, a symbolic link), has other hard links, the caller may not
// write it, its owner cannot be kept, or no file can be made in its folder.
int open_replacement(const std::string &target, const std::string &suffix, std::string *temporary);

class WholeFile {
public:
    WholeFile() = default;
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;
    // An unfinished file is closed and removed.
    ~WholeFile() { finish(false); }

    // Opens the file with an fopen mode that creates or truncates it: a replacement beside
    // it (open_replacement), else the file itself; false when it cannot be opened, or when it
    // is a link in a sticky folder that follow_links refuses.
    bool open(const std::string &path, const char *mode);
    FILE *get() const { return file_; }
    // Closes the file and keeps it when `written` holds and the stream saw no error; else
    // removes it. Returns whether the file was kept. Further calls return false.
    bool finish(bool written);

private:
    FILE *file_ = nullptr;
    std::string path_, replacement_; // replacement_ is empty when writing in place
};

// Opens `path` with "wb", lets `write` fill the stream and keeps the file only when `write`
// returned true and everything reached it.
bool write_whole_file(const std::string &path, const std::function<bool(FILE *)> &write);

} // namespace velquin::platform

#endif
