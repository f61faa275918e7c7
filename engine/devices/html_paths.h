// Where the HTML devices write: the page files beside the output path and its Images folder.
#ifndef VELQUIN_ENGINE_DEVICES_HTML_PATHS_H
#define VELQUIN_ENGINE_DEVICES_HTML_PATHS_H

#include <cstdio>
#include <string>

namespace velquin {

struct DeviceImageFile;

struct HtmlPaths {
    std::u16string basePath; // the output path without the extension of its last component
    std::u16string imageFolder; // the output path's folder, then "Images/"
};

// From the output path. A path without a folder part gets the folder "Images/" beside it
// (relative to the working folder), never one at the root.
HtmlPaths htmlPathsFor(const std::u16string &outputPath);

// basePath followed by the page number in at least four digits and ".html" (UTF-8).
std::string htmlPageFileName(const std::u16string &basePath, int pageNum);

// The image file's name as an img src wants it below "Images/" (its last path component).
std::string htmlImageName(const DeviceImageFile &file);

} // namespace velquin

#endif
