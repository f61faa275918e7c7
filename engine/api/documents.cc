// Open, close, page count and page sizes.
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/api/document_handle.h"
#include "engine/api/document_source.h"
#include "engine/api/export_guard.h"
#include "engine/api/page_geometry.h"
#include "engine/settings/engine_settings.h"
#include "platform/file_identity.h"
#include "platform/text_encoding.h"
#include "engine/poppler_replacements/encryption_dispatch.h"

namespace velquin {

platform::FileIdentity documentFile(PDFDoc *doc)
{
    const GooString *name = doc->getFileName();
    return platform::FileIdentity(name ? name->toStr() : std::string());
}

bool isDocumentFile(PDFDoc *doc, const std::string &path)
{
    return documentFile(doc).named_by(path);
}

namespace {

// The handles of every document the open calls made and ClosePDF has not deleted, with what
// page workers need of each: a handle is looked up here before it is used, so a stale or
// made-up value never reaches poppler.
struct OpenDocuments {
    std::mutex mutex;
    std::unordered_map<VqHandle, std::shared_ptr<DocumentSource>> handles;
};

OpenDocuments &openDocuments()
{
    static OpenDocuments open;
    return open;
}

} // namespace

PDFDoc *documentFromHandle(VqHandle handle)
{
    OpenDocuments &open = openDocuments();
    const std::lock_guard lock(open.mutex);
    return open.handles.count(handle) ? reinterpret_cast<PDFDoc *>(handle) : nullptr;
}

VqHandle handleFromDocument(PDFDoc *doc, std::shared_ptr<DocumentSource> source)
{
    const VqHandle handle = reinterpret_cast<VqHandle>(doc);
    OpenDocuments &open = openDocuments();
    const std::lock_guard lock(open.mutex);
    open.handles[handle] = std::move(source);
    return handle;
}

std::shared_ptr<DocumentSource> documentSource(PDFDoc *doc)
{
    OpenDocuments &open = openDocuments();
    const std::lock_guard lock(open.mutex);
    const auto it = open.handles.find(reinterpret_cast<VqHandle>(doc));
    return it == open.handles.end() ? nullptr : it->second;
}

PDFDoc *releaseHandle(VqHandle handle)
{
    std::shared_ptr<DocumentSource> source; // its kept copies go outside the lock
    OpenDocuments &open = openDocuments();
    const std::lock_guard lock(open.mutex);
    const auto it = open.handles.find(handle);
    if (it == open.handles.end())
        return nullptr;
    source = std::move(it->second);
    open.handles.erase(it);
    return reinterpret_cast<PDFDoc *>(handle);
}

namespace {

constexpr VqHandle kOpenFailed = -1;
constexpr VqHandle kStillEncrypted = -2;
constexpr int kErrEncrypted = 4; // poppler's errEncrypted

// The password goes to poppler as the owner password only, never as a user password.
VqHandle openDocument(std::string fileName, const char *password)
{
    initGlobalParams();
    std::optional<GooString> owner;
    if (password)
        owner.emplace(password);
    // The user password is the empty one, which is what "no user password" means to the
    // standard handler: poppler skips that check for AES-256 files when none is given.
    const std::optional<GooString> emptyUser(std::in_place, "");
    auto source = std::make_shared<DocumentSource>(fileName);
    std::unique_ptr<PDFDoc> doc;
    {
        const EngineOpening own;
        doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(fileName), owner, emptyUser, nullptr, noteRepair(source->repaired()));
    }
    source->confirm(fileName);
    if (doc->isOk()) {
        const VqHandle handle = handleFromDocument(doc.get(), std::move(source));
        doc.release();
        return handle;
    }
    if (doc->getErrorCode() != kErrEncrypted)
        return kOpenFailed;
    reportUnreachablePublicKeyDispatch(doc.get());
    return kStillEncrypted;
}

int pageSide(VqHandle handle, int page, double (*side)(PDFDoc *, int))
{
    PDFDoc *doc = documentFromHandle(handle);
    if (!doc || page < 1 || page > doc->getNumPages())
        return -1;
    return wholePoints(side(doc, page));
}

} // namespace

} // namespace velquin

extern "C" {

VELQUIN_API VqHandle VELQUIN_CALL OpenPDF(const char *fileName, const char *password)
{
    return velquin::exportGuard(velquin::kOpenFailed, [&] {
        if (!fileName || !fileName[0])
            return velquin::kOpenFailed;
        return velquin::openDocument(fileName, password);
    });
}

VELQUIN_API VqHandle VELQUIN_CALL OpenPDFW(const VqWChar *fileName, const char *password)
{
    return velquin::exportGuard(velquin::kOpenFailed, [&] {
        if (!fileName || !fileName[0])
            return velquin::kOpenFailed;
        // File names are UTF-8 on this platform, so the wide name converts without loss.
        return velquin::openDocument(velquin::platform::utf16_to_utf8(fileName), password);
    });
}

VELQUIN_API int VELQUIN_CALL ClosePDF(VqHandle handle)
{
    return velquin::exportGuard(-1, [&] {
        PDFDoc *doc = velquin::releaseHandle(handle);
        if (!doc)
            return -1;
        velquin::forgetDocument(doc);
        delete doc;
        return 0;
    });
}

VELQUIN_API int VELQUIN_CALL GetPageCount(VqHandle handle)
{
    return velquin::exportGuard(-1, [&] {
        PDFDoc *doc = velquin::documentFromHandle(handle);
        return doc ? doc->getNumPages() : -1;
    });
}

VELQUIN_API int VELQUIN_CALL GetPageWidth(VqHandle handle, int page)
{
    return velquin::exportGuard(-1, [&] { return velquin::pageSide(handle, page, velquin::getPageMediaWidthRotated); });
}

VELQUIN_API int VELQUIN_CALL GetPageHeight(VqHandle handle, int page)
{
    return velquin::exportGuard(-1, [&] { return velquin::pageSide(handle, page, velquin::getPageMediaHeightRotated); });
}

} // extern "C"
