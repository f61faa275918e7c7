// Test support for documents encrypted for certificate holders, made the way standard PDF
// writers make them: a throwaway NSS database holding a certificate and its key (certutil),
// recipient strings as CMS enveloped data (openssl cms: RSA key transport; RC2, 3DES or AES
// content encryption), strings and streams encrypted with RC4 or AES-128 under the SHA-1 file
// key with the PDF standard's per-object keys (NSS's own ciphers, independent of poppler's).
#ifndef VELQUIN_TESTS_PUBSEC_PUBSEC_FIXTURE_H
#define VELQUIN_TESTS_PUBSEC_PUBSEC_FIXTURE_H

#include <string>
#include <vector>

#include "scoped_env.h"
#include "temp_dir.h"

namespace pubsec_fixture {

using testpdf::TempDir;

// A throwaway NSS database with no password, plus certificates outside it.
class TestCertificateStore {
public:
    TestCertificateStore();
    // "sql:FOLDER": the value for VELQUIN_NSS_DB.
    std::string location() const { return "sql:" + dbFolder_; }
    const TempDir &scratch() const { return scratch_; }

    // A self-signed certificate with its private key in the database; returns the PEM file
    // of the certificate.
    std::string addCertificate(const std::string &nickname);
    // A certificate and key that the database does not hold; returns the PEM file.
    std::string foreignCertificate(const std::string &name);
    // Puts a certificate into the database without its key.
    void importCertificateOnly(const std::string &pemFile, const std::string &nickname);

private:
    TempDir scratch_;
    std::string dbFolder_;
    int serial_ = 0;
};

enum class ContentCipher { RC2, RC2_40, DES3, AES128, AES256 };

// CMS enveloped data of `content` for the given certificates (PEM files), DER; with
// `streamed`, BER with indefinite lengths as streaming writers produce it.
std::string envelope(const TempDir &scratch, const std::string &content, const std::vector<std::string> &certificates, ContentCipher cipher,
                     bool streamed = false);

// 20 random seed bytes followed by the 4 permission bytes, the content of each recipient string.
std::string seedAndPermissions();

struct PublicKeyEncryption {
    int version = 2; // V
    int lengthBits = 128; // Length; 0 leaves it out
    std::string method = "AESV2"; // V 4: the crypt filter's CFM; empty leaves it out
    std::string seed; // what the recipient strings hold (seed + permissions)
    std::vector<std::string> recipients;
    std::string recipientsPrefix; // written into the Recipients array before the strings
    bool encryptMetadata = true;
    bool metadataFlagAtTop = false; // write EncryptMetadata in the Encrypt dictionary itself
    bool recipientsAlsoAtTop = false; // V 4 and 5: Recipients in the Encrypt dictionary too
};

// The file key a standard writer derives: SHA-1 of the seed's first 20 bytes, every recipient
// string and, when metadata stays in the clear, four 0xFF bytes; Length / 8 bytes of it
// (between 0 and 16, what readers use) for V 2, 16 for V 4 with CFM V2 or AESV2, 0 otherwise.
std::string fileKey(const PublicKeyEncryption &encryption);

// Rewrites an unencrypted PDF file as a public-key document.
std::string encryptPdf(const std::string &originalFile, const PublicKeyEncryption &encryption);

// Rewrites an unencrypted PDF file unchanged, with `encryptEntry` as the trailer's /Encrypt
// value; `encryptObject`, when not empty, is added as an object that "@" in the entry names.
std::string withEncryptEntry(const std::string &originalFile, const std::string &encryptEntry, const std::string &encryptObject = "");

// Points VELQUIN_NSS_DB at a store for its lifetime (an empty location unsets it).
class ScopedStoreSetting {
public:
    explicit ScopedStoreSetting(const std::string &location) : setting_("VELQUIN_NSS_DB", location.empty() ? nullptr : location.c_str()) { }

private:
    testpdf::ScopedEnv setting_;
};

// Collects the engine's messages for its lifetime instead of letting them reach stderr.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    const std::vector<std::string> &messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
};

// A store holding the reader's certificate, set as the user's store, and the messages the
// engine shows, for one test.
class SealingDesk {
public:
    SealingDesk();

    // Writes `original` encrypted for the reader; the seed and the recipients are filled in
    // when `e` leaves them empty (one envelope for the reader, content encrypted with `cipher`).
    std::string seal(const std::string &original, PublicKeyEncryption e, ContentCipher cipher = ContentCipher::RC2);

    TestCertificateStore store;
    ScopedStoreSetting setting{store.location()};
    MessageCapture capture;
    std::string reader; // the reader's certificate (PEM file)

private:
    int files_ = 0;
};

} // namespace pubsec_fixture

#endif
