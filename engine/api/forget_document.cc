#include "engine/api/document_handle.h"
#include "engine/api/outline.h"

namespace velquin {

// The outline-item list points into the document's outline: it must not outlive it.
void forgetDocument(PDFDoc *doc)
{
    forgetOutlineItems(doc);
}

} // namespace velquin
