// Document handles: the address of a poppler PDFDoc, as the exports pass it.
#ifndef VELQUIN_ENGINE_API_DOCUMENT_HANDLE_H
#define VELQUIN_ENGINE_API_DOCUMENT_HANDLE_H

#include <memory>
#include <string>

#include "platform/file_identity.h"
#include "velquin.h"

class PDFDoc;

namespace velquin {

class DocumentSource;

// The open document a handle stands for; null for 0, the open calls' failure values, a closed
// handle or any other value that no open call returned, which every export then refuses as it
// refuses a null handle.
PDFDoc *documentFromHandle(VqHandle handle);

// Registers a document an open call made, with what its page workers read, and returns its
// handle.
VqHandle handleFromDocument(PDFDoc *doc, std::shared_ptr<DocumentSource> source);

// What the page workers of an open document read (document_source.h); null for a document no
// open call made.
std::shared_ptr<DocumentSource> documentSource(PDFDoc *doc);

// Unregisters the document of a live handle and hands it over for deletion; null when the
// handle is not live.
PDFDoc *releaseHandle(VqHandle handle);

// The document's own file, and whether `path` names it: an export must not write over the
// document it is reading.
platform::FileIdentity documentFile(PDFDoc *doc);
bool isDocumentFile(PDFDoc *doc, const std::string &path);

// Hook run by ClosePDF before the document is deleted (the outline list drops its records).
void forgetDocument(PDFDoc *doc);

} // namespace velquin

#endif
