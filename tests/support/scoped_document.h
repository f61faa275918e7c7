// A document handle that is closed when it goes out of scope, so that a failed ASSERT or an
// early return does not leave the document open. It converts to the handle it holds.
#ifndef VELQUIN_TESTS_SUPPORT_SCOPED_DOCUMENT_H
#define VELQUIN_TESTS_SUPPORT_SCOPED_DOCUMENT_H

#include <velquin.h>

namespace testpdf {

class ScopedDocument {
public:
    ScopedDocument() = default;
    explicit ScopedDocument(VqHandle handle) : handle_(handle) { }
    ~ScopedDocument() { reset(); }
    ScopedDocument(const ScopedDocument &) = delete;
    ScopedDocument &operator=(const ScopedDocument &) = delete;

    operator VqHandle() const { return handle_; }
    VqHandle get() const { return handle_; }

    // Closes the document held (a failure value or 0 is just dropped) and holds `handle`.
    void reset(VqHandle handle = 0)
    {
        if (handle_ > 0)
            ClosePDF(handle_);
        handle_ = handle;
    }

private:
    VqHandle handle_ = 0;
};

} // namespace testpdf

#endif
