// PDF2RTF and PDF2RTFW: the listed pages as one RTF document.
//
// Nothing reaches the file while pages are interpreted: the device fills the page model, then
// the writer writes it all. The device outlives the writing, because deleting it deletes the
// picture files that the writer embeds.
#include <PDFDoc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "engine/api/page_geometry.h"
#include "engine/api/page_list.h"
#include "engine/devices/rtf_output_dev.h"
#include "engine/settings/engine_settings.h"
#include "platform/crlf_stream.h"
#include "platform/file_system.h"
#include "platform/owned_file.h"
#include "platform/text_encoding.h"

namespace velquin {
namespace {

constexpr int kFailed = -1;
constexpr double kRtfDpi = 96;
constexpr int kWriteMode = 2;

enum class RtfFileMode {
    AppendText, // "a": old bytes stay, every line feed becomes CR LF
    ReplaceBinary, // "wb": exactly the writer's bytes
};

struct FreeRtfDocument {
    void operator()(RtfDocument *document) const { rtf_document_free(document); }
};
using OwnedRtfDocument = std::unique_ptr<RtfDocument, FreeRtfDocument>;

// currentRtfDocument names the model while the pages are interpreted, and nothing after,
// however the export ends.
class CurrentRtfDocument {
public:
    explicit CurrentRtfDocument(RtfDocument *document) { currentRtfDocument = document; }
    ~CurrentRtfDocument() { currentRtfDocument = nullptr; }
    CurrentRtfDocument(const CurrentRtfDocument &) = delete;
    CurrentRtfDocument &operator=(const CurrentRtfDocument &) = delete;
};

platform::OwnedFile openOutput(const std::string &path, RtfFileMode mode)
{
    if (mode == RtfFileMode::AppendText)
        return platform::OwnedFile(platform::open_text_mode_file(path.c_str(), "a"));
    return platform::OwnedFile(std::fopen(path.c_str(), "wb"));
}

int exportRtf(VqHandle handle, const char *pageList, const std::string &path, RtfFileMode mode, ProgressCallback progress)
{
    PDFDoc *doc = documentFromHandle(handle);
    if (!doc || path.empty() || isDocumentFile(doc, path))
        return kFailed;
    int result = kFailed;
    initGlobalParams();

    // Declared in this order, the owners let go of the file first, then the device, then the
    // global, then the model.
    const OwnedRtfDocument document(rtf_document_new());
    if (!document)
        return kFailed;
    const CurrentRtfDocument current(document.get());
    const int pageCount = doc->getNumPages();
    document->page_count = static_cast<int16_t>(pageCount);
    if (pageCount >= 1) {
        document->height = wholePoints(getPageMediaHeightRotated(doc, 1));
        document->width = wholePoints(getPageMediaWidthRotated(doc, 1));
    }
    document->first_page = nullptr;

    const auto device = std::make_unique<RtfOutputDev>();
    PageArray pages;
    const int count = parsePageList(pages, pageList);
    bool inputChanged = false;
    if (device->isOk()) {
        const PagesLeftOut leftOut = displayPageList(doc, device.get(), pages.data(), count, kRtfDpi, progress);
        inputChanged = leftOut.changed();
        result = leftOut.none() ? 0 : kFailed;
    }

    // Success means a document of every listed page was written: without a converted page
    // (none listed in the document, none that poppler could read, a stop before the first) or
    // when the input was written over while it was read, the file is not touched; the pages
    // converted are written when others could not be read, and a file that cannot be opened
    // or written whole is a failure too.
    platform::OwnedFile file = document->first_page && !inputChanged ? openOutput(path, mode) : nullptr;
    if (!file)
        result = kFailed;
    else if (rtf_document_write(document.get(), file.get(), kWriteMode, progress) != RTF_OK)
        result = kFailed;
    if (file && !platform::close_written_file(file.release()))
        result = kFailed;
    return result;
}

} // namespace
} // namespace velquin

extern "C" {

VELQUIN_API int VELQUIN_CALL PDF2RTF(VqHandle doc, const char *pageList, const char *fileName, ProgressCallback progress)
{
    return velquin::exportGuard(velquin::kFailed, [&] {
        return velquin::exportRtf(doc, pageList, fileName ? fileName : "", velquin::RtfFileMode::AppendText, progress);
    });
}

VELQUIN_API int VELQUIN_CALL PDF2RTFW(VqHandle doc, const char *pageList, const VqWChar *fileName, ProgressCallback progress)
{
    return velquin::exportGuard(velquin::kFailed, [&] {
        // File names are UTF-8 on this platform.
        const std::string path = fileName ? velquin::platform::utf16_to_utf8(fileName) : std::string();
        return velquin::exportRtf(doc, pageList, path, velquin::RtfFileMode::ReplaceBinary, progress);
    });
}

} // extern "C"
