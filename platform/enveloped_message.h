// A CMS (PKCS #7) message taken apart for decryption, in place of CryptMsgOpenToDecode,
// CryptMsgUpdate, CryptMsgGetParam and CryptMsgControl: the content type, the recipients of
// enveloped data, the opening of the content with one recipient's private key.
#ifndef VELQUIN_PLATFORM_ENVELOPED_MESSAGE_H
#define VELQUIN_PLATFORM_ENVELOPED_MESSAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/certificate_store.h"
#include "platform/der_reader.h"

namespace velquin::platform {

class EnvelopedMessage {
public:
    EnvelopedMessage() = default;
    ~EnvelopedMessage(); // wipes the decrypted content
    EnvelopedMessage(const EnvelopedMessage &) = delete;
    EnvelopedMessage &operator=(const EnvelopedMessage &) = delete;

    // Takes in one complete message (BER or DER). False when it is not a CMS content-info, or
    // claims to be enveloped data and is not well formed.
    bool decode(const uint8_t *data, size_t length);

    // Whether the content is enveloped data (CMSG_TYPE_PARAM is CMSG_ENVELOPED).
    bool isEnveloped() const { return enveloped_; }
    // Number of recipients (CMSG_RECIPIENT_COUNT_PARAM).
    size_t recipientCount() const { return recipients_.size(); }
    // How recipient `index` names its certificate (CMSG_RECIPIENT_INFO_PARAM); false when the
    // index is out of range.
    bool recipientInfo(size_t index, RecipientId *id) const;

    // Opens the content with recipient `index`'s private key (CMSG_CTRL_DECRYPT): RSA key
    // transport, content encrypted with any CBC cipher NSS knows (AES, 3DES, RC2, ...).
    bool decrypt(const PrivateKey &key, size_t index);
    // The decrypted content (CMSG_CONTENT_PARAM); empty until decrypt succeeded.
    const std::vector<uint8_t> &content() const { return content_; }

private:
    struct Recipient {
        bool keyTransport = false;
        DerElement identifier; // IssuerAndSerialNumber or [0] key identifier
        DerElement keyAlgorithm;
        std::vector<uint8_t> encryptedKey;
    };

    bool decodeEnvelopedData(const DerElement &envelopedData);
    bool decodeRecipient(const DerElement &element);

    std::vector<uint8_t> encoding_; // the message; the elements below point into it
    bool enveloped_ = false;
    std::vector<Recipient> recipients_;
    DerElement contentAlgorithm_;
    std::vector<uint8_t> encryptedContent_;
    std::vector<uint8_t> content_;
};

} // namespace velquin::platform

#endif
