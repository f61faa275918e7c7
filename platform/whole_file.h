// A file that is kept only when it was written whole: whatever failed on the way (opening,
// a write, the flush, the close), no part of it stays behind.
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

class WholeFile {
public:
    WholeFile() = default;
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;
    // An unfinished file is closed and removed.
    ~WholeFile() { finish(false); }

    // Opens (creates or truncates) the file with an fopen mode; false when it cannot be opened.
    bool open(const std::string &path, const char *mode);
    FILE *get() const { return file_; }
    // Closes the file and keeps it when `written` holds and the stream saw no error; else
    // removes it. Returns whether the file was kept. Further calls return false.
    bool finish(bool written);

private:
    FILE *file_ = nullptr;
    std::string path_;
};

// Opens `path` with "wb", lets `write` fill the stream and keeps the file only when `write`
// returned true and everything reached it.
bool write_whole_file(const std::string &path, const std::function<bool(FILE *)> &write);

} // namespace velquin::platform

#endif
