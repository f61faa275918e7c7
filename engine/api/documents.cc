// Open, close, page count and page sizes.
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "engine/api/page_geometry.h"
#include "engine/settings/engine_settings.h"
#include "platform/file_identity.h"
#include "platform/text_encoding.h"
#include "pubsec/encryption_dispatch.h"

using namespace velquin;

bool velquin::isDocumentFile(PDFDoc *doc, const std::string &path)
{
    const GooString *name = doc->getFileName();
    return name && platform::same_file(name->toStr(), path);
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
    auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(fileName), owner, emptyUser);
    if (doc->isOk())
        return handleFromDocument(doc.release());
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
    return static_cast<int>(std::trunc(side(doc, page)));
}

} // namespace

extern "C" {

VELQUIN_API VqHandle VELQUIN_CALL OpenPDF(const char *fileName, const char *password)
{
    return exportGuard(kOpenFailed, [&] {
        if (!fileName || !fileName[0])
            return kOpenFailed;
        return openDocument(fileName, password);
    });
}

VELQUIN_API VqHandle VELQUIN_CALL OpenPDFW(const VqWChar *fileName, const char *password)
{
    return exportGuard(kOpenFailed, [&] {
        if (!fileName || !fileName[0])
            return kOpenFailed;
        // File names are UTF-8 on this platform, so the wide name converts without loss.
        return openDocument(platform::utf16_to_utf8(fileName), password);
    });
}

VELQUIN_API int VELQUIN_CALL ClosePDF(VqHandle handle)
{
    return exportGuard(-1, [&] {
        PDFDoc *doc = documentFromHandle(handle);
        if (!doc)
            return -1;
        forgetDocument(doc);
        delete doc;
        return 0;
    });
}

VELQUIN_API int VELQUIN_CALL GetPageCount(VqHandle handle)
{
    return exportGuard(-1, [&] {
        PDFDoc *doc = documentFromHandle(handle);
        return doc ? doc->getNumPages() : -1;
    });
}

VELQUIN_API int VELQUIN_CALL GetPageWidth(VqHandle handle, int page)
{
    return exportGuard(-1, [&] { return pageSide(handle, page, getPageMediaWidthRotated); });
}

VELQUIN_API int VELQUIN_CALL GetPageHeight(VqHandle handle, int page)
{
    return exportGuard(-1, [&] { return pageSide(handle, page, getPageMediaHeightRotated); });
}

} // extern "C"
