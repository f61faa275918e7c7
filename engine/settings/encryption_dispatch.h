// Which security handler opens an encrypted document (PDFDoc::checkEncryption, replaced).
#ifndef VELQUIN_ENGINE_SETTINGS_ENCRYPTION_DISPATCH_H
#define VELQUIN_ENGINE_SETTINGS_ENCRYPTION_DISPATCH_H

class PDFDoc;

namespace velquin {

// After an open that stayed encrypted: when the document is one for certificate holders and
// poppler's calls do not reach the engine's dispatch, says so in one message (what is wrong,
// how to link). True when it did.
bool reportUnreachablePublicKeyDispatch(PDFDoc *doc);

} // namespace velquin

#endif
