/*
 * Encodes and decodes standard Base64. base64Encode and base64Decode work on raw arrays, and the
 * Buffer variants wrap them in the ByteBuffer protocol: a null data pointer asks for a size, and a
 * later call fills the buffer and appends a zero byte.
 */
#include "pubsec/base64.h"

#include <array>
#include <vector>

namespace velquin {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr signed char kPadding = 64;
constexpr signed char kInvalid = -1;

// Character classes by the low seven bits: 0-63 the value of an alphabet character, kPadding
// for "=", kInvalid for everything else.
constexpr std::array<signed char, 128> makeDecodeTable()
{
    // Every entry starts invalid, so only the 64 alphabet characters and "=" get a class of their
    // own.
    std::array<signed char, 128> table{};
    for (auto &entry : table)
        entry = kInvalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    table['='] = kPadding;
    return table;
}

constexpr std::array<signed char, 128> kDecodeTable = makeDecodeTable();

bool isTrailingJunk(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-';
}

bool isBufferCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

} // namespace

int base64Encode(char *out, const unsigned char *data, int n)
{
    int written = 0;
    for (; n > 0; n -= 3, data += 3) {
        // Missing bytes of a short last group read as zero bits. For example, the single byte 0x4D
        // ("M") encodes as "TQ==".
        const uint32_t v = (uint32_t(data[0]) << 16) | (n > 1 ? uint32_t(data[1]) << 8 : 0) | (n > 2 ? uint32_t(data[2]) : 0);
        out[written++] = kAlphabet[(v >> 18) & 63];
        out[written++] = kAlphabet[(v >> 12) & 63];
        out[written++] = n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[written++] = n > 2 ? kAlphabet[v & 63] : '=';
    }
    return written;
}

int base64Decode(unsigned char *out, const char *text, int count)
{
    while (count > 0 && (*text == ' ' || *text == '\t')) {
        ++text;
        --count;
    }
    // Trimming stops once three characters remain, so a text such as "QQ=\n" ends at three
    // characters and fails the length test.
    while (count > 3 && isTrailingJunk(text[count - 1]))
        --count;
    if (count <= 0)
        return 0;
    if (count % 4 != 0)
        return -1;
    // Only the last two characters are checked for padding. For example, 8 characters ending "Q=="
    // give 3 * 2 - 2 = 4 bytes.
    const int padding = text[count - 1] == '=' ? (text[count - 2] == '=' ? 2 : 1) : 0;
    const int result = 3 * (count / 4) - padding;

    int written = 0;
    for (int i = 0; i < count; i += 4) {
        uint32_t v = 0;
        for (int j = 0; j < 4; ++j) {
            const signed char cls = kDecodeTable[static_cast<unsigned char>(text[i + j]) & 0x7F];
            if (cls == kInvalid)
                return -1;
            v = (v << 6) | (cls == kPadding ? 0u : uint32_t(cls));
        }
        // The padding of the last group is not written: the result is all the caller gets.
        for (int shift = 16; shift >= 0 && written < result; shift -= 8)
            out[written++] = static_cast<unsigned char>(v >> shift);
    }
    return result;
}

int base64EncodeBuffer(const unsigned char *data, uint32_t n, ByteBuffer *buffer)
{
    if (n == 0 || !data || !buffer)
        return 1;
    if (!buffer->data) {
        // A size request only: for example, n = 3 gives (12 + 24) / 3 = 12.
        buffer->size = (4 * n + 24) / 3;
        return 0;
    }
    const int written = base64Encode(reinterpret_cast<char *>(buffer->data), data, static_cast<int>(n));
    buffer->size = static_cast<uint32_t>(written);
    buffer->data[written] = 0;
    return 0;
}

int base64DecodeBuffer(const char *text, uint32_t len, ByteBuffer *buffer)
{
    if (!text || len < 4 || !buffer)
        return 1;
    if (!buffer->data) {
        // For example, len 8 gives 8 / 4 * 3 + 5 = 11.
        buffer->size = len / 4 * 3 + 5;
        return 0;
    }
    std::vector<char> kept;
    kept.reserve(len);
    // Line breaks are dropped before decoding, while blanks, tabs and "-", which base64Decode
    // would trim, are refused here.
    for (uint32_t i = 0; i < len; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n')
            continue;
        if (!isBufferCharacter(c))
            return 1;
        kept.push_back(c);
    }
    // A text of only line breaks leaves nothing, decodes to zero bytes and returns 0.
    if (kept.size() % 4 != 0)
        return 1;
    const int n = base64Decode(buffer->data, kept.data(), static_cast<int>(kept.size()));
    if (n < 0)
        return 1;
    buffer->size = static_cast<uint32_t>(n);
    buffer->data[n] = 0;
    return 0;
}

} // namespace velquin
