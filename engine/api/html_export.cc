// PDF2HTM and PDF2HTMW: the listed pages as HTML, flowing (one file per page) or positioned
// (one file, or one per page), with the pages' images in the Images folder beside the files.
#include <PDFDoc.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "engine/api/page_list.h"
#include "engine/devices/html_flow_output_dev.h"
#include "engine/devices/html_paths.h"
#include "engine/devices/html_pos_output_dev.h"
#include "engine/settings/engine_settings.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

namespace velquin {
namespace {

constexpr int kFailed = -1;
constexpr double kHtmlDpi = 96;

std::u16string widePath(const char *path)
{
    return platform::utf8_to_utf16(path);
}

std::u16string widePath(const char16_t *path)
{
    return path;
}

// The names the devices give their images ("$PDF" and a hexadecimal number, ".JPG" or ".BMP").
bool isDeviceImageName(const std::string &name)
{
    const size_t fixed = std::strlen("$PDF.JPG");
    if (name.size() <= fixed || name.compare(0, 4, "$PDF") != 0)
        return false;
    const std::string ext = name.substr(name.size() - 4);
    return (ext == ".JPG" || ext == ".BMP") && name.find_first_not_of("0123456789ABCDEF", 4) == name.size() - 4;
}

// Whether a path is one the file system cannot take: a component or the whole too long.
bool nameTooLong(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return true;
    const size_t slash = path.rfind('/');
    return path.size() - (slash == std::string::npos ? 0 : slash + 1) > NAME_MAX;
}

// What the export would write, checked before anything is: the one file, or a file per
// converted page, and the images, which the devices number afresh in the Images folder. True
// when one of them is the document itself, or a page file's name is too long to be made.
bool refusesOutputs(PDFDoc *doc, const std::u16string &path, bool perPageFiles, const int *pages, int count)
{
    const platform::FileIdentity input = documentFile(doc);
    const HtmlPaths paths = htmlPathsFor(path);
    if (perPageFiles) {
        for (int i = 0; i < count; ++i) {
            if (pages[i] < 1 || pages[i] > doc->getNumPages())
                continue;
            const std::string name = htmlPageFileName(paths.basePath, pages[i]);
            if (input.named_by(name))
                return true;
            if (nameTooLong(name))
                return true;
        }
    } else if (input.named_by(platform::utf16_to_utf8(path))) {
        return true;
    }
    const std::string folder = platform::utf16_to_utf8(paths.imageFolder);
    for (const platform::DirectoryEntry &entry : platform::list_directory(folder))
        if (!entry.is_directory && isDeviceImageName(entry.name) && input.named_by(folder + entry.name))
            return true;
    return false;
}

template<typename Char>
int exportHtml(VqHandle handle, const char *pageList, const Char *path, int flowMode, int perPageFiles, ProgressCallback progress)
{
    PDFDoc *doc = documentFromHandle(handle);
    if (!doc || !path || path[0] == 0)
        return kFailed;
    PageArray pages;
    const int count = parsePageList(pages, pageList);
    // The flowing device always writes a file per page.
    if (refusesOutputs(doc, widePath(path), flowMode || perPageFiles, pages.data(), count))
        return kFailed;
    initGlobalParams();
    std::unique_ptr<HtmlOutputDev> device;
    if (flowMode)
        device = std::make_unique<HtmlFlowOutputDev>(path);
    else
        device = std::make_unique<HtmlPosOutputDev>(path, perPageFiles);
    if (!device->isOk())
        return kFailed;
    const PagesLeftOut leftOut = displayPageList(doc, device.get(), pages.data(), count, kHtmlDpi, progress);
    const bool written = device->finish();
    // A page file could not be opened or written, or a listed page was left out.
    return written && device->isOk() && leftOut.none() ? 0 : kFailed;
}

} // namespace
} // namespace velquin

extern "C" {

VELQUIN_API int VELQUIN_CALL PDF2HTM(VqHandle doc, const char *pageList, const char *fileName, int flowMode, int perPageFiles,
                                     ProgressCallback progress)
{
    return velquin::exportGuard(velquin::kFailed,
                                [&] { return velquin::exportHtml(doc, pageList, fileName, flowMode, perPageFiles, progress); });
}

VELQUIN_API int VELQUIN_CALL PDF2HTMW(VqHandle doc, const char *pageList, const VqWChar *fileName, int flowMode, int perPageFiles,
                                      ProgressCallback progress)
{
    return velquin::exportGuard(velquin::kFailed,
                                [&] { return velquin::exportHtml(doc, pageList, fileName, flowMode, perPageFiles, progress); });
}

} // extern "C"
