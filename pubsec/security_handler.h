// The engine's security-handler interface: what the encryption check needs of a handler once
// it granted access. Poppler's own SecurityHandler is not exported, so the engine's handlers
// derive from this one.
#ifndef VELQUIN_PUBSEC_SECURITY_HANDLER_H
#define VELQUIN_PUBSEC_SECURITY_HANDLER_H

class GooString;
class Object;
class PDFDoc;

namespace velquin {

class SecurityHandler {
public:
    // The handler for the Encrypt dictionary's filter: PublicKeySecurityHandler for
    // "Adobe.PubSec", whose constructor does all of its work; null for any other filter
    // ("Standard" is poppler's own, which the encryption check hands over to directly).
    static SecurityHandler *make(PDFDoc *docA, Object *encryptDictA);

    explicit SecurityHandler(PDFDoc *docA) : doc(docA) { }
    virtual ~SecurityHandler() = default;
    SecurityHandler(const SecurityHandler &) = delete;
    SecurityHandler &operator=(const SecurityHandler &) = delete;

    // Password dialogue between a handler and the PDF core (null: no data, ends the retries).
    virtual void *makeAuthData(const GooString *ownerPassword, const GooString *userPassword) = 0;
    virtual void *getAuthData() = 0;
    virtual void freeAuthData(void *authData) = 0;
    // Whether at least the right to open the document was granted.
    virtual bool authorize(void *authData) = 0;

    // Valid once access was granted.
    virtual int getPermissionFlags() = 0;
    virtual bool getOwnerPasswordOk() = 0;
    virtual const unsigned char *getFileKey() = 0; // owned by the handler
    virtual int getFileKeyLength() = 0;
    virtual int getEncVersion() = 0;
    virtual int getEncAlgorithm() = 0; // kAlgorithmRC4 or kAlgorithmAES

    static constexpr int kAlgorithmRC4 = 0;
    static constexpr int kAlgorithmAES = 1;

protected:
    PDFDoc *doc;
};

} // namespace velquin

#endif
