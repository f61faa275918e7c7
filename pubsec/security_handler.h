// The engine's security-handler interface: what the encryption check needs of a handler once
// it granted access. Poppler's own SecurityHandler is not exported, so the engine's handlers
// derive from this one.
#ifndef VELQUIN_PUBSEC_SECURITY_HANDLER_H
#define VELQUIN_PUBSEC_SECURITY_HANDLER_H

#include <memory>

class Object;
class PDFDoc;

namespace velquin {

class SecurityHandler {
public:
    // The handler for the Encrypt dictionary's filter: PublicKeySecurityHandler for
    // "Adobe.PubSec", whose constructor does all of its work; null for any other filter
    // ("Standard" is poppler's own, which the encryption check hands over to directly).
    static std::unique_ptr<SecurityHandler> make(PDFDoc *docA, Object *encryptDictA);

    explicit SecurityHandler(PDFDoc *docA) : doc(docA) { }
    virtual ~SecurityHandler() = default;
    SecurityHandler(const SecurityHandler &) = delete;
    SecurityHandler &operator=(const SecurityHandler &) = delete;

    // Whether access was granted. The handlers served here need no password dialogue with the
    // PDF core: they grant or refuse access when they are made.
    virtual bool isOk() const = 0;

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
