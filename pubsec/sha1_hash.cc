/*
 * Computes SHA-1 incrementally. update gathers bytes in a 64-byte buffer and runs transform on
 * each full block, and finish appends the padding and the 64-bit bit count before writing the five
 * state words out big-endian as the digest. transform expands the block inside a rolling
 * sixteen-word window instead of an eighty-word array. finish and the destructor wipe the buffer,
 * state and counts. updateFromFile and formatDigest only feed update or read the stored digest.
 */
#include "pubsec/sha1_hash.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/owned_file.h"

namespace velquin {

namespace {

// bits must lie in 1..31, since a shift by 32 in either half is undefined; the rounds use only 1,
// 5 and 30.
inline uint32_t rol(uint32_t v, int bits)
{
    return (v << bits) | (v >> (32 - bits));
}

// Example: bytes 01 02 03 04 give 0x01020304.
inline uint32_t loadBigEndian(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Read size for updateFromFile; each chunk goes to update as soon as it is read.
constexpr size_t kFileChunk = 8000;

} // namespace

// Word t of the schedule: t < 16 comes from the block; from 16 on it is the rotated XOR of
// the words t-3, t-8, t-14 and t-16, written over word t-16 in the sixteen-word window.
#define SHA1_W0(t) (workspace[t] = loadBigEndian(block + 4 * (t)))
// (t+13), (t+8) and (t+2) mod 16 are t-3, t-8 and t-14. Example: t=16 reads words 13, 8, 2 and 0
// and writes the result back into word 0.
#define SHA1_W(t) \
    (workspace[(t)&15] = rol(workspace[((t) + 13) & 15] ^ workspace[((t) + 8) & 15] ^ workspace[((t) + 2) & 15] ^ workspace[(t)&15], 1))

// One round: e += f(b, c, d) + W[t] + K + rol(a, 5); b = rol(b, 30). The callers rotate the
// roles of the five working values instead of moving them.
#define SHA1_R0(a, b, c, d, e, t) e += ((b & (c ^ d)) ^ d) + SHA1_W0(t) + 0x5A827999u + rol(a, 5), b = rol(b, 30)
// Same choose function and constant as SHA1_R0, but the word comes from the schedule; used for
// rounds 16 to 19.
#define SHA1_R1(a, b, c, d, e, t) e += ((b & (c ^ d)) ^ d) + SHA1_W(t) + 0x5A827999u + rol(a, 5), b = rol(b, 30)
#define SHA1_R2(a, b, c, d, e, t) e += (b ^ c ^ d) + SHA1_W(t) + 0x6ED9EBA1u + rol(a, 5), b = rol(b, 30)
// Majority function: a bit is set wherever at least two of b, c and d have it.
#define SHA1_R3(a, b, c, d, e, t) e += (((b | c) & d) | (b & c)) + SHA1_W(t) + 0x8F1BBCDCu + rol(a, 5), b = rol(b, 30)
#define SHA1_R4(a, b, c, d, e, t) e += (b ^ c ^ d) + SHA1_W(t) + 0xCA62C1D6u + rol(a, 5), b = rol(b, 30)

void Sha1Hash::transform(const unsigned char *block)
{
    // Each call shifts the argument order by one, so the names line up again after five rounds:
    // twenty rounds per function, eighty in all.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    SHA1_R0(a, b, c, d, e, 0);
    SHA1_R0(e, a, b, c, d, 1);
    SHA1_R0(d, e, a, b, c, 2);
    SHA1_R0(c, d, e, a, b, 3);
    SHA1_R0(b, c, d, e, a, 4);
    SHA1_R0(a, b, c, d, e, 5);
    SHA1_R0(e, a, b, c, d, 6);
    SHA1_R0(d, e, a, b, c, 7);
    SHA1_R0(c, d, e, a, b, 8);
    SHA1_R0(b, c, d, e, a, 9);
    SHA1_R0(a, b, c, d, e, 10);
    SHA1_R0(e, a, b, c, d, 11);
    SHA1_R0(d, e, a, b, c, 12);
    SHA1_R0(c, d, e, a, b, 13);
    SHA1_R0(b, c, d, e, a, 14);
    SHA1_R0(a, b, c, d, e, 15);
    SHA1_R1(e, a, b, c, d, 16);
    SHA1_R1(d, e, a, b, c, 17);
    SHA1_R1(c, d, e, a, b, 18);
    SHA1_R1(b, c, d, e, a, 19);

    SHA1_R2(a, b, c, d, e, 20);
    SHA1_R2(e, a, b, c, d, 21);
    SHA1_R2(d, e, a, b, c, 22);
    SHA1_R2(c, d, e, a, b, 23);
    SHA1_R2(b, c, d, e, a, 24);
    SHA1_R2(a, b, c, d, e, 25);
    SHA1_R2(e, a, b, c, d, 26);
    SHA1_R2(d, e, a, b, c, 27);
    SHA1_R2(c, d, e, a, b, 28);
    SHA1_R2(b, c, d, e, a, 29);
    SHA1_R2(a, b, c, d, e, 30);
    SHA1_R2(e, a, b, c, d, 31);
    SHA1_R2(d, e, a, b, c, 32);
    SHA1_R2(c, d, e, a, b, 33);
    SHA1_R2(b, c, d, e, a, 34);
    SHA1_R2(a, b, c, d, e, 35);
    SHA1_R2(e, a, b, c, d, 36);
    SHA1_R2(d, e, a, b, c, 37);
    SHA1_R2(c, d, e, a, b, 38);
    SHA1_R2(b, c, d, e, a, 39);

    SHA1_R3(a, b, c, d, e, 40);
    SHA1_R3(e, a, b, c, d, 41);
    SHA1_R3(d, e, a, b, c, 42);
    SHA1_R3(c, d, e, a, b, 43);
    SHA1_R3(b, c, d, e, a, 44);
    SHA1_R3(a, b, c, d, e, 45);
    SHA1_R3(e, a, b, c, d, 46);
    SHA1_R3(d, e, a, b, c, 47);
    SHA1_R3(c, d, e, a, b, 48);
    SHA1_R3(b, c, d, e, a, 49);
    SHA1_R3(a, b, c, d, e, 50);
    SHA1_R3(e, a, b, c, d, 51);
    SHA1_R3(d, e, a, b, c, 52);
    SHA1_R3(c, d, e, a, b, 53);
    SHA1_R3(b, c, d, e, a, 54);
    SHA1_R3(a, b, c, d, e, 55);
    SHA1_R3(e, a, b, c, d, 56);
    SHA1_R3(d, e, a, b, c, 57);
    SHA1_R3(c, d, e, a, b, 58);
    SHA1_R3(b, c, d, e, a, 59);

    SHA1_R4(a, b, c, d, e, 60);
    SHA1_R4(e, a, b, c, d, 61);
    SHA1_R4(d, e, a, b, c, 62);
    SHA1_R4(c, d, e, a, b, 63);
    SHA1_R4(b, c, d, e, a, 64);
    SHA1_R4(a, b, c, d, e, 65);
    SHA1_R4(e, a, b, c, d, 66);
    SHA1_R4(d, e, a, b, c, 67);
    SHA1_R4(c, d, e, a, b, 68);
    SHA1_R4(b, c, d, e, a, 69);
    SHA1_R4(a, b, c, d, e, 70);
    SHA1_R4(e, a, b, c, d, 71);
    SHA1_R4(d, e, a, b, c, 72);
    SHA1_R4(c, d, e, a, b, 73);
    SHA1_R4(b, c, d, e, a, 74);
    SHA1_R4(a, b, c, d, e, 75);
    SHA1_R4(e, a, b, c, d, 76);
    SHA1_R4(d, e, a, b, c, 77);
    SHA1_R4(c, d, e, a, b, 78);
    SHA1_R4(b, c, d, e, a, 79);

    // The block's result is added to the chaining state, so every block depends on all earlier
    // ones.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#undef SHA1_W0
#undef SHA1_W
#undef SHA1_R0
#undef SHA1_R1
#undef SHA1_R2
#undef SHA1_R3
#undef SHA1_R4

// Zeroing first leaves no indeterminate byte in any array; reset then loads the initial words and
// a zero count.
Sha1Hash::Sha1Hash()
{
    std::memset(buffer, 0, sizeof buffer);
    std::memset(digest, 0, sizeof digest);
    std::memset(workspace, 0, sizeof workspace);
    reset();
}

Sha1Hash::~Sha1Hash()
{
    // The digest may be a key: nothing of it outlives the object.
    explicit_bzero(buffer, sizeof buffer);
    explicit_bzero(digest, sizeof digest);
    explicit_bzero(workspace, sizeof workspace);
    // After the wipes, reset leaves only the fixed initial words and a zero count, not the last
    // chaining values.
    reset();
}

void Sha1Hash::reset()
{
    state[0] = 0x67452301u;
    state[1] = 0xEFCDAB89u;
    state[2] = 0x98BADCFEu;
    state[3] = 0x10325476u;
    state[4] = 0xC3D2E1F0u;
    bitCount[0] = bitCount[1] = 0;
}

void Sha1Hash::update(const unsigned char *data, uint32_t length)
{
    // Byte offset into the buffer, taken from the bit count before it grows. Example: after 70
    // bytes, bitCount[0] is 560 and the index is 70 mod 64 = 6.
    uint32_t index = (bitCount[0] >> 3) & 63;
    // The shift loses the top three bits of length; length >> 29 adds them to the high word, and
    // the comparison below catches the low word wrapping.
    const uint32_t bits = length << 3;
    bitCount[0] += bits;
    if (bitCount[0] < bits)
        ++bitCount[1];
    bitCount[1] += length >> 29;

    uint32_t i = 0;
    // Example: index 60 and length 10 give i = 4. The buffer is filled and transformed, no whole
    // block follows, and the remaining 6 bytes go to buffer[0..5].
    if (index + length >= 64) {
        i = 64 - index;
        std::memcpy(buffer + index, data, i);
        transform(buffer);
        // Whole 64-byte blocks are transformed straight from data, without a copy.
        for (; i + 63 < length; i += 64)
            transform(data + i);
        index = 0;
    }
    // Leftover bytes wait in the buffer for the next update or for finish.
    if (length > i)
        std::memcpy(buffer + index, data + i, length - i);
}

void Sha1Hash::finish()
{
    // The count is captured before the padding changes it, high word first and each word
    // big-endian. Example: 3 bytes hashed give 00 00 00 00 00 00 00 18.
    unsigned char count[8];
    for (int i = 0; i < 8; ++i) {
        const uint32_t word = bitCount[i < 4 ? 1 : 0];
        count[i] = static_cast<unsigned char>(word >> ((3 - (i & 3)) * 8));
    }
    const unsigned char pad = 0x80, zero = 0;
    update(&pad, 1);
    // Zeros go in one byte at a time until 56 bytes mod 64 are held. Example: 3 bytes plus 0x80
    // make 4, so 52 zeros follow and the count completes the 64-byte block.
    while ((bitCount[0] & 511) != 448)
        update(&zero, 1);
    update(count, 8);
    // Byte i is byte 3-(i&3) of word i>>2, big-endian: a state word 0x67452301 would give the
    // bytes 67 45 23 01.
    for (int i = 0; i < kDigestSize; ++i)
        digest[i] = static_cast<unsigned char>(state[i >> 2] >> ((3 - (i & 3)) * 8));

    explicit_bzero(buffer, sizeof buffer);
    explicit_bzero(state, sizeof state);
    explicit_bzero(bitCount, sizeof bitCount);
    explicit_bzero(count, sizeof count);
    transform(buffer); // overwrites the workspace with the schedule of a zero block
}

void Sha1Hash::copyDigest(unsigned char *dest) const
{
    std::memcpy(dest, digest, kDigestSize);
}

bool Sha1Hash::updateFromFile(const char *fileName)
{
    if (!fileName)
        return false;
    const velquin::platform::OwnedFile owned(std::fopen(fileName, "rb"));
    std::FILE *file = owned.get();
    if (!file)
        return false;
    // size stays -1 when the seek to the end fails, and an ftell error also returns -1; both take
    // the false return.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    // The size decides the reads; a short read feeds only what arrived.
    std::vector<unsigned char> chunk(kFileChunk);
    // left drops by what was asked, not by what arrived, so the loop ends after ceil(size/8000)
    // reads. Example: 20000 bytes are read as 8000, 8000 and 4000.
    for (long left = size; left > 0;) {
        const size_t want = left >= long(kFileChunk) ? kFileChunk : size_t(left);
        const size_t got = std::fread(chunk.data(), 1, want, file);
        update(chunk.data(), static_cast<uint32_t>(got));
        left -= long(want);
    }
    return true;
}

void Sha1Hash::formatDigest(char *text, unsigned char code) const
{
    if (!text)
        return;
    if (code > 1) {
        std::strcpy(text, "Error: Unknown report type!");
        return;
    }
    // Writing starts at the existing terminating zero. Code 1 needs up to 79 characters plus that
    // zero: twenty numbers of at most three digits and nineteen blanks.
    char *end = text + std::strlen(text);
    for (int i = 0; i < kDigestSize; ++i) {
        const char *format = code == 0 ? (i ? " %02X" : "%02X") : (i ? " %u" : "%u");
        end += std::sprintf(end, format, unsigned(digest[i]));
    }
}

} // namespace velquin
