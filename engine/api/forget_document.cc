#include "engine/api/document_handle.h"

namespace velquin {

// Nothing of the engine refers to a document yet once it closes.
void forgetDocument(PDFDoc *) { }

} // namespace velquin
