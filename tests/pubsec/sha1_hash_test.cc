/*
 * Checks Sha1Hash against known digests, feeding each message whole, split at every one or two
 * points, in 997-byte chunks and from files, and also checks reset, text formatting and failed
 * file reads. Each test drives a hash through update calls (directly, through feed or
 * digestInPieces, or through updateFromFile), then reads the result through finishedDigest.
 * finishedDigest calls finish and then copyDigest, and hex turns the bytes into the lowercase text
 * the expected strings use. The Sha1File fixture gives each test its own temporary directory,
 * writes input files into it and removes them afterwards.
 */
#include "pubsec/sha1_hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using velquin::Sha1Hash;

namespace {

// Writes each of the kDigestSize bytes as two lowercase digits, high nibble first, so the byte
// 0xa9 becomes "a9". The caller must pass at least kDigestSize bytes.
std::string hex(const unsigned char *digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < Sha1Hash::kDigestSize; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

// Finishes the hash before reading the digest out, and returns the digest as hex. Every test reads
// its digest only through this order of calls.
std::string finishedDigest(Sha1Hash &hash)
{
    hash.finish();
    unsigned char digest[Sha1Hash::kDigestSize];
    hash.copyDigest(digest);
    return hex(digest);
}

// Passes the string's bytes, embedded zero bytes included, with the size narrowed to the uint32_t
// that update takes.
void feed(Sha1Hash &hash, const std::string &bytes)
{
    hash.update(reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

// Feeds the message in the given pieces (sizes; the rest goes last) and returns the digest.
std::string digestInPieces(const std::string &message, std::initializer_list<size_t> pieces = {})
{
    Sha1Hash hash;
    size_t at = 0;
    for (size_t piece : pieces) {
        hash.update(reinterpret_cast<const unsigned char *>(message.data()) + at, static_cast<uint32_t>(piece));
        at += piece;
    }
    // The remainder after the listed pieces goes last, so pieces that add up to the whole message
    // end with a zero-length update. For 128 bytes and pieces {k, j}, the calls are k, j and
    // 128-k-j bytes. The pieces must not add up to more than the message, or the subtraction
    // wraps.
    hash.update(reinterpret_cast<const unsigned char *>(message.data()) + at, static_cast<uint32_t>(message.size() - at));
    return finishedDigest(hash);
}

// Byte i is (i*mul + add) % mod, so the defaults give 3, 10, 17 and so on. With mul 1, add 0 and
// mod 251, the bytes run from 0 to 250 and then repeat.
std::string pattern(size_t n, int mul = 7, int add = 3, int mod = 256)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((int(i) * mul + add) % mod);
    return s;
}

// A message paired with its expected lowercase hex digest; digest points at a string literal.
struct Vector {
    std::string message;
    const char *digest;
};

// FIPS 180-1 test vectors, the empty message, and messages around the padding edges (55 bytes
// fit the length in the same block, 56 and 64 need one more), checked with Python's hashlib.
const std::vector<Vector> &vectors()
{
    // The vector is built once on the first call and shared by every test. EveryPairOfSplitPoints
    // relies on the last entry staying the 128-byte message.
    static const std::vector<Vector> v = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {pattern(55), "ddf57317ef34bfee3b6df83d359098930eb278bc"},
        {pattern(56), "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
        {pattern(63), "c55856749bef509bdfe6bfebfc7bf4e793e82132"},
        {pattern(64), "bede92be29c3874e1b54ddc77988d606fc857a8e"},
        {pattern(65), "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},
        {pattern(119), "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
        {pattern(120), "82134b02fb3f702491be9bed581eeab59334acb2"},
        {pattern(128), "a09133e6730ffe899efb70204cb5646cd5dc24ee"},
    };
    return v;
}

// Hashes each vector in a single update. The length in the failure message tells which vector
// failed.
TEST(Sha1Hash, KnownAnswersInOneUpdate)
{
    for (const Vector &v : vectors())
        EXPECT_EQ(digestInPieces(v.message), v.digest) << "length " << v.message.size();
}

// Splits each message once at every offset from 0 to its length, so every block boundary falls at
// every position within some update. This includes an empty first update and an empty last one.
TEST(Sha1Hash, EverySplitPointGivesTheSameDigest)
{
    for (const Vector &v : vectors())
        for (size_t k = 0; k <= v.message.size(); ++k)
            ASSERT_EQ(digestInPieces(v.message, {k}), v.digest) << "length " << v.message.size() << " split at " << k;
}

TEST(Sha1Hash, EveryPairOfSplitPointsGivesTheSameDigest)
{
    // Every first and second piece size whose sum fits is tried, which gives 8385 pairs for 128
    // bytes, each hashed in three updates. ASSERT_EQ stops at the first mismatch instead of
    // reporting thousands.
    const Vector &v = vectors().back(); // 128 bytes: two blocks and a padding block
    for (size_t k = 0; k <= v.message.size(); ++k)
        for (size_t j = 0; k + j <= v.message.size(); ++j)
            ASSERT_EQ(digestInPieces(v.message, {k, j}), v.digest) << k << "+" << j;
}

TEST(Sha1Hash, MillionAsInOddChunks)
{
    // The third FIPS 180-1 vector, fed in chunks of 997 bytes so that block edges fall inside them.
    const std::string a(1000000, 'a');
    Sha1Hash hash;
    // A million bytes make 1003 full chunks of 997 bytes (999991 bytes), and the min makes a last
    // chunk of 9 bytes.
    for (size_t at = 0; at < a.size(); at += 997)
        hash.update(reinterpret_cast<const unsigned char *>(a.data()) + at, static_cast<uint32_t>(std::min<size_t>(997, a.size() - at)));
    EXPECT_EQ(finishedDigest(hash), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Reset must discard the bytes fed before it, so the result equals the digest of "abc" alone.
TEST(Sha1Hash, ResetStartsAFreshDigest)
{
    Sha1Hash hash;
    feed(hash, "garbage");
    hash.reset();
    feed(hash, "abc");
    EXPECT_EQ(finishedDigest(hash), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1Hash, FormatDigest)
{
    Sha1Hash hash;
    feed(hash, "abc");
    hash.finish();

    // 128 bytes leave room for the 59-character form: 20 bytes at two digits each, plus 19
    // separating spaces.
    char text[128] = "";
    hash.formatDigest(text, 0);
    EXPECT_STREQ(text, "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
    EXPECT_EQ(std::strlen(text), 59u);

    // The leading ">" survives in the result, so type 1 appends decimal bytes to the text already
    // in the buffer.
    std::strcpy(text, ">");
    hash.formatDigest(text, 1);
    EXPECT_STREQ(text, ">169 153 62 54 71 6 129 106 186 62 37 113 120 80 194 108 156 208 216 157");

    // Type 2 replaces whatever the buffer held with an error message.
    std::strcpy(text, "previous text");
    hash.formatDigest(text, 2);
    EXPECT_STREQ(text, "Error: Unknown report type!");

    hash.formatDigest(nullptr, 0); // nothing happens
}

// SetUp makes a fresh directory for each test. TearDown deletes the files recorded by write and
// then the directory itself. rmdir only succeeds if every file in the directory came through
// write.
class Sha1File : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pathTemplate[] = "/tmp/velquin-sha1-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pathTemplate then holds the name of the created
        // directory.
        ASSERT_NE(mkdtemp(pathTemplate), nullptr);
        dir_ = pathTemplate;
    }
    void TearDown() override
    {
        for (const std::string &f : files_)
            std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    // Writes the bytes in binary mode under dir_, records the path so TearDown removes the file,
    // and returns the path.
    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir_ + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> files_;
};

// Each size is written as the bytes i % 251, produced by pattern(size, 1, 0, 251), and hashed from
// its file on a fresh hash.
TEST_F(Sha1File, HashesWholeChunksAndTheRemainder)
{
    struct Case {
        size_t size;
        const char *digest; // of bytes i % 251, from Python's hashlib
    };
    for (const Case &c :
         {Case{8000, "9916d3d2915338d046999640753484bf2194f2c2"}, Case{16001, "0aba3fa548febdf3ae2a74f225c0f865ba4d48e2"}}) {
        Sha1Hash hash;
        ASSERT_TRUE(hash.updateFromFile(write("f" + std::to_string(c.size), pattern(c.size, 1, 0, 251)).c_str()));
        EXPECT_EQ(finishedDigest(hash), c.digest) << c.size;
    }
}

// The "ab", the empty file and the "c" together must give the digest of "abc". So an empty file
// returns true, adds nothing and leaves the hash open for more updates.
TEST_F(Sha1File, EmptyFileFeedsNothingAndDoesNotFinish)
{
    Sha1Hash hash;
    feed(hash, "ab");
    EXPECT_TRUE(hash.updateFromFile(write("empty", "").c_str()));
    feed(hash, "c"); // still the same digest
    EXPECT_EQ(finishedDigest(hash), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Both failures return false and feed nothing, because the "a" before them and the "bc" after them
// still give the digest of "abc".
TEST_F(Sha1File, MissingFileOrNullNameLeavesTheHashUntouched)
{
    Sha1Hash hash;
    feed(hash, "a");
    EXPECT_FALSE(hash.updateFromFile((dir_ + "/missing").c_str()));
    EXPECT_FALSE(hash.updateFromFile(nullptr));
    feed(hash, "bc");
    EXPECT_EQ(finishedDigest(hash), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

} // namespace
