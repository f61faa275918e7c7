#include "pubsec/security_handler.h"

#include <Object.h>

#include "pubsec/public_key_security_handler.h"

namespace velquin {

SecurityHandler *SecurityHandler::make(PDFDoc *docA, Object *encryptDictA)
{
    const Object filter = encryptDictA->dictLookup("Filter");
    if (filter.isName("Adobe.PubSec"))
        return new PublicKeySecurityHandler(docA, encryptDictA);
    return nullptr;
}

} // namespace velquin
