// The positioned HTML layout: text as runs, each an absolutely placed div at the run's device
// position with its face, bold and italic state, colour and size; images as absolutely placed
// divs holding an img into the Images folder. One HTML file for the export (pages stacked,
// a rule after each) or one file per page (basePath + "%04d.html"); files are appended to.
#ifndef VELQUIN_ENGINE_DEVICES_HTML_POS_OUTPUT_DEV_H
#define VELQUIN_ENGINE_DEVICES_HTML_POS_OUTPUT_DEV_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/devices/html_output_dev.h"
#include "engine/devices/page_backdrop.h"

namespace velquin {

class HtmlPosOutputDev : public HtmlOutputDev {
public:
    // Makes the Images folder beside the output path (not ok when nothing of its name exists
    // and it cannot be made); in one-file mode opens the output path for appending and writes the header (not ok
    // when it cannot be opened). The destructor then writes the footer and closes the file.
    HtmlPosOutputDev(const char *path, int perPageFiles);
    HtmlPosOutputDev(const char16_t *path, int perPageFiles);

    void startPage(int pageNum, GfxState *state, XRef *xref) override;
    void endPage() override;
    void drawChar(GfxState *state, double x, double y, double dx, double dy, double originX, double originY, CharCode code, int nBytes,
                  const Unicode *u, int uLen) override;
    // Fills end the pending run and are remembered under the text that follows.
    void fill(GfxState *state) override;
    void eoFill(GfxState *state) override;
    void beginTransparencyGroup(GfxState *, const double *, GfxColorSpace *, bool, bool, bool forSoftMask) override
    {
        backdrop.beginGroup(forSoftMask);
    }
    void endTransparencyGroup(GfxState *) override { backdrop.endGroup(); }

private:
    // The pending run at its own position.
    void flushPendingText() override;
    void placeImage(const DeviceImageFile &file) override;
    void flushHtmlTextRun(int left, int top);
    bool continuesRunWord(const GlyphExtent &glyph, const Unicode *u, int uLen) const;

    bool perPageFiles;
    float runX = 0;
    float runY = 0; // the run's first character: a turned run is placed there
    DevicePoint runDirection{1, 0}; // the baseline of the run's first character
    int runBold = -1; // -1: the device's first character starts a run
    int runItalic = -1;
    std::string runFontName; // the whole name: long names are compared in full
    std::string runFace; // the face written: the name a browser can find, then a generic family
    float lastX = 0, lastY = 0;
    float fontSize = -1;
    uint32_t textColor = 0; // the pending run's: a change of colour begins a run
    PageBackdrop backdrop{PageBackdrop::Pictures::ShowThrough};
    int runningTop = 0; // top of the current page in the single file
    int pageHeight = 0; // set in one-file mode only
    int pageBottom = 0; // the current page's height, in both modes
};

// The image div of the positioned layout.
void writeHtmlImageDiv(FILE *file, const std::string &imageName, int top, int left, int width, int height);

} // namespace velquin

#endif
