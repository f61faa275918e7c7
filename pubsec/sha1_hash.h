// SHA-1 (FIPS 180-1): the digest that turns an envelope seed and the recipient strings into a
// public-key document's file key.
#ifndef VELQUIN_PUBSEC_SHA1_HASH_H
#define VELQUIN_PUBSEC_SHA1_HASH_H

#include <cstdint>

namespace velquin {

// One digest at a time: reset (or a fresh object), update any number of times, finish,
// copyDigest. After finish the object must be reset before it hashes again. It owns no heap
// memory, and finish and the destructor wipe the working state.
class Sha1Hash {
public:
    static constexpr int kDigestSize = 20;

    Sha1Hash();
    ~Sha1Hash();
    Sha1Hash(const Sha1Hash &) = delete;
    Sha1Hash &operator=(const Sha1Hash &) = delete;

    void reset();
    void update(const unsigned char *data, uint32_t length);
    void finish();
    void copyDigest(unsigned char *dest) const;

    // Feeds a whole file to update (the digest is not finished). False when the name is null
    // or the file cannot be opened; the hash is then untouched.
    bool updateFromFile(const char *fileName);

    // Appends the digest to the zero-terminated text: code 0 as "%02X" pairs separated by
    // blanks (59 characters), code 1 as "%u" numbers separated by blanks. Any other code
    // replaces the text by "Error: Unknown report type!". The caller provides the room.
    void formatDigest(char *text, unsigned char code) const;

private:
    void transform(const unsigned char *block);

    uint32_t state[5];
    uint32_t bitCount[2]; // low word first
    unsigned char buffer[64];
    unsigned char digest[kDigestSize];
    uint32_t workspace[16]; // the block under transformation, then its message schedule
};

} // namespace velquin

#endif
