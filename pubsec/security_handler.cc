/*
 * Picks the engine's handler by the Encrypt dictionary's Filter name. Only "Adobe.PubSec" gets
 * one; a missing or other filter yields null.
 */
#include "pubsec/security_handler.h"

#include <Object.h>

#include "pubsec/public_key_security_handler.h"

namespace velquin {

std::unique_ptr<SecurityHandler> SecurityHandler::make(PDFDoc *docA, Object *encryptDictA)
{
    const Object filter = encryptDictA->dictLookup("Filter");
    if (filter.isName("Adobe.PubSec"))
        return std::make_unique<PublicKeySecurityHandler>(docA, encryptDictA);
    return nullptr;
}

} // namespace velquin
