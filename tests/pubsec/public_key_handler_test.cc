// The public-key handler on Encrypt dictionaries built in memory: which key it derives from
// which entries, and the failure path (one message, not ok) for every kind of bad input.
#include <gtest/gtest.h>

#include <Object.h> // before Array.h and Dict.h, which it completes
#include <Array.h>
#include <Dict.h>
#include <goo/GooString.h>

#include <nss.h>
#include <pk11pub.h>

#include <string>
#include <vector>

#include "platform/enveloped_message.h"
#include "pubsec/public_key_security_handler.h"
#include "pubsec/recipient_envelope.h"
#include "pubsec_fixture.h"

using namespace pubsec_fixture;
using velquin::PublicKeySecurityHandler;

namespace {

// A fluent builder of direct dictionary objects.
class DictBuilder {
public:
    // The Dict gets no cross-reference table, so every value must be a direct object. build hands
    // the Dict over once, and the builder must not be used after that.
    DictBuilder() : dict_(new Dict(static_cast<XRef *>(nullptr))) { }
    DictBuilder &integer(const char *key, int value)
    {
        dict_->add(key, Object(value));
        return *this;
    }
    DictBuilder &name(const char *key, const char *value)
    {
        dict_->add(key, Object(objName, value));
        return *this;
    }
    DictBuilder &boolean(const char *key, bool value)
    {
        dict_->add(key, Object(value));
        return *this;
    }
    DictBuilder &string(const char *key, const std::string &value)
    {
        dict_->add(key, Object(new GooString(value)));
        return *this;
    }
    DictBuilder &strings(const char *key, const std::vector<std::string> &values, bool withNonStrings = false)
    {
        // With withNonStrings the array starts with the integer 7 and has a name after each
        // string. With no values it holds only the 7.
        auto *array = new Array(nullptr);
        if (withNonStrings)
            array->add(Object(7));
        for (const std::string &v : values) {
            array->add(Object(new GooString(v)));
            if (withNonStrings)
                array->add(Object(objName, "NotAString"));
        }
        dict_->add(key, Object(array));
        return *this;
    }
    DictBuilder &dict(const char *key, Object &&inner)
    {
        dict_->add(key, std::move(inner));
        return *this;
    }
    Object build()
    {
        Object object(dict_);
        dict_ = nullptr;
        return object;
    }

private:
    Dict *dict_;
};

std::string sha1(const std::string &data)
{
    // A context with no databases is enough for hashing, so the digest never depends on the test's
    // certificate store.
    NSSInitContext *context = NSS_InitContext(
        "", "", "", "", nullptr, NSS_INIT_READONLY | NSS_INIT_NOCERTDB | NSS_INIT_NOMODDB | NSS_INIT_FORCEOPEN | NSS_INIT_NOROOTINIT);
    unsigned char digest[20];
    PK11_HashBuf(SEC_OID_SHA1, digest, reinterpret_cast<const unsigned char *>(data.data()), PRInt32(data.size()));
    NSS_ShutdownContext(context);
    return std::string(reinterpret_cast<char *>(digest), 20);
}

std::string keyOf(PublicKeySecurityHandler &handler)
{
    // Always reads 20 bytes, the whole SHA-1 digest, even when getFileKeyLength reports 5 or 0.
    return std::string(reinterpret_cast<const char *>(handler.getFileKey()), 20);
}

// Replaces the last byte of the first occurrence of an encoded OID.
std::string withOidChanged(std::string der, const std::string &oid, char lastByte)
{
    // Only the first match is changed; the expectation flags a DER string that lacks the OID.
    const size_t at = der.find(oid);
    EXPECT_NE(at, std::string::npos);
    der[at + oid.size() - 1] = lastByte;
    return der;
}

class PublicKeyHandler : public ::testing::Test {
protected:
    std::string sealFor(const std::string &content, ContentCipher cipher = ContentCipher::AES128)
    {
        // Envelopes the content for the reader certificate, so the handler can open it from the
        // store.
        return envelope(desk_.store.scratch(), content, {desk_.reader}, cipher);
    }
    const std::vector<std::string> &messages() const { return desk_.capture.messages(); }

    SealingDesk desk_;
};

TEST_F(PublicKeyHandler, KeySizeAndAlgorithmByVersionAndMethod)
{
    const std::string seed = seedAndPermissions();
    const std::string recipient = sealFor(seed);
    // The expected key is SHA-1 over the first 20 bytes of the seed followed by the whole
    // recipient string.
    const std::string digest = sha1(seed.substr(0, 20) + recipient);
    struct Case {
        const char *name;
        Object dict;
        int keyLength;
        int algorithm;
    };
    std::vector<Case> cases;
    // Under V 2, Length in bits sets the key length: 128 gives 16 bytes, while 40, a missing
    // Length or one that is not an integer gives 5.
    cases.push_back(
        {"V 2, Length 128", DictBuilder().integer("V", 2).integer("Length", 128).strings("Recipients", {recipient}).build(), 16, 0});
    cases.push_back(
        {"V 2, Length 40", DictBuilder().integer("V", 2).integer("Length", 40).strings("Recipients", {recipient}).build(), 5, 0});
    cases.push_back({"V 2, no Length", DictBuilder().integer("V", 2).strings("Recipients", {recipient}).build(), 5, 0});
    cases.push_back({"V 2, Length not an integer",
                     DictBuilder().integer("V", 2).name("Length", "128").strings("Recipients", {recipient}).build(), 5, 0});
    // Wraps the filter's dictionary as CF, DefaultCryptFilter under a V 4, Length 128 top level.
    auto v4 = [&](DictBuilder &filter) {
        return DictBuilder()
            .integer("V", 4)
            .integer("Length", 128)
            .dict("CF", DictBuilder().dict("DefaultCryptFilter", filter.build()).build())
            .build();
    };
    cases.push_back({"V 4, CFM V2", v4(DictBuilder().name("CFM", "V2").strings("Recipients", {recipient})), 16, 0});
    // Only the name AESV2 sets algorithm 1. The name None, AESV2 given as a string and a missing
    // CFM all give key length 0.
    cases.push_back({"V 4, CFM AESV2", v4(DictBuilder().name("CFM", "AESV2").strings("Recipients", {recipient})), 16, 1});
    cases.push_back({"V 4, CFM None", v4(DictBuilder().name("CFM", "None").strings("Recipients", {recipient})), 0, 0});
    cases.push_back({"V 4, CFM a string", v4(DictBuilder().string("CFM", "AESV2").strings("Recipients", {recipient})), 0, 0});
    cases.push_back({"V 4, no CFM", v4(DictBuilder().strings("Recipients", {recipient})), 0, 0});
    cases.push_back(
        {"V 1, Length not read", DictBuilder().integer("V", 1).integer("Length", 128).strings("Recipients", {recipient}).build(), 5, 0});
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null document suffices here, because the handler reads only the dictionary it is
        // given.
        PublicKeySecurityHandler handler(nullptr, &c.dict);
        ASSERT_TRUE(handler.isOk());
        EXPECT_EQ(handler.getFileKeyLength(), c.keyLength);
        EXPECT_EQ(handler.getEncAlgorithm(), c.algorithm);
        // Whatever the reported length, the full digest is the same in every case.
        EXPECT_EQ(keyOf(handler), digest);
        EXPECT_TRUE(handler.getOwnerPasswordOk());
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(PublicKeyHandler, VersionsOtherThanOneTwoAndFourAreRefused)
{
    // Recipients both at the top and in the crypt filter: no place may open them.
    const std::string recipient = sealFor(seedAndPermissions());
    // Every dictionary holds recipients both at the top and in a filter with CFM AESV3 and Length
    // 256, so only V decides the refusal.
    auto withVersion = [&](DictBuilder top) {
        Object filter = DictBuilder().name("CFM", "AESV3").strings("Recipients", {recipient}).build();
        return top.integer("Length", 256)
            .strings("Recipients", {recipient})
            .dict("CF", DictBuilder().dict("DefaultCryptFilter", std::move(filter)).build())
            .build();
    };
    std::vector<std::pair<const char *, Object>> cases;
    cases.emplace_back("V 5", withVersion(DictBuilder().integer("V", 5)));
    cases.emplace_back("V 3", withVersion(DictBuilder().integer("V", 3)));
    cases.emplace_back("V 0", withVersion(DictBuilder().integer("V", 0)));
    cases.emplace_back("V 6", withVersion(DictBuilder().integer("V", 6)));
    cases.emplace_back("V -1", withVersion(DictBuilder().integer("V", -1)));
    cases.emplace_back("no V", withVersion(DictBuilder()));
    cases.emplace_back("V a name", withVersion(DictBuilder().name("V", "2")));
    // Each refused version must add exactly one message.
    for (auto &[name, dict] : cases) {
        SCOPED_TRACE(name);
        const size_t before = messages().size();
        PublicKeySecurityHandler handler(nullptr, &dict);
        EXPECT_FALSE(handler.isOk());
        EXPECT_EQ(messages().size(), before + 1);
    }
}

TEST_F(PublicKeyHandler, DigestCoversEveryRecipientStringInOrderAndSkipsNonStrings)
{
    const std::string seed = seedAndPermissions();
    const std::string stranger =
        envelope(desk_.store.scratch(), seedAndPermissions(), {desk_.store.foreignCertificate("stranger")}, ContentCipher::DES3);
    const std::string ours = sealFor(seed, ContentCipher::RC2);
    // The array reads 7, stranger, NotAString, ours, NotAString.
    Object dict = DictBuilder().integer("V", 2).integer("Length", 128).strings("Recipients", {stranger, ours}, true).build();
    PublicKeySecurityHandler handler(nullptr, &dict);
    ASSERT_TRUE(handler.isOk());
    // The digest takes every string in order, including the stranger's, which this reader cannot
    // open, and skips the non-strings. The seed comes from ours alone.
    EXPECT_EQ(keyOf(handler), sha1(seed.substr(0, 20) + stranger + ours));
}

TEST_F(PublicKeyHandler, MetadataInTheClearAppendsFourFFBytes)
{
    const std::string seed = seedAndPermissions();
    const std::string recipient = sealFor(seed);
    // Four 0xFF bytes after the recipients when metadata stays unencrypted.
    const std::string withFF = sha1(seed.substr(0, 20) + recipient + std::string(4, '\xFF'));
    const std::string without = sha1(seed.substr(0, 20) + recipient);
    struct Case {
        const char *name;
        Object dict;
        // The referenced keys are locals of this test, so they outlive every case.
        const std::string &key;
    };
    std::vector<Case> cases;
    auto v4 = [&](bool inFilter, bool atTop, bool value) {
        DictBuilder filter;
        filter.name("CFM", "AESV2").strings("Recipients", {recipient});
        if (inFilter)
            filter.boolean("EncryptMetadata", value);
        DictBuilder top;
        top.integer("V", 4).dict("CF", DictBuilder().dict("DefaultCryptFilter", filter.build()).build());
        if (atTop)
            top.boolean("EncryptMetadata", value);
        return top.build();
    };
    cases.push_back({"false in the crypt filter", v4(true, false, false), withFF});
    cases.push_back({"false at the top", v4(false, true, false), withFF});
    cases.push_back({"true in both", v4(true, true, true), without});
    // With neither flag set, the value argument is unused and the key has no extra bytes.
    cases.push_back({"absent", v4(false, false, false), without});
    cases.push_back({"V 2, false at the top",
                     DictBuilder().integer("V", 2).boolean("EncryptMetadata", false).strings("Recipients", {recipient}).build(), withFF});
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        PublicKeySecurityHandler handler(nullptr, &c.dict);
        ASSERT_TRUE(handler.isOk());
        EXPECT_EQ(keyOf(handler), c.key);
    }
}

TEST_F(PublicKeyHandler, ShortContentIsPaddedWithZerosAndLongContentFails)
{
    const std::string shortSeed = "only twelve!";
    const std::string shortRecipient = sealFor(shortSeed);
    Object shortDict = DictBuilder().integer("V", 2).strings("Recipients", {shortRecipient}).build();
    PublicKeySecurityHandler shortHandler(nullptr, &shortDict);
    ASSERT_TRUE(shortHandler.isOk());
    // Twelve seed bytes are padded with 8 zeros to fill the 20 bytes the digest takes.
    EXPECT_EQ(keyOf(shortHandler), sha1(shortSeed + std::string(8, '\0') + shortRecipient));

    // 1024 bytes leave no room for the terminating zero in the 1024-byte buffer; 1023 do.
    const std::string tooLong = sealFor(std::string(1024, 'x'));
    const std::string longest = std::string(1023, 'y');
    const std::string fits = sealFor(longest);
    Object dict = DictBuilder().integer("V", 2).strings("Recipients", {tooLong, fits}).build();
    PublicKeySecurityHandler handler(nullptr, &dict);
    ASSERT_TRUE(handler.isOk());
    // The 1024-byte envelope is skipped without a message, yet its string still enters the digest.
    // The seed is the first 20 bytes of the 1023-byte content.
    EXPECT_EQ(keyOf(handler), sha1(longest.substr(0, 20) + tooLong + fits));
    EXPECT_TRUE(messages().empty());
}

TEST_F(PublicKeyHandler, BadInputShowsOneMessageAndStaysNotOk)
{
    const std::string good = sealFor(seedAndPermissions());
    const std::string aesOid("\x60\x86\x48\x01\x65\x03\x04\x01\x02", 9);
    const std::string rsaOid("\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01", 9);
    const std::string dataMessage("\x30\x0F\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01\xA0\x02\x04\x00", 17);
    const struct {
        const char *name;
        std::string recipient;
    } badStrings[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not DER", "this is not an enveloped message at all"},
        {"not enveloped data", dataMessage},
        {"unknown content cipher", withOidChanged(good, aesOid, '\x7F')},
        {"unknown key transport", withOidChanged(good, rsaOid, '\x07')},
        {"a flipped byte in the wrapped key",
         [&] {
             std::string s = good;
             // Flips bits a third of the way into the envelope.
             s[good.size() / 3] ^= 0x5A;
             return s;
         }()},
    };
    for (const auto &bad : badStrings) {
        SCOPED_TRACE(bad.name);
        Object dict = DictBuilder().integer("V", 2).strings("Recipients", {bad.recipient}).build();
        const size_t before = messages().size();
        PublicKeySecurityHandler handler(nullptr, &dict);
        EXPECT_FALSE(handler.isOk());
        ASSERT_EQ(messages().size(), before + 1);
        // Every bad recipient string ends in the same message prefix.
        EXPECT_EQ(messages().back().rfind("错误代码:\t", 0), 0u);
    }

    std::vector<std::pair<const char *, Object>> badDicts;
    badDicts.emplace_back("no Recipients", DictBuilder().integer("V", 2).build());
    badDicts.emplace_back("Recipients empty", DictBuilder().integer("V", 2).strings("Recipients", {}).build());
    badDicts.emplace_back("Recipients not an array", DictBuilder().integer("V", 2).string("Recipients", good).build());
    badDicts.emplace_back("Recipients of non-strings only", [] {
        // Recipients then holds only the integer 7.
        DictBuilder b;
        b.integer("V", 2).strings("Recipients", {}, true);
        return b.build();
    }());
    badDicts.emplace_back("V 4, CF not a dictionary",
                          DictBuilder().integer("V", 4).name("CF", "DefaultCryptFilter").strings("Recipients", {good}).build());
    badDicts.emplace_back("V 4, DefaultCryptFilter not a dictionary",
                          DictBuilder().integer("V", 4).dict("CF", DictBuilder().integer("DefaultCryptFilter", 3).build()).build());
    // Under V 4 the recipients are read from the crypt filter, so an array at the top alone does
    // not open the document.
    badDicts.emplace_back("V 4, recipients only at the top", DictBuilder().integer("V", 4).strings("Recipients", {good}).build());
    for (auto &[name, dict] : badDicts) {
        SCOPED_TRACE(name);
        const size_t before = messages().size();
        PublicKeySecurityHandler handler(nullptr, &dict);
        EXPECT_FALSE(handler.isOk());
        EXPECT_EQ(messages().size(), before + 1);
    }
}

TEST_F(PublicKeyHandler, EveryTruncationOfAnEnvelopeFailsCleanly)
{
    for (bool streamed : {false, true}) {
        const std::string good = envelope(desk_.store.scratch(), seedAndPermissions(), {desk_.reader}, ContentCipher::AES128, streamed);
        std::vector<unsigned char> room(1024, 0xEE);
        // Every prefix shorter than the envelope, down to zero bytes, returns 0 and leaves
        // buffer.size at 1024.
        for (size_t n = 0; n < good.size(); ++n) {
            velquin::ByteBuffer buffer{room.data(), 1024};
            ASSERT_EQ(velquin::decryptRecipientEnvelope(reinterpret_cast<const unsigned char *>(good.data()), uint32_t(n), &buffer), 0)
                << n << (streamed ? " streamed" : "");
            ASSERT_EQ(buffer.size, 1024u);
        }
        velquin::ByteBuffer buffer{room.data(), 1024};
        ASSERT_EQ(velquin::decryptRecipientEnvelope(reinterpret_cast<const unsigned char *>(good.data()), uint32_t(good.size()), &buffer),
                  1);
        // The full envelope yields 24 content bytes with a zero written just after them.
        EXPECT_EQ(buffer.size, 24u);
        EXPECT_EQ(room[24], 0);
    }
}

TEST_F(PublicKeyHandler, AnEnvelopeForTwoNamesBothByIssuerAndSerialNumber)
{
    const std::string both =
        envelope(desk_.store.scratch(), "content", {desk_.store.foreignCertificate("first"), desk_.reader}, ContentCipher::DES3);
    velquin::platform::EnvelopedMessage message;
    ASSERT_TRUE(message.decode(reinterpret_cast<const uint8_t *>(both.data()), both.size()));
    ASSERT_TRUE(message.isEnveloped());
    ASSERT_EQ(message.recipientCount(), 2u);
    // An index equal to recipientCount, here 2, must be refused.
    velquin::platform::RecipientId first, second, beyond;
    ASSERT_TRUE(message.recipientInfo(0, &first));
    ASSERT_TRUE(message.recipientInfo(1, &second));
    EXPECT_FALSE(message.recipientInfo(2, &beyond));
    EXPECT_FALSE(first.issuerAndSerialNumber.empty());
    // The two recipients carry different issuer and serial number encodings, and neither is empty.
    EXPECT_NE(first.issuerAndSerialNumber, second.issuerAndSerialNumber);
}

} // namespace
