// The security handler of documents encrypted for certificate holders ("Adobe.PubSec"): a
// certificate of the user's store opens one recipient envelope, and the file key is the SHA-1
// digest of the envelope's seed and all recipient strings.
#ifndef VELQUIN_PUBSEC_PUBLIC_KEY_SECURITY_HANDLER_H
#define VELQUIN_PUBSEC_PUBLIC_KEY_SECURITY_HANDLER_H

#include "pubsec/security_handler.h"
#include "pubsec/sha1_hash.h"

namespace velquin {

class PublicKeySecurityHandler : public SecurityHandler {
public:
    // Does the whole search and derivation; on failure shows the one message and stays not ok.
    PublicKeySecurityHandler(PDFDoc *docA, Object *encryptDictA);
    ~PublicKeySecurityHandler() override; // wipes the key

    bool isOk() const override { return ok; }

    int getPermissionFlags() override { return permFlags; }
    bool getOwnerPasswordOk() override { return ownerPasswordOk; }
    const unsigned char *getFileKey() override { return fileKey; }
    int getFileKeyLength() override { return fileKeyLength; }
    int getEncVersion() override { return encVersion; }
    int getEncAlgorithm() override { return encAlgorithm; }

private:
    bool ok = false;
    // The envelope's permission bytes are not read: the key grants everything.
    int permFlags = -1;
    bool ownerPasswordOk = false;
    unsigned char fileKey[Sha1Hash::kDigestSize] = {};
    int fileKeyLength = 0;
    int encVersion = 0;
    int encAlgorithm = kAlgorithmRC4;
};

} // namespace velquin

#endif
