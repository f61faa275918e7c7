// Document handles: the address of a poppler PDFDoc, as the exports pass it.
#ifndef VELQUIN_ENGINE_API_DOCUMENT_HANDLE_H
#define VELQUIN_ENGINE_API_DOCUMENT_HANDLE_H

#include <string>

#include "velquin.h"

class PDFDoc;

namespace velquin {

inline PDFDoc *documentFromHandle(VqHandle handle)
{
    return reinterpret_cast<PDFDoc *>(handle);
}

inline VqHandle handleFromDocument(PDFDoc *doc)
{
    return reinterpret_cast<VqHandle>(doc);
}

// Whether `path` names the document's own file: an export must not write over the document
// it is reading.
bool isDocumentFile(PDFDoc *doc, const std::string &path);

// Hook run by ClosePDF before the document is deleted (the outline list drops its records).
void forgetDocument(PDFDoc *doc);

} // namespace velquin

#endif
