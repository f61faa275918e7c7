// PDF2HTM and PDF2HTMW: the listed pages as HTML, flowing (one file per page) or positioned
// (one file, or one per page), with the pages' images in the Images folder beside the files.
#include <PDFDoc.h>

#include <memory>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "engine/api/page_list.h"
#include "engine/devices/html_flow_output_dev.h"
#include "engine/devices/html_pos_output_dev.h"
#include "engine/settings/engine_settings.h"

using namespace velquin;

namespace {

constexpr int kFailed = -1;
constexpr double kHtmlDpi = 96;

template<typename Char>
bool emptyPath(const Char *path)
{
    return !path || path[0] == 0;
}

template<typename Char>
int exportHtml(VqHandle handle, const char *pageList, const Char *path, int flowMode, int perPageFiles,
               ProgressCallback progress)
{
    PDFDoc *doc = documentFromHandle(handle);
    if (!doc || emptyPath(path))
        return kFailed;
    initGlobalParams();
    std::unique_ptr<velquin::OutputDev> device;
    if (flowMode)
        device = std::make_unique<HtmlFlowOutputDev>(path);
    else
        device = std::make_unique<HtmlPosOutputDev>(path, perPageFiles);
    PageArray pages;
    const int count = parsePageList(pages, pageList);
    if (!device->isOk())
        return kFailed;
    displayPageList(doc, device.get(), pages.data(), count, kHtmlDpi, progress);
    return device->isOk() ? 0 : kFailed; // a page file could not be opened
}

} // namespace

extern "C" {

VELQUIN_API int VELQUIN_CALL PDF2HTM(VqHandle doc, const char *pageList, const char *fileName, int flowMode,
                                     int perPageFiles, ProgressCallback progress)
{
    return exportGuard(kFailed, [&] { return exportHtml(doc, pageList, fileName, flowMode, perPageFiles, progress); });
}

VELQUIN_API int VELQUIN_CALL PDF2HTMW(VqHandle doc, const char *pageList, const VqWChar *fileName, int flowMode,
                                      int perPageFiles, ProgressCallback progress)
{
    return exportGuard(kFailed, [&] { return exportHtml(doc, pageList, fileName, flowMode, perPageFiles, progress); });
}

} // extern "C"
