// PDF2TXT and PDF2TXTW: the listed pages' text in one UTF-16LE file.
#include <PDFDoc.h>

#include <cstdio>
#include <string>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "engine/api/page_list.h"
#include "engine/devices/text_output_dev.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

using namespace velquin;

namespace {

constexpr int kFailed = -1;
constexpr double kTextDpi = 72;

// Creates or truncates the file with the byte-order mark FF FE, unless it exists and the text
// is to be appended. A file that cannot be created is left to the device, which then fails too;
// false when the mark could not be written.
bool prepareFile(const std::string &path, bool append)
{
    if (append && platform::path_exists(path))
        return true;
    std::FILE *file = std::fopen(path.c_str(), "w+b");
    if (!file)
        return true;
    std::fprintf(file, "%c%c", 255, 254);
    return platform::close_written_file(file);
}

template<typename Name>
int exportText(VqHandle handle, const char *pageList, const std::string &utf8Path, const Name *deviceName, int append, ProgressCallback progress)
{
    PDFDoc *doc = documentFromHandle(handle);
    if (!doc || !deviceName || isDocumentFile(doc, utf8Path))
        return kFailed;
    if (!prepareFile(utf8Path, append != 0))
        return kFailed;
    TextOutputDev device(deviceName, false, false, false);
    PageArray pages;
    const int count = parsePageList(pages, pageList);
    if (!device.isOk())
        return kFailed;
    displayPageList(doc, &device, pages.data(), count, kTextDpi, progress);
    return device.close() ? 0 : kFailed;
}

} // namespace

extern "C" {

VELQUIN_API int VELQUIN_CALL PDF2TXT(VqHandle doc, const char *pageList, const char *fileName, int append, ProgressCallback progress)
{
    return exportGuard(kFailed, [&] {
        return exportText(doc, pageList, fileName ? fileName : "", fileName, append, progress);
    });
}

VELQUIN_API int VELQUIN_CALL PDF2TXTW(VqHandle doc, const char *pageList, const VqWChar *fileName, int append, ProgressCallback progress)
{
    return exportGuard(kFailed, [&] {
        // File names are UTF-8 on this platform (_waccess, _wfopen).
        const std::string path = fileName ? platform::utf16_to_utf8(fileName) : std::string();
        return exportText(doc, pageList, path, fileName, append, progress);
    });
}

} // extern "C"
