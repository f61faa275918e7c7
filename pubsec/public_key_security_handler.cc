#include "pubsec/public_key_security_handler.h"

#include <Object.h>
#include <goo/GooString.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/certificate_store.h"
#include "platform/message_box.h"
#include "pubsec/byte_buffer.h"
#include "pubsec/recipient_envelope.h"

namespace velquin {

namespace {

constexpr uint32_t kEnvelopeBufferSize = 1024;
constexpr uint32_t kSeedSize = 20;

// A zero-filled buffer for one opened envelope, wiped when it goes.
class EnvelopeBuffer {
public:
    EnvelopeBuffer() : bytes_(kEnvelopeBufferSize, 0) { }
    ~EnvelopeBuffer() { explicit_bzero(bytes_.data(), bytes_.size()); }
    ByteBuffer *record()
    {
        record_ = {bytes_.data(), kEnvelopeBufferSize};
        return &record_;
    }
    const unsigned char *data() const { return bytes_.data(); }

private:
    std::vector<unsigned char> bytes_;
    ByteBuffer record_{};
};

void updateWithString(Sha1Hash &hash, const GooString *string)
{
    hash.update(reinterpret_cast<const unsigned char *>(string->c_str()), static_cast<uint32_t>(string->getLength()));
}

// "EncryptMetadata" false in the crypt filter (where the PDF standard puts it) or at the top of
// the Encrypt dictionary (where some writers put it).
bool metadataLeftInClear(Object *encryptDict, const Object &cryptFilter)
{
    const Object top = encryptDict->dictLookup("EncryptMetadata");
    if (top.isBool() && !top.getBool())
        return true;
    if (!cryptFilter.isDict())
        return false;
    const Object inFilter = cryptFilter.dictLookup("EncryptMetadata");
    return inFilter.isBool() && !inFilter.getBool();
}

} // namespace

PublicKeySecurityHandler::PublicKeySecurityHandler(PDFDoc *docA, Object *encryptDictA) : SecurityHandler(docA)
{
    int keyBits = 0;
    const Object version = encryptDictA->dictLookup("V");
    encVersion = version.isInt() ? version.getInt() : 0;

    Object recipients;
    Object cryptFilter;
    if (encVersion == 2) {
        const Object length = encryptDictA->dictLookup("Length");
        keyBits = length.isInt() ? length.getInt() : 40;
        recipients = encryptDictA->dictLookup("Recipients");
    } else if (encVersion == 4) {
        const Object filters = encryptDictA->dictLookup("CF");
        if (filters.isDict())
            cryptFilter = filters.dictLookup("DefaultCryptFilter");
        if (cryptFilter.isDict()) {
            const Object method = cryptFilter.dictLookup("CFM");
            if (method.isName("V2")) {
                keyBits = 128;
            } else if (method.isName("AESV2")) {
                keyBits = 128;
                encAlgorithm = kAlgorithmAES;
            }
            recipients = cryptFilter.dictLookup("Recipients");
        }
    } else if (encVersion == 1) {
        keyBits = 40;
        recipients = encryptDictA->dictLookup("Recipients");
    }
    // Any other version (0 or missing, 3, 5 with its 256-bit key, ...) derives its key some other
    // way: no recipient is tried, so the document stays encrypted instead of being opened with a
    // 40-bit key that cannot be right.

    // Elements that are not strings take part in neither the search nor the digest.
    std::vector<Object> strings;
    if (recipients.isArray()) {
        for (int i = 0; i < recipients.arrayGetLength(); ++i) {
            Object element = recipients.arrayGet(i);
            if (element.isString())
                strings.push_back(std::move(element));
        }
    }

    // One store for the whole search: opening it costs far more than trying an envelope.
    std::optional<platform::CertificateStore> store;
    if (!strings.empty())
        store.emplace();
    for (const Object &string : strings) {
        EnvelopeBuffer buffer;
        const GooString *bytes = string.getString();
        if (!decryptRecipientEnvelope(*store, reinterpret_cast<const unsigned char *>(bytes->c_str()),
                                      static_cast<uint32_t>(bytes->getLength()), buffer.record()))
            continue;

        Sha1Hash hash;
        hash.update(buffer.data(), kSeedSize); // a shorter content is followed by the zero fill
        for (const Object &recipient : strings)
            updateWithString(hash, recipient.getString());
        // The PDF standard's key for documents whose metadata stays in the clear.
        if (metadataLeftInClear(encryptDictA, cryptFilter)) {
            static const unsigned char kMetadataInClear[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            hash.update(kMetadataInClear, sizeof kMetadataInClear);
        }
        hash.finish();
        hash.copyDigest(fileKey);
        fileKeyLength = keyBits / 8;
        ownerPasswordOk = true;
        ok = true;
        return;
    }

    char text[64];
    std::snprintf(text, sizeof text, "错误代码:\t%d", platform::last_error());
    platform::show_message_box(text);
}

PublicKeySecurityHandler::~PublicKeySecurityHandler()
{
    explicit_bzero(fileKey, sizeof fileKey);
}

} // namespace velquin
