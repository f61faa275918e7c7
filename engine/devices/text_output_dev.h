// The text device: poppler's text model (TextPage) fed as poppler's own text device feeds it,
// with each page written to a file as UTF-16LE units (text_page_dump.h) instead of through a
// text encoding.
//
// The file is opened for appending in binary mode ("ab"); the text export writes the
// byte-order mark before. The device offers the reading order only: asking for the physical
// layout or the content-stream order gives a device that is not ok.
#ifndef VELQUIN_ENGINE_DEVICES_TEXT_OUTPUT_DEV_H
#define VELQUIN_ENGINE_DEVICES_TEXT_OUTPUT_DEV_H

#include <cstdio>
#include <memory>

#include "engine/devices/output_dev.h"
#include "engine/devices/text_page_dump.h"

class ActualText;
class TextPage;

namespace velquin {

class TextOutputDev : public OutputDev {
public:
    // Opens the named file for appending; a null name writes nothing (the device is still ok).
    // `append` is not used: the file is always appended to, and the text export has already
    // emptied it when the caller asked not to append. It stays for the constructor's form.
    TextOutputDev(const char *fileName, bool physLayout, bool rawOrder, bool append);
    // The same with a UTF-16 file name.
    TextOutputDev(const char16_t *fileName, bool physLayout, bool rawOrder, bool append);
    // Sends each page's units to `func` with `stream` instead of writing a file.
    TextOutputDev(TextOutputFunc func, void *stream, bool physLayout, bool rawOrder);
    ~TextOutputDev() override;

    // Closes the file; false when some of the text written to it was lost (a full disk).
    bool close();

    TextOutputDev(const TextOutputDev &) = delete;
    TextOutputDev &operator=(const TextOutputDev &) = delete;

    bool isOk() override { return ok; }

    void startPage(int pageNum, GfxState *state, XRef *xref) override;
    void endPage() override;

    // poppler's own text device re-reads the font after Q, and so does this one: the words are
    // the ones pdftotext finds.
    void restoreState(GfxState *state) override;
    void updateFont(GfxState *state) override;

    void beginString(GfxState *, const GooString *) override { }
    void endString(GfxState *) override { }
    void drawChar(GfxState *state, double x, double y, double dx, double dy, double originX, double originY, CharCode c, int nBytes,
                  const Unicode *u, int uLen) override;
    // Marked content with an /ActualText replaces the glyphs' own text, as in poppler's device.
    void beginActualText(GfxState *state, const GooString *text) override;
    void endActualText(GfxState *state) override;

private:
    void init(const char *fileName, bool physLayout, bool rawOrder);
    void initPage(bool physLayout, bool rawOrder);

    TextOutputFunc outputFunc = nullptr;
    void *outputStream = nullptr;
    bool needClose = false;
    // Drops the device's reference to poppler's page model, which is reference-counted.
    struct TextPageRelease {
        void operator()(TextPage *page) const;
    };
    std::unique_ptr<TextPage, TextPageRelease> text;
    std::unique_ptr<ActualText> actualText; // holds a reference to text; declared after it, so released first
    bool ok = true;
};

} // namespace velquin

#endif
