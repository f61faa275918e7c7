/*
 * Decodes a CMS ContentInfo and, for enveloped data, opens it with a recipient's RSA private key
 * through NSS. decode copies the message into encoding_ and keeps DerElement views into that copy
 * (recipient identifiers, key algorithms, the content algorithm), so the copy must stay unchanged
 * while those views are used. recipientInfo lets the caller look up a certificate for each
 * recipient. decrypt unwraps that recipient's content key and decrypts the gathered ciphertext
 * into content_. Failures set an NSS error code where the code names one, and plaintext is wiped
 * on failure and on destruction.
 */
#include "platform/enveloped_message.h"

#include <keyhi.h>
#include <pk11pub.h>
#include <secasn1.h>
#include <secerr.h>
#include <secoid.h>

#include <cstring>
#include <memory>

namespace velquin::platform {

namespace {

using namespace asn1;

// 1.2.840.113549.1.7.3 (enveloped data) and 1.2.840.113549.1.1.1 (RSA encryption), encoded.
constexpr uint8_t kEnvelopedDataOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x03};
constexpr uint8_t kRsaEncryptionOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};

// True only for an OBJECT IDENTIFIER element whose content bytes equal the given encoding exactly.
template<size_t N>
bool isOid(const DerElement &element, const uint8_t (&oid)[N])
{
    return element.tag == kObjectId && element.contentLength == N && std::memcmp(element.content, oid, N) == 0;
}

// The algorithm OID of an AlgorithmIdentifier.
bool algorithmOid(const DerElement &algorithm, DerElement *oid)
{
    DerReader fields(algorithm);
    return algorithm.tag == kSequence && fields.nextIf(kObjectId, oid);
}

// NSS objects held for one call, released however it ends.
struct DestroyContext {
    // PR_TRUE also frees the context structure itself.
    void operator()(PK11Context *context) const { PK11_DestroyContext(context, PR_TRUE); }
};
struct FreeSymKey {
    void operator()(PK11SymKey *key) const { PK11_FreeSymKey(key); }
};
struct FreeItem {
    void operator()(SECItem *item) const { SECITEM_FreeItem(item, PR_TRUE); }
};
struct FreeArena {
    // PR_FALSE frees the arena without zeroing it first.
    void operator()(PLArenaPool *arena) const { PORT_FreeArena(arena, PR_FALSE); }
};

SECItem itemOf(const DerElement &element)
{
    // Spans the whole encoding, header included, because NSS decoders take a complete element. The
    // item borrows the bytes, and const is cast away only to fit SECItem.
    return SECItem{siBuffer, const_cast<unsigned char *>(element.encoding), unsigned(element.encodingLength)};
}

SECItem itemOf(std::vector<uint8_t> &bytes)
{
    return SECItem{siBuffer, bytes.data(), unsigned(bytes.size())};
}

// Decrypts with a symmetric key and the content-encryption algorithm's parameters (IV, RC2
// version); the padding is removed.
bool decryptContent(PK11SymKey *key, CK_MECHANISM_TYPE mechanism, SECItem *parameters, std::vector<uint8_t> &in, std::vector<uint8_t> *out)
{
    const std::unique_ptr<PK11Context, DestroyContext> owned(
        PK11_CreateContextBySymKey(PK11_GetPadMechanism(mechanism), CKA_DECRYPT, key, parameters));
    PK11Context *context = owned.get();
    if (!context)
        return false;
    // The output gets 64 bytes of slack beyond the ciphertext so the final block has room. The
    // padded mechanism strips padding, so the result ends up shorter than the input.
    out->assign(in.size() + 64, 0);
    int length = 0;
    unsigned finalLength = 0;
    const int room = int(out->size());
    // PK11_CipherOp handles the bulk, and PK11_DigestFinal finishes the context, writing what
    // remains after the first part.
    bool ok = PK11_CipherOp(context, out->data(), &length, room, in.data(), int(in.size())) == SECSuccess &&
        PK11_DigestFinal(context, out->data() + length, &finalLength, unsigned(room - length)) == SECSuccess;
    if (ok)
        out->resize(size_t(length) + finalLength);
    return ok;
}

void wipe(std::vector<uint8_t> &bytes)
{
    // Unlike a plain memset before clear, explicit_bzero is not removed by the optimiser.
    if (!bytes.empty())
        explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

} // namespace

EnvelopedMessage::~EnvelopedMessage()
{
    wipe(content_);
}

bool EnvelopedMessage::decode(const uint8_t *data, size_t length)
{
    // Copied so that the views kept below stay valid after the caller's buffer goes.
    encoding_.assign(data, data + length);
    enveloped_ = false;
    recipients_.clear();

    // ContentInfo ::= SEQUENCE { contentType OID, content [0] EXPLICIT ANY OPTIONAL }
    DerReader top(encoding_.data(), encoding_.size());
    DerElement contentInfo, contentType, content;
    if (!top.nextIf(kSequence, &contentInfo)) {
        PORT_SetError(SEC_ERROR_BAD_DER);
        return false;
    }
    DerReader fields(contentInfo);
    if (!fields.nextIf(kObjectId, &contentType)) {
        PORT_SetError(SEC_ERROR_BAD_DER);
        return false;
    }
    // Any other content type decodes successfully but leaves enveloped_ false, so decrypt refuses
    // it.
    if (!isOid(contentType, kEnvelopedDataOid))
        return true; // a message of another type: nothing to open
    DerElement envelopedData;
    // The content is the [0] EXPLICIT wrapper (A0) holding the EnvelopedData SEQUENCE.
    if (!fields.nextIf(kContextSpecific | kConstructed | 0, &content) || !DerReader(content).nextIf(kSequence, &envelopedData) ||
        !decodeEnvelopedData(envelopedData)) {
        PORT_SetError(SEC_ERROR_BAD_DER);
        // A half-filled recipient list is dropped, so recipientInfo reports none.
        recipients_.clear();
        return false;
    }
    enveloped_ = true;
    return true;
}

// EnvelopedData ::= SEQUENCE { version, originatorInfo [0] IMPLICIT OPTIONAL,
//   recipientInfos SET OF RecipientInfo, encryptedContentInfo, unprotectedAttrs [1] OPTIONAL }
// EncryptedContentInfo ::= SEQUENCE { contentType, contentEncryptionAlgorithm,
//   encryptedContent [0] IMPLICIT OCTET STRING OPTIONAL }
bool EnvelopedMessage::decodeEnvelopedData(const DerElement &envelopedData)
{
    DerReader fields(envelopedData);
    DerElement version, originator, recipientSet, encryptedContentInfo;
    if (!fields.nextIf(kInteger, &version))
        return false;
    // originatorInfo is optional and skipped when present; version is read but not checked.
    fields.nextIf(kContextSpecific | kConstructed | 0, &originator);
    if (!fields.nextIf(kSet, &recipientSet) || !fields.nextIf(kSequence, &encryptedContentInfo))
        return false;

    DerReader recipients(recipientSet);
    DerElement recipient;
    while (!recipients.atEnd()) {
        // Recipients are kept in SET order, so an index used with recipientInfo names the same
        // recipient in decrypt.
        if (!recipients.next(&recipient) || !decodeRecipient(recipient))
            return false;
    }

    DerReader info(encryptedContentInfo);
    DerElement type, encrypted;
    if (!info.nextIf(kObjectId, &type) || !info.nextIf(kSequence, &contentAlgorithm_))
        return false;
    // The encrypted content may be primitive (80) or a constructed BER string (A0) of pieces; both
    // are gathered into one buffer.
    if (info.nextIf(kContextSpecific | 0, &encrypted) || info.nextIf(kContextSpecific | kConstructed | 0, &encrypted))
        return gatherString(encrypted, &encryptedContent_);
    encryptedContent_.clear(); // detached content: there is nothing to open
    return true;
}

// KeyTransRecipientInfo ::= SEQUENCE { version, rid, keyEncryptionAlgorithm, encryptedKey }.
// The other kinds (key agreement [1], key encryption key [2], password [3], other [4]) count
// as recipients that no certificate opens.
bool EnvelopedMessage::decodeRecipient(const DerElement &element)
{
    Recipient recipient;
    // Only key transport is a plain SEQUENCE. Other kinds are tagged and still get an entry, with
    // keyTransport false, so that indices stay aligned.
    if (element.tag == kSequence) {
        DerReader fields(element);
        DerElement version, encryptedKey;
        if (!fields.nextIf(kInteger, &version) || !fields.next(&recipient.identifier) ||
            !fields.nextIf(kSequence, &recipient.keyAlgorithm) || !fields.next(&encryptedKey) ||
            (encryptedKey.tag & 0x1F) != kOctetString || !gatherString(encryptedKey, &recipient.encryptedKey))
            return false;
        recipient.keyTransport = true;
    }
    recipients_.push_back(std::move(recipient));
    return true;
}

bool EnvelopedMessage::recipientInfo(size_t index, RecipientId *id) const
{
    if (index >= recipients_.size())
        return false;
    const Recipient &recipient = recipients_[index];
    // Only an issuerAndSerialNumber (a SEQUENCE) is passed on; a [0] subject key identifier gives
    // an empty id.
    if (recipient.keyTransport && recipient.identifier.tag == kSequence)
        id->issuerAndSerialNumber.assign(recipient.identifier.encoding,
                                         recipient.identifier.encoding + recipient.identifier.encodingLength);
    else
        id->issuerAndSerialNumber.clear();
    return true;
}

bool EnvelopedMessage::decrypt(const PrivateKey &key, size_t index)
{
    if (!key || !enveloped_ || index >= recipients_.size() || encryptedContent_.empty())
        return false;
    Recipient &recipient = recipients_[index];
    DerElement keyOid;
    // Only RSA key transport can be opened with a private key here.
    if (!recipient.keyTransport || !algorithmOid(recipient.keyAlgorithm, &keyOid) || !isOid(keyOid, kRsaEncryptionOid)) {
        PORT_SetError(SEC_ERROR_INVALID_ALGORITHM);
        return false;
    }

    // Holds the decoded AlgorithmIdentifier, whose fields point into it, until the call ends.
    const std::unique_ptr<PLArenaPool, FreeArena> arena(PORT_NewArena(1024));
    if (!arena)
        return false;
    SECAlgorithmID algorithm{};
    SECItem algorithmItem = itemOf(contentAlgorithm_);
    SECItem wrappedKey = itemOf(recipient.encryptedKey);
    std::unique_ptr<SECItem, FreeItem> parameters;
    std::unique_ptr<PK11SymKey, FreeSymKey> contentKey;
    bool ok = false;
    if (SEC_ASN1DecodeItem(arena.get(), &algorithm, SECOID_AlgorithmIDTemplate, &algorithmItem) == SECSuccess) {
        // The NSS algorithm tag decides the mechanism used for both unwrapping and decrypting.
        const CK_MECHANISM_TYPE mechanism = PK11_AlgtagToMechanism(SECOID_GetAlgorithmTag(&algorithm));
        if (mechanism == CKM_INVALID_MECHANISM) {
            PORT_SetError(SEC_ERROR_INVALID_ALGORITHM);
        } else {
            // Parameters carry the IV (and the RC2 version) from the algorithm identifier; without
            // them nothing is unwrapped.
            parameters.reset(PK11_ParamFromAlgid(&algorithm));
            if (parameters)
                contentKey.reset(PK11_PubUnwrapSymKey(key.native(), &wrappedKey, mechanism, CKA_DECRYPT, 0));
            if (contentKey)
                ok = decryptContent(contentKey.get(), mechanism, parameters.get(), encryptedContent_, &content_);
        }
    }
    // Any failure leaves content_ empty and zeroed, never a partial plaintext.
    if (!ok)
        wipe(content_);
    return ok;
}

} // namespace velquin::platform
