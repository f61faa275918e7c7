/*
 * Opens one CMS enveloped-data recipient string. The message is decoded, each recipient is matched
 * against a certificate of the store that holds a private key, and the content of the first
 * successful decryption is copied into the caller's buffer with a zero byte after it. The form
 * without a store opens a store of its own for that single call.
 */
#include "pubsec/recipient_envelope.h"

#include <cstring>

#include "platform/certificate_store.h"
#include "platform/enveloped_message.h"

namespace velquin {

int decryptRecipientEnvelope(const unsigned char *data, uint32_t length, ByteBuffer *buffer)
{
    const platform::CertificateStore store;
    return decryptRecipientEnvelope(store, data, length, buffer);
}

int decryptRecipientEnvelope(const platform::CertificateStore &store, const unsigned char *data, uint32_t length, ByteBuffer *buffer)
{
    platform::EnvelopedMessage message;
    if (!data || !buffer || !message.decode(data, length) || !message.isEnveloped())
        return 0;
    if (!store.is_open())
        return 0;
    const size_t recipients = message.recipientCount();

    bool opened = false;
    for (size_t i = 0; i < recipients && !opened; ++i) {
        platform::RecipientId id;
        // A recipient whose info cannot be read ends the whole search with 0, and the later
        // recipients are not tried.
        if (!message.recipientInfo(i, &id))
            return 0;
        // Released after each attempt, before the store closes.
        platform::Certificate certificate = store.find_certificate(id);
        if (!certificate)
            continue;
        platform::PrivateKey key = certificate.private_key();
        if (!key)
            continue;
        opened = message.decrypt(key, i);
    }
    if (!opened)
        return 0;

    // The content needs room for a terminating zero byte.
    const auto &content = message.content();
    // Example: a 1024-byte buffer takes content of at most 1023 bytes, so the zero written at
    // data[size] stays inside. On any 0 return the buffer's bytes and size are left as they were.
    if (content.size() >= buffer->size)
        return 0;
    std::memcpy(buffer->data, content.data(), content.size());
    buffer->data[content.size()] = 0;
    buffer->size = static_cast<uint32_t>(content.size());
    return 1;
}

} // namespace velquin
