#include "platform/certificate_store.h"

#include <cert.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>
#include <prerror.h>
#include <secasn1.h>
#include <secerr.h>
#include <secmod.h>
extern "C" {
#include <utilpars.h> // declares its functions without C linkage
}

#include <cerrno>
#include <cstdlib>

namespace velquin::platform {

std::string certificate_store_location()
{
    const char *setting = std::getenv("VELQUIN_NSS_DB");
    if (setting && *setting)
        return setting;
    const char *home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return std::string("sql:") + home + "/.pki/nssdb";
}

int last_error()
{
    const PRErrorCode nssError = PORT_GetError();
    return nssError ? int(nssError) : errno;
}

void ReleaseKey::operator()(SECKEYPrivateKey *key) const
{
    SECKEY_DestroyPrivateKey(key);
}

void ReleaseCertificate::operator()(CERTCertificate *certificate) const
{
    CERT_DestroyCertificate(certificate);
}

PrivateKey Certificate::private_key() const
{
    if (!certificate_)
        return PrivateKey();
    // No password callback: a key behind a password or a PIN is not offered.
    return PrivateKey(PK11_FindKeyByAnyCert(certificate_.get(), nullptr));
}

// NSS itself starts without a database and the store is opened as a user database on top:
// a database named at initialisation would be ignored when the host process has set NSS up
// already, and the softoken keeps the first one it opened.
CertificateStore::CertificateStore()
{
    const std::string location = certificate_store_location();
    if (location.empty()) {
        PORT_SetError(SEC_ERROR_BAD_DATABASE);
        return;
    }
    context_ = NSS_InitContext("", "", "", "", nullptr,
                               NSS_INIT_READONLY | NSS_INIT_NOCERTDB | NSS_INIT_NOMODDB | NSS_INIT_FORCEOPEN | NSS_INIT_NOROOTINIT);
    if (!context_)
        return;
    char *quoted = NSSUTIL_Quote(location.c_str(), '\'');
    if (quoted) {
        const std::string spec = std::string("configdir=") + quoted + " tokenDescription='Velquin certificate store' flags=readOnly";
        PORT_Free(quoted);
        slot_ = SECMOD_OpenUserDB(spec.c_str());
    }
    if (!slot_) {
        const PRErrorCode error = PORT_GetError();
        NSS_ShutdownContext(context_);
        context_ = nullptr;
        PORT_SetError(error);
    }
}

CertificateStore::~CertificateStore()
{
    if (slot_) {
        SECMOD_CloseUserDB(slot_);
        PK11_FreeSlot(slot_);
    }
    if (context_)
        NSS_ShutdownContext(context_);
}

Certificate CertificateStore::find_certificate(const RecipientId &recipient) const
{
    if (!slot_ || recipient.issuerAndSerialNumber.empty())
        return Certificate();
    PLArenaPool *arena = PORT_NewArena(1024);
    if (!arena)
        return Certificate();
    CERTIssuerAndSN issuerAndSN{};
    SECItem encoded{siBuffer, const_cast<unsigned char *>(recipient.issuerAndSerialNumber.data()),
                    unsigned(recipient.issuerAndSerialNumber.size())};
    CERTCertificate *found = nullptr;
    if (SEC_ASN1DecodeItem(arena, &issuerAndSN, CERT_IssuerAndSNTemplate, &encoded) == SECSuccess)
        found = CERT_FindCertByIssuerAndSN(CERT_GetDefaultCertDB(), &issuerAndSN);
    PORT_FreeArena(arena, PR_FALSE);
    return Certificate(found);
}

} // namespace velquin::platform
