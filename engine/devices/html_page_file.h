// A page file of the HTML devices, written whole. The devices append to page files (a run adds
// its pages to what earlier runs wrote), so the file starts as a copy of the earlier one beside
// it and takes its place by rename once its footer is written; a page that cannot be written
// leaves the earlier file of its name as it was, or no file. A file that cannot be replaced by
// rename (see open_replacement) is appended to in place and then cut back to what it was.
#ifndef VELQUIN_ENGINE_DEVICES_HTML_PAGE_FILE_H
#define VELQUIN_ENGINE_DEVICES_HTML_PAGE_FILE_H

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace velquin {

class HtmlPageFile {
public:
    HtmlPageFile() = default;
    HtmlPageFile(const HtmlPageFile &) = delete;
    HtmlPageFile &operator=(const HtmlPageFile &) = delete;
    // A file still open is given up: the earlier file stays.
    ~HtmlPageFile() { finish(false); }

    // Opens the page file for appending and writes the HTML header; null when it cannot.
    FILE *open(const std::string &path);
    FILE *get() const { return file_; }
    // Writes the footer and puts the file in place; false, the earlier file kept, when some of
    // what was written was lost. False too when no file is open.
    bool close();

private:
    bool finish(bool written);
    // A file written in place gets its earlier length and times again; one the page made goes.
    void putBackEarlier() const;

    FILE *file_ = nullptr;
    std::string path_, replacement_; // replacement_ is empty when writing in place
    // In place: the earlier file's length and times, to put back; no file when not regular.
    bool earlierFile_ = false;
    struct stat earlier_ = {};
};

} // namespace velquin

#endif
