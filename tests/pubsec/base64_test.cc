/*
 * Checks the base64 encoder and decoder in both of their forms. The plain forms take a destination
 * pointer and a length and return a count. The ByteBuffer forms return 0 or 1 and, when called
 * with an empty ByteBuffer, first report the size they need. The helpers wrap every call in a
 * buffer pre-filled with a marker byte, so each test also notices bytes written past the returned
 * count or a missing terminating zero. Cases cover fixed text pairs, round trips of every byte
 * value, trimming, high-bit characters, partial output before a failure, and null or empty
 * arguments.
 */
#include "pubsec/base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace velquin {

namespace {

// Sizes the buffer at 4 * ceil(n / 3) plus 8 spare '#' bytes. For 5 bytes that is 4 * 2 + 8 = 16,
// so any write past the 8 returned characters lands on a '#' that the check below sees.
std::string encode(const std::string &bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 8, '#');
    const int n = base64Encode(out.data(), reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()));
    // Fails if the encoder appends a terminating zero or anything else after the count it returns.
    EXPECT_EQ(out[n], '#') << "nothing written after the characters";
    return out.substr(0, n);
}

// base64Decode into a roomy buffer; the result, or "<-1>" for a failure.
std::string decode(const std::string &text)
{
    // Decoding yields at most three bytes per four characters, so the text length plus 8 always
    // holds the output.
    std::vector<unsigned char> out(text.size() + 8);
    const int n = base64Decode(out.data(), text.data(), static_cast<int>(text.size()));
    // Any negative result becomes text such as "<-1>", so one EXPECT_EQ compares both failures and
    // successes.
    if (n < 0)
        return "<" + std::to_string(n) + ">";
    return std::string(reinterpret_cast<char *>(out.data()), n);
}

// base64DecodeBuffer with a buffer from its own size query; "<1>" for an error.
std::string decodeBuffer(const std::string &text)
{
    // A ByteBuffer without storage only asks for the size. The second call then decodes into
    // exactly that many bytes and sets buffer.size to the decoded count.
    ByteBuffer query{nullptr, 0};
    if (base64DecodeBuffer(text.data(), static_cast<uint32_t>(text.size()), &query) != 0)
        return "<1>";
    // The buffer is filled with 0xAA rather than zero, so the check below proves that the decoder
    // wrote the zero.
    std::vector<unsigned char> room(query.size, 0xAA);
    ByteBuffer buffer{room.data(), query.size};
    if (base64DecodeBuffer(text.data(), static_cast<uint32_t>(text.size()), &buffer) != 0)
        return "<1>";
    EXPECT_EQ(room[buffer.size], 0) << "a zero byte follows the bytes";
    return std::string(reinterpret_cast<char *>(room.data()), buffer.size);
}

// Each pair is input bytes and their exact encoded text, with two, one or no padding characters as
// the length varies. The last entry makes the output use both "+" and "/".
const std::pair<const char *, const char *> kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xFB\xFF\xBF", "+/+/"},
};

TEST(Base64, EncodesTheRfc4648Vectors)
{
    for (const auto &[bytes, text] : kRfc4648)
        EXPECT_EQ(encode(bytes), text);
    // With a negative length the encoder returns 0 without touching its null pointers.
    EXPECT_EQ(base64Encode(nullptr, nullptr, -5), 0);
}

TEST(Base64, DecodesTheRfc4648Vectors)
{
    for (const auto &[bytes, text] : kRfc4648) {
        EXPECT_EQ(decode(text), bytes) << text;
        // decodeBuffer refuses texts under four characters, so the empty pair is checked only
        // through decode.
        if (std::strlen(text) >= 4) {
            EXPECT_EQ(decodeBuffer(text), bytes) << text;
        }
    }
}

TEST(Base64, EveryByteValueRoundTripsAtEveryLength)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(255 - i);
    // Lengths 1, 18, 35 and so on step by 17 up to 256. Their remainders modulo 3 cycle through 1,
    // 0 and 2, so every padding case is met, and the last run holds all 256 values.
    for (size_t n = 1; n <= all.size(); n += 17) {
        const std::string bytes = all.substr(0, n);
        const std::string text = encode(bytes);
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3));
        EXPECT_THAT(text, Not(AnyOf(HasSubstr("\r"), HasSubstr("\n"))));
        EXPECT_EQ(decode(text), bytes) << n;
        EXPECT_EQ(decodeBuffer(text), bytes) << n;
    }
}

TEST(Base64, DecodeTrimsBlanksAndTrailingLineEnds)
{
    EXPECT_EQ(decode(" \t Zm9vYmFy"), "foobar");
    // The trailing line end and everything after it, dashes and blanks included, are ignored here.
    EXPECT_EQ(decode("Zm9vYg==\r\n--  \t"), "foob");
    EXPECT_EQ(decode("   "), "");
    EXPECT_EQ(decode(""), "");
    EXPECT_EQ(decode("Zm9"), "<-1>"); // not a multiple of 4
    EXPECT_EQ(decode("Zm 9v"), "<-1>"); // a blank inside is outside the alphabet
    // The first "QQ==" sits mid-text, so it gives three bytes: 'A' and two zeros. Only the final
    // group's padding shortens the output, to one byte, for four bytes in all.
    EXPECT_EQ(decode("QQ==QQ=="), std::string("A\0\0A", 4)); // "=" inside counts as zero bits
}

TEST(Base64, DecodeReadsHighBytesByTheirLowSevenBits)
{
    std::string text = "Zm9v";
    text[0] = static_cast<char>('Z' | 0x80);
    EXPECT_EQ(decode(text), "foo");
}

TEST(Base64, DecodeKeepsBytesWrittenBeforeABadCharacter)
{
    // The buffer is zero-filled so the comparison sees only what the decoder wrote before it
    // stopped at "*".
    unsigned char out[8] = {};
    EXPECT_EQ(base64Decode(out, "Zm9v*mFy", 8), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 3), "foo");
}

TEST(Base64, EncodeBuffer)
{
    ByteBuffer query{nullptr, 0};
    EXPECT_EQ(base64EncodeBuffer(reinterpret_cast<const unsigned char *>("foo"), 3, &query), 0);
    EXPECT_EQ(query.size, 12u);

    std::vector<unsigned char> room(query.size, 0xAA);
    ByteBuffer buffer{room.data(), query.size};
    // The 12-byte buffer from the 3-byte query also takes 5 bytes: 8 characters plus the
    // terminating zero. EXPECT_STREQ relies on that zero, since the rest of the buffer holds 0xAA.
    EXPECT_EQ(base64EncodeBuffer(reinterpret_cast<const unsigned char *>("fooba"), 5, &buffer), 0);
    EXPECT_EQ(buffer.size, 8u);
    EXPECT_STREQ(reinterpret_cast<char *>(room.data()), "Zm9vYmE=");

    // Zero length, a null source and a null ByteBuffer each fail with 1.
    EXPECT_EQ(base64EncodeBuffer(reinterpret_cast<const unsigned char *>("f"), 0, &buffer), 1);
    EXPECT_EQ(base64EncodeBuffer(nullptr, 3, &buffer), 1);
    EXPECT_EQ(base64EncodeBuffer(reinterpret_cast<const unsigned char *>("f"), 1, nullptr), 1);
}

TEST(Base64, DecodeBuffer)
{
    ByteBuffer query{nullptr, 0};
    EXPECT_EQ(base64DecodeBuffer("Zm9vYmFy", 8, &query), 0);
    // For 8 characters the query answers 11, above the 6 decoded bytes, which leaves the decoding
    // call room for its terminating zero.
    EXPECT_EQ(query.size, 11u);

    EXPECT_EQ(decodeBuffer("Zm9vYmFy\r\n"), "foobar");
    EXPECT_EQ(decodeBuffer("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(decodeBuffer("\r\n\r\n"), ""); // only line ends: 0 bytes
    EXPECT_EQ(decodeBuffer("Zm9v YmFy"), "<1>"); // a blank inside
    EXPECT_EQ(decodeBuffer("Zm9"), "<1>"); // below 4 characters
    EXPECT_EQ(decodeBuffer("Zm9vYm"), "<1>"); // 6 characters
    EXPECT_EQ(decodeBuffer("Zm9vYm-="), "<1>"); // "-" is not kept

    unsigned char room[16];
    ByteBuffer buffer{room, sizeof room};
    // A null source or a null ByteBuffer fails with 1 even when the other argument is valid.
    EXPECT_EQ(base64DecodeBuffer(nullptr, 8, &buffer), 1);
    EXPECT_EQ(base64DecodeBuffer("Zm9vYmFy", 8, nullptr), 1);
}

} // namespace

} // namespace velquin
