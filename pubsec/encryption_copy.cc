/*
 * Reads a document's encryption parameters into a DocumentKey. A scoped KeyForOpening publishes a
 * key to the current thread and restores the previous one when destroyed, so scopes nest;
 * keyForOpening reads the current one.
 */
#include "pubsec/encryption_copy.h"

#include <PDFDoc.h>
#include <XRef.h>

#include <algorithm>

namespace velquin {

namespace {
thread_local const DocumentKey *openingKey = nullptr;
} // namespace

DocumentKey documentKey(PDFDoc *doc)
{
    DocumentKey key;
    XRef *xref = doc->getXRef();
    if (!xref->isEncrypted())
        return key;
    unsigned char *bytes = nullptr;
    int length = 0;
    xref->getEncryptionParameters(&bytes, &key.algorithm, &length);
    key.encrypted = true;
    key.permissions = xref->getPermFlags();
    // The reported length is clamped to 0 through bytes.size() before the copy.
    key.length = std::clamp(length, 0, static_cast<int>(key.bytes.size()));
    std::copy_n(bytes, key.length, key.bytes.begin());
    return key;
}

KeyForOpening::KeyForOpening(const DocumentKey *key) : previous_(openingKey)
{
    openingKey = key;
}

KeyForOpening::~KeyForOpening()
{
    openingKey = previous_;
}

const DocumentKey *keyForOpening()
{
    return openingKey;
}

} // namespace velquin
