// Which security handler opens an encrypted document (PDFDoc::checkEncryption, replaced).
#ifndef VELQUIN_ENGINE_POPPLER_REPLACEMENTS_ENCRYPTION_DISPATCH_H
#define VELQUIN_ENGINE_POPPLER_REPLACEMENTS_ENCRYPTION_DISPATCH_H

class PDFDoc;

namespace velquin {

// After an open that stayed encrypted: when the document is one for certificate holders and
// poppler's calls do not reach the engine's dispatch, says so in one message (what is wrong,
// how to link). True when it did.
bool reportUnreachablePublicKeyDispatch(PDFDoc *doc);

// While one lives, the documents opened on this thread are the engine's own: their encryption
// goes through the engine's dispatch and their fonts to the engine's font cache. A page
// worker's copy (opened with a KeyForOpening) is the engine's too; every other document, a
// host's opened inside an engine call included, gets poppler's own check.
class EngineOpening {
public:
    EngineOpening();
    ~EngineOpening();
    EngineOpening(const EngineOpening &) = delete;
    EngineOpening &operator=(const EngineOpening &) = delete;

private:
    bool previous_;
};

} // namespace velquin

#endif
