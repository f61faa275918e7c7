/*
 * Turns the export's output path into the names the HTML devices write to: the base path and
 * Images folder, each page's file name, and an image's name below that folder.
 */
#include "engine/devices/html_paths.h"

#include "engine/devices/device_image_file.h"
#include "platform/text_encoding.h"

namespace velquin {

HtmlPaths htmlPathsFor(const std::u16string &outputPath)
{
    const size_t slash = outputPath.rfind(u'/');
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    const size_t dot = outputPath.rfind(u'.');

    HtmlPaths paths;
    // A dot before nameStart belongs to a folder: "out/v1.2/page" keeps the whole path as its
    // base, while "out/report.pdf" gives "out/report".
    paths.basePath = dot != std::u16string::npos && dot >= nameStart ? outputPath.substr(0, dot) : outputPath;
    if (slash != std::u16string::npos)
        paths.imageFolder = outputPath.substr(0, slash + 1);
    paths.imageFolder += u"Images/";
    return paths;
}

std::string htmlPageFileName(const std::u16string &basePath, int pageNum)
{
    char number[16];
    // Page 7 gives "0007.html" and page 12345 gives "12345.html".
    std::snprintf(number, sizeof number, "%04d.html", pageNum);
    return platform::utf16_to_utf8(basePath) + number;
}

std::string htmlImageName(const DeviceImageFile &file)
{
    const size_t slash = file.ansiPath.rfind('/');
    return slash == std::string::npos ? file.ansiPath : file.ansiPath.substr(slash + 1);
}

} // namespace velquin
