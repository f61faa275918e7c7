// The decryption of an open document, carried over to a second PDFDoc of the same file (a page
// worker's), so that the copy reads the same objects without asking for a password or the
// certificate store again.
//
//   const DocumentKey key = documentKey(doc);      // on the thread that opened doc
//   { KeyForOpening use(&key); copy = make_unique<PDFDoc>(...); }   // on the worker thread
#ifndef VELQUIN_PUBSEC_ENCRYPTION_COPY_H
#define VELQUIN_PUBSEC_ENCRYPTION_COPY_H

#include <XRef.h>

#include <array>

class PDFDoc;

namespace velquin {

struct DocumentKey {
    bool encrypted = false;
    int permissions = 0;
    CryptAlgorithm algorithm = cryptRC4;
    int length = 0;
    std::array<unsigned char, 32> bytes{};
};

// The key poppler decrypts `doc` with (nothing when the document is not encrypted).
DocumentKey documentKey(PDFDoc *doc);

// While one lives, documents opened on this thread take `key` in place of their own
// encryption check.
class KeyForOpening {
public:
    explicit KeyForOpening(const DocumentKey *key);
    ~KeyForOpening();
    KeyForOpening(const KeyForOpening &) = delete;
    KeyForOpening &operator=(const KeyForOpening &) = delete;

private:
    const DocumentKey *previous_;
};

// The key set for this thread, or null.
const DocumentKey *keyForOpening();

} // namespace velquin

#endif
