// Which security handler opens an encrypted document. Poppler knows only its password handler
// and refuses "Adobe.PubSec"; this definition of PDFDoc::checkEncryption replaces poppler's
// exported one (see redirection.h). For the engine's own documents (EngineOpening)
// "Standard" goes on to poppler's own check, the public-key filter to the engine's handler,
// and any other filter is refused without a word; a host's documents get poppler's check.
// Poppler checks every document it opens here, once: the font cache learns of each opened
// document here too.
#include "engine/poppler_replacements/encryption_dispatch.h"

#include <PDFDoc.h>
#include <XRef.h>
#include <goo/GooString.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/poppler_replacements/font_file_cache.h"
#include "engine/poppler_replacements/redirection.h"
#include "platform/message_box.h"
#include "pubsec/encryption_copy.h"
#include "pubsec/security_handler.h"

namespace {

thread_local bool tEngineOpening = false;

// Poppler keeps up to 32 key bytes; the handlers served here derive at most 16 that count.
constexpr int kMaxInstalledKeyLength = 16;
// The public-key handler has no revision; its permission bits follow the layout of revision 3.
constexpr int kPermissionRevision = 3;

bool popplerCheckEncryption(PDFDoc *doc, const std::optional<GooString> &ownerPassword, const std::optional<GooString> &userPassword)
{
    using Original = bool (*)(PDFDoc *, const std::optional<GooString> &, const std::optional<GooString> &);
    const auto original = velquin::popplerOriginalAs<Original>(velquin::Replaced::CheckEncryption);
    return original && original(doc, ownerPassword, userPassword);
}

bool isPublicKeyDocument(PDFDoc *doc)
{
    XRef *xref = doc->getXRef();
    if (!xref || !xref->getTrailerDict() || !xref->getTrailerDict()->isDict())
        return false;
    const Object encrypt = xref->getTrailerDict()->dictLookup("Encrypt");
    return encrypt.isDict() && encrypt.dictLookup("Filter").isName("Adobe.PubSec");
}

} // namespace

bool velquin::reportUnreachablePublicKeyDispatch(PDFDoc *doc)
{
    if (!doc || replacementInEffect(Replaced::CheckEncryption) || !isPublicKeyDocument(doc))
        return false;
    platform::show_message_box(
        "This document is encrypted for certificate holders, which libvelquin cannot open in this process: libpoppler's "
        "own PDFDoc::checkEncryption is in effect; link the program with -lvelquin before -lpoppler, or load libvelquin before poppler.");
    return true;
}

velquin::EngineOpening::EngineOpening() : previous_(tEngineOpening)
{
    tEngineOpening = true;
}

velquin::EngineOpening::~EngineOpening()
{
    tEngineOpening = previous_;
}

bool PDFDoc::checkEncryption(const std::optional<GooString> &ownerPassword, const std::optional<GooString> &userPassword)
{
    const bool engines = tEngineOpening || velquin::keyForOpening();
    velquin::noteDocumentOpened(getXRef(), engines);
    if (!engines)
        return popplerCheckEncryption(this, ownerPassword, userPassword);
    // A copy of a document already open decrypts as the original does; nothing is checked twice.
    if (const velquin::DocumentKey *key = velquin::keyForOpening()) {
        if (key->encrypted)
            getXRef()->setEncryption(key->permissions, false, key->bytes.data(), key->length, 0, 0, key->algorithm);
        return true;
    }
    Object encrypt = getXRef()->getTrailerDict()->dictLookup("Encrypt");
    if (!encrypt.isDict())
        return true; // absent, or of a type that encrypts nothing

    const Object filter = encrypt.dictLookup("Filter");
    if (filter.isName("Standard"))
        return popplerCheckEncryption(this, ownerPassword, userPassword);
    if (!filter.isName("Adobe.PubSec"))
        return false;

    // The passwords play no part: the handler's constructor searched the certificate store.
    const std::unique_ptr<velquin::SecurityHandler> handler = velquin::SecurityHandler::make(this, &encrypt);
    if (!handler || !handler->isOk())
        return false;
    // A key length from the document can be anything; poppler indexes its key buffer with it.
    const int keyLength = std::clamp(handler->getFileKeyLength(), 0, kMaxInstalledKeyLength);
    const CryptAlgorithm algorithm = handler->getEncAlgorithm() == velquin::SecurityHandler::kAlgorithmAES ? cryptAES : cryptRC4;
    getXRef()->setEncryption(handler->getPermissionFlags(), handler->getOwnerPasswordOk(), handler->getFileKey(), keyLength,
                             handler->getEncVersion(), kPermissionRevision, algorithm);
    return true;
}
