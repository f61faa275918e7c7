// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for byte buffers.
#ifndef VELQUIN_PUBSEC_BASE64_H
#define VELQUIN_PUBSEC_BASE64_H

#include <cstdint>

#include "pubsec/byte_buffer.h"

namespace velquin {

// Writes 4 * ceil(n / 3) characters (0 for n <= 0), no terminating zero; returns the count.
int base64Encode(char *out, const unsigned char *data, int n);

// Decodes `count` characters: leading blanks and tabs are skipped, trailing blanks, tabs,
// carriage returns, line feeds and "-" dropped (while more than 3 characters remain). Returns
// the number of bytes written (3 per group of 4 characters, less the padding), or -1 for a
// length that is not a multiple of 4 or a character outside the alphabet ("=" decodes as zero
// bits anywhere). A byte of 128 or more reads as its low seven bits. Bytes written before a
// failure stay.
int base64Decode(unsigned char *out, const char *text, int count);

// With buffer->data null: buffer->size = room for the text and its zero, result 0.
// Otherwise encodes into buffer->data (whose room is the caller's concern), sets size to the
// number of characters and writes a zero after them. 1 for n == 0 or a null data or buffer.
int base64EncodeBuffer(const unsigned char *data, uint32_t n, ByteBuffer *buffer);

// With buffer->data null: buffer->size = len / 4 * 3 + 5, result 0. Otherwise decodes the text
// (carriage returns and line feeds ignored, any other character outside the alphabet and "="
// refused) into buffer->data, sets size to the byte count and writes a zero after the bytes.
// 1 for a null text or buffer, len below 4, a refused character or a failed decode.
int base64DecodeBuffer(const char *text, uint32_t len, ByteBuffer *buffer);

} // namespace velquin

#endif
