// Opening one recipient string of a public-key document with a certificate of the user's store.
#ifndef VELQUIN_PUBSEC_RECIPIENT_ENVELOPE_H
#define VELQUIN_PUBSEC_RECIPIENT_ENVELOPE_H

#include <cstdint>

#include "platform/certificate_store.h"
#include "pubsec/byte_buffer.h"

namespace velquin {

// `data` holds a CMS enveloped-data message. Returns 1 when a certificate and private key of
// the store opened it and its content, shorter than the buffer's capacity, was copied into the
// buffer (size = content length, a zero byte after it); 0 otherwise.
int decryptRecipientEnvelope(const unsigned char *data, uint32_t length, ByteBuffer *buffer);

// The same with a store the caller holds open, so that a document of many recipients opens the
// store once and not once per recipient string.
int decryptRecipientEnvelope(const platform::CertificateStore &store, const unsigned char *data, uint32_t length, ByteBuffer *buffer);

} // namespace velquin

#endif
