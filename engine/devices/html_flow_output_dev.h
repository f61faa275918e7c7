// The flowing HTML layout: one HTML file per page (basePath + "%04d.html", appended to), the
// page's text as paragraphs in drawing order and each image as a centred img line pointing
// into the Images folder beside the files. Coordinates only decide where paragraphs end.
#ifndef VELQUIN_ENGINE_DEVICES_HTML_FLOW_OUTPUT_DEV_H
#define VELQUIN_ENGINE_DEVICES_HTML_FLOW_OUTPUT_DEV_H

#include <cstdio>
#include <string>

#include "engine/devices/html_output_dev.h"

namespace velquin {

class HtmlFlowOutputDev : public HtmlOutputDev {
public:
    // The output path names the HTML file; its page files and the Images folder derive from
    // it. The folder is made here when it can be; the device stays ok until a page file cannot
    // be opened.
    explicit HtmlFlowOutputDev(const char *path);
    explicit HtmlFlowOutputDev(const char16_t *path);

    void startPage(int pageNum, GfxState *state, XRef *xref) override;
    void endPage() override;
    void drawChar(GfxState *state, double x, double y, double dx, double dy, double originX, double originY, CharCode code, int nBytes,
                  const Unicode *u, int uLen) override;

private:
    void flushPendingText() override { flushHtmlParagraph(); }
    void placeImage(const DeviceImageFile &file) override;
    void flushHtmlParagraph();

    float lastX = 0, lastY = 0;
    float rightX = 0; // rightmost x since the last paragraph break
    float fontSize = -1;
};

// The image line of the flowing layout.
void writeHtmlImageLine(FILE *file, const std::string &imageName, int width, int height);

} // namespace velquin

#endif
