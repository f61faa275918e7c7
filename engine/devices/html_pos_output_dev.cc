#include "engine/devices/html_pos_output_dev.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include <GfxFont.h>

#include "engine/devices/face_kind.h"
#include "engine/devices/font_style.h"
#include "engine/devices/glyph_box.h"
#include "engine/devices/html_document_frame.h"
#include "engine/devices/html_paths.h"
#include "engine/devices/unicode_units.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

namespace velquin {

namespace {

// Whether the first n bytes differ, n being the length of the shorter name: a name that
// begins the other ("Arial", "Arial,Bold") continues the run.
bool faceNamesDiffer(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    return a.compare(0, n, b, 0, n) != 0;
}

// Truncation toward zero to whole pixels; positions far outside any page saturate.
constexpr double kFarthest = 2e9;

int wholePixels(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kFarthest, kFarthest));
}

// Baselines within about half a degree of each other, and of upright text, count as one.
constexpr double kSameDirection = 0.01;

bool sameDirection(const DevicePoint &a, const DevicePoint &b)
{
    return a.x * b.x + a.y * b.y > 0 && std::fabs(a.x * b.y - a.y * b.x) < kSameDirection;
}

bool isTurned(const DevicePoint &direction)
{
    return !sameDirection(direction, DevicePoint{1, 0});
}

// The direction a run of the glyph follows. Mirrored text (a reflection in the text or the
// current matrix) cannot be shown by turning a run: it keeps the upright rule.
DevicePoint baselineDirection(const GfxState *state, const GlyphExtent &glyph)
{
    const double *t = state->getTextMat();
    const double *m = state->getCTM();
    // Device space runs downwards, so upright text has matrices of opposite orientation.
    const bool mirrored = (t[0] * t[3] - t[1] * t[2]) * (m[0] * m[3] - m[1] * m[2]) > 0;
    return mirrored ? DevicePoint{1, 0} : glyph.direction;
}

// The font's name, or an empty name for a font without one; borrowed from the font.
const std::string &faceName(const GfxFont *font)
{
    static const std::string none;
    return font && font->getName() ? *font->getName() : none;
}

// The face a browser is asked for: the PDF's name without its subset tag, which no browser has,
// then the generic family of its kind, which every browser has.
std::string browserFace(const GfxFont *font)
{
    const char *generic = "serif";
    switch (faceKind(font)) {
    case FaceKind::SansSerif: generic = "sans-serif"; break;
    case FaceKind::Monospace:
    case FaceKind::NarrowMonospace: generic = "monospace"; break;
    case FaceKind::Serif: break;
    }
    if (!font || !font->getName() || font->getName()->empty())
        return generic;
    return font->getNameWithoutSubsetTag() + "," + generic;
}

} // namespace

HtmlPosOutputDev::HtmlPosOutputDev(const char *path, int perPageFilesA) : HtmlPosOutputDev(htmlWidePath(path).c_str(), perPageFilesA) { }

HtmlPosOutputDev::HtmlPosOutputDev(const char16_t *path, int perPageFilesA) : HtmlOutputDev(path), perPageFiles(perPageFilesA != 0)
{
    // Not ready only when nothing of the folder's name exists and none can be made: with a
    // file of that name in the way the pages are written, their images left out (as in the
    // flowing layout).
    if (!platform::make_directory(imageFolderPath()) && errno != EEXIST) {
        ok = false;
        return;
    }
    if (!perPageFiles) {
        htmlFile = std::fopen(platform::utf16_to_utf8(outputPath()).c_str(), "ab");
        if (!htmlFile) {
            ok = false; // nothing could be written: the export is told so
            return;
        }
        writeHtmlHeader(htmlFile);
    }
}

void HtmlPosOutputDev::startPage(int pageNum, GfxState *state, XRef *)
{
    repeatedGlyphs.forget();
    backdrop.forget();
    pageBottom = state ? wholePixels(state->getPageHeight()) : 0;
    if (perPageFiles)
        openPageFile(pageNum);
    else
        pageHeight = state ? wholePixels(state->getPageHeight()) : 0;
}

void HtmlPosOutputDev::endPage()
{
    flushPendingText();
    runningTop = wholePixels(static_cast<double>(runningTop) + pageHeight);
    if (perPageFiles)
        closeHtmlFile();
    else if (htmlFile)
        std::fprintf(htmlFile, "<div style=\"position:absolute;top:%dpx;left:0px;\"><hr width=\"100%%\"/></div>\r\n", runningTop);
}

void HtmlPosOutputDev::drawChar(GfxState *state, double x, double y, double dx, double dy, double, double, CharCode code, int nBytes,
                                const Unicode *u, int uLen)
{
    const GlyphExtent glyph = glyphExtent(state, x, y, dx, dy, code, nBytes);
    if (liesOffPage(state, glyph) || repeatedGlyphs.repeats(glyph, code, u, uLen))
        return;
    const DevicePoint &p = glyph.origin;
    if (pendingText.empty()) {
        runX = static_cast<float>(p.x);
        runY = static_cast<float>(p.y);
    }

    const GfxFont *font = state->getFont().get();
    const std::string &name = faceName(font);
    const double size = state->getTransformedFontSize();
    const int bold = fontIsBold(font);
    const int italic = fontIsItalic(font);
    const uint32_t color = backdrop.visibleTextColor(fillColor(state), glyphMiddle(glyph));

    // The steps along and across the run's baseline: for upright text the steps in x and in y.
    // Text turned by the page's matrix steps in y along its line, which is no new line.
    const DevicePoint direction = baselineDirection(state, glyph);
    const DevicePoint &d = runDirection;
    const double stepX = p.x - static_cast<double>(lastX), stepY = p.y - static_cast<double>(lastY);
    const double along = stepX * d.x + stepY * d.y, across = stepY * d.x - stepX * d.y;
    const bool newRun = std::fabs(along) > 2 * size || std::fabs(across) > size / 2 || bold != runBold || italic != runItalic ||
        faceNamesDiffer(name, runFontName) || !sameDirection(direction, runDirection) ||
        (color != textColor && !continuesRunWord(glyph, u, uLen));
    if (newRun) {
        flushPendingText();
        runX = static_cast<float>(p.x);
        runY = static_cast<float>(p.y);
        runDirection = direction;
        runBold = bold;
        runItalic = italic;
        runFontName = name;
        runFace = browserFace(font);
    }
    fontSize = static_cast<float>(size);
    textColor = color;
    // A character without a Unicode mapping adds no text; it still moves the position. Nor does a
    // space that would begin a run (one begun by a change of colour): a browser drops it, so the
    // run's text would stand a space's width left of its place; the next character places it.
    const bool leadingSpace = pendingText.empty() && uLen > 0 && std::all_of(u, u + uLen, [](Unicode c) { return isDrawnSpace(c); });
    if (!leadingSpace)
        appendCharText(u, uLen, wordGap.separates(glyph));
    wordGap.drew(glyph);
    lastX = static_cast<float>(p.x);
    lastY = static_cast<float>(p.y);
}

// A change of colour inside a word keeps the run (written in its last character's colour), so
// that the word stays one piece of text a browser finds.
bool HtmlPosOutputDev::continuesRunWord(const GlyphExtent &glyph, const Unicode *u, int uLen) const
{
    return !pendingText.empty() && continuesWord(wordGap, glyph, pendingText.back(), u, uLen);
}

void HtmlPosOutputDev::flushPendingText()
{
    // A turned run is placed at its first character, where its baseline starts.
    const double top = isTurned(runDirection) ? runY : lastY;
    flushHtmlTextRun(wholePixels(runX), wholePixels(runningTop + top));
}

void HtmlPosOutputDev::flushHtmlTextRun(int left, int top)
{
    if (pendingText.empty())
        return;
    if (htmlFile) {
        const std::string text = encodeHtmlText(pendingText);
        const std::string face = escapeHtmlAttribute(runFace);
        const int size = wholePixels(fontSize);
        // Every run stays one line: set in a wider face and wrapped at the window's edge, a line
        // near the page's right edge would run on into the line below.
        std::fprintf(htmlFile, "<div style=\"position:absolute;top:%dpx;left:%dpx;white-space:nowrap;", top, left);
        if (isTurned(runDirection)) {
            // Turned along its baseline about its first character, raised by a line so that its
            // glyphs stand on the baseline there.
            const double degrees = std::atan2(runDirection.y, runDirection.x) * 180 / std::numbers::pi;
            std::fprintf(htmlFile, "transform-origin:0 0;transform:rotate(%.1fdeg) translateY(-%dpx);", degrees, size);
        }
        std::fputs("\">", htmlFile);
        if (runBold)
            std::fputs("<B>", htmlFile);
        if (runItalic)
            std::fputs("<I>", htmlFile);
        if (textColor == 0) {
            std::fprintf(htmlFile, "<font face=\"%s\" style=\"font-size:%dpx\">%s</font>", face.c_str(), size, text.c_str());
        } else {
            std::fprintf(htmlFile, "<font face=\"%s\" color=\"#", face.c_str());
            std::fprintf(htmlFile, "%06X", static_cast<unsigned>(textColor));
            std::fprintf(htmlFile, "\"  style=\"font-size:%dpx\">%s</font>", size, text.c_str());
        }
        if (runItalic)
            std::fputs("</I>", htmlFile);
        if (runBold)
            std::fputs("</B>", htmlFile);
        std::fputs("</div>\r\n", htmlFile);
    }
    pendingText.clear();
}

void HtmlPosOutputDev::placeImage(const DeviceImageFile &file)
{
    flushPendingText();
    backdrop.addPicture(file.rect);
    if (!htmlFile)
        return;
    const DeviceRect &r = file.rect;
    const int height = std::abs(r.y1 - r.y0);
    int top = wholePixels(static_cast<double>(wholePixels(runningTop + static_cast<double>(fontSize))) + r.y0);
    // Lowered by the last font size, a picture stays on its page: one that reached past the
    // page's bottom would print on the next sheet, away from the text on it.
    const int lowest = wholePixels(static_cast<double>(runningTop) + pageBottom - height);
    if (top > lowest)
        top = std::max(lowest, wholePixels(static_cast<double>(runningTop) + r.y0));
    writeHtmlImageDiv(htmlFile, htmlImageName(file), top, r.x0, std::abs(r.x1 - r.x0), height);
}

void writeHtmlImageDiv(FILE *file, const std::string &imageName, int top, int left, int width, int height)
{
    std::fprintf(file, "<div style=\"position:absolute;top:%dpx;left:%dpx;\">", top, left);
    std::fprintf(file, "<img src=\"Images/%s\" width=\"%d\" height=\"%d\"/></div>\r\n", imageName.c_str(), width, height);
}

void HtmlPosOutputDev::fill(GfxState *state)
{
    HtmlOutputDev::fill(state);
    backdrop.addFill(state);
}

void HtmlPosOutputDev::eoFill(GfxState *state)
{
    HtmlOutputDev::eoFill(state);
    backdrop.addFill(state);
}

} // namespace velquin
