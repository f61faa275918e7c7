#include "engine/devices/html_flow_output_dev.h"

#include <cmath>
#include <cstdlib>

#include "engine/devices/glyph_box.h"
#include "engine/devices/html_document_frame.h"
#include "engine/devices/html_paths.h"
#include "engine/devices/unicode_units.h"
#include "platform/file_system.h"

namespace velquin {

namespace {
// A line whose end stops further than this left of the paragraph's rightmost character is the
// paragraph's last line.
constexpr double kShortLineGap = 30;
} // namespace

HtmlFlowOutputDev::HtmlFlowOutputDev(const char *path) : HtmlFlowOutputDev(htmlWidePath(path).c_str()) { }

HtmlFlowOutputDev::HtmlFlowOutputDev(const char16_t *path) : HtmlOutputDev(path)
{
    // Without the folder the images are not written, but the pages' text still is.
    platform::make_directory(imageFolderPath());
}

void HtmlFlowOutputDev::startPage(int pageNum, GfxState *, XRef *)
{
    repeatedGlyphs.forget();
    openPageFile(pageNum);
}

void HtmlFlowOutputDev::endPage()
{
    flushHtmlParagraph();
    closeHtmlFile();
}

void HtmlFlowOutputDev::drawChar(GfxState *state, double x, double y, double dx, double dy, double, double, CharCode code, int nBytes,
                                 const Unicode *u, int uLen)
{
    const GlyphExtent glyph = glyphExtent(state, x, y, dx, dy, code, nBytes);
    if (liesOffPage(state, glyph) || repeatedGlyphs.repeats(glyph, code, u, uLen))
        return;
    const DevicePoint &p = glyph.origin;
    fontSize = static_cast<float>(state->getTransformedFontSize());
    const bool lineChange = std::fabs(static_cast<double>(lastY) - p.y) > fontSize;
    const bool shortLine = std::fabs(static_cast<double>(lastX) - rightX) > kShortLineGap;
    const bool paragraphBreak = lineChange && shortLine;
    if (paragraphBreak) {
        flushHtmlParagraph();
        rightX = 0;
    }
    // A line joined to its paragraph is a word break, as is a gap along the line.
    appendCharText(u, uLen, lineChange || wordGap.separates(glyph));
    wordGap.drew(glyph);
    lastY = static_cast<float>(p.y);
    lastX = static_cast<float>(p.x);
    if (!paragraphBreak && p.x > rightX)
        rightX = static_cast<float>(p.x);
}

void HtmlFlowOutputDev::flushHtmlParagraph()
{
    if (pendingText.empty())
        return;
    if (htmlFile)
        std::fprintf(htmlFile, "<p>%s</p>\r\n", encodeHtmlText(pendingText).c_str());
    pendingText.clear();
}

void HtmlFlowOutputDev::placeImage(const DeviceImageFile &file)
{
    flushHtmlParagraph();
    if (htmlFile)
        writeHtmlImageLine(htmlFile, htmlImageName(file), std::abs(file.rect.x1 - file.rect.x0), std::abs(file.rect.y1 - file.rect.y0));
}

void writeHtmlImageLine(FILE *file, const std::string &imageName, int width, int height)
{
    std::fprintf(file, "<p align=\"center\"><img src=\"Images/%s\" width=\"%d\" height=\"%d\"/></p>\r\n", imageName.c_str(), width, height);
}

} // namespace velquin
