// The user's personal certificate store (the "MY" store of CertOpenSystemStore): an NSS
// database, the one Firefox and Chromium use unless a setting names another.
#ifndef VELQUIN_PLATFORM_CERTIFICATE_STORE_H
#define VELQUIN_PLATFORM_CERTIFICATE_STORE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct NSSInitContextStr;
struct CERTCertificateStr;
struct SECKEYPrivateKeyStr;
struct PK11SlotInfoStr;

namespace velquin::platform {

// Where the store lives: $VELQUIN_NSS_DB when set and not empty, else sql:$HOME/.pki/nssdb;
// empty when neither can be determined. An NSS database name ("sql:DIR", or a folder).
std::string certificate_store_location();

// The calling thread's last error of the platform's services (GetLastError): the NSS error
// code when one is set, else errno. May be 0.
int last_error();

// How an enveloped message names one recipient's certificate: the DER encoding of its issuer
// and serial number; empty when the recipient names it another way (key identifier, key
// agreement), which no certificate of the store matches.
struct RecipientId {
    std::vector<uint8_t> issuerAndSerialNumber;
};

// Releases what NSS handed out (defined where NSS is included).
struct ReleaseKey {
    void operator()(SECKEYPrivateKeyStr *key) const;
};
struct ReleaseCertificate {
    void operator()(CERTCertificateStr *certificate) const;
};

// A private key taken from the store (CryptAcquireCertificatePrivateKey); released when it goes.
class PrivateKey {
public:
    PrivateKey() = default;
    explicit PrivateKey(SECKEYPrivateKeyStr *key) : key_(key) { }

    explicit operator bool() const { return key_ != nullptr; }
    SECKEYPrivateKeyStr *native() const { return key_.get(); }

private:
    std::unique_ptr<SECKEYPrivateKeyStr, ReleaseKey> key_;
};

// A certificate found in the store; released when it goes.
class Certificate {
public:
    Certificate() = default;
    explicit Certificate(CERTCertificateStr *certificate) : certificate_(certificate) { }

    explicit operator bool() const { return certificate_ != nullptr; }
    // The certificate's private key, when the store holds one that can be used without a
    // password prompt; empty otherwise.
    PrivateKey private_key() const;

private:
    std::unique_ptr<CERTCertificateStr, ReleaseCertificate> certificate_;
};

// The store, open read-only for the life of the object (CertOpenSystemStore, CertCloseStore).
// Certificates and keys taken from it must be released before it closes.
class CertificateStore {
public:
    CertificateStore();
    ~CertificateStore();
    CertificateStore(const CertificateStore &) = delete;
    CertificateStore &operator=(const CertificateStore &) = delete;

    // False when the database is missing or unreadable.
    bool is_open() const { return slot_ != nullptr; }

    // The certificate a recipient names by issuer and serial number
    // (CertGetSubjectCertificateFromStore); empty when the store has none.
    Certificate find_certificate(const RecipientId &recipient) const;

private:
    NSSInitContextStr *context_ = nullptr;
    PK11SlotInfoStr *slot_ = nullptr;
};

} // namespace velquin::platform

#endif
