/*
 * Places an image on the device from its matrix and skips an inline image's data when it cannot be
 * placed. imageRectFromMatrix splits the matrix into scale and shear (by the same rotation test
 * the orientation uses), rounds the four corners of the image's pixel grid, and takes their
 * bounds. imageDataBytes gives the packed size that discardImageData reads past.
 */
#include "engine/devices/device_image_rect.h"

#include <algorithm>
#include <cmath>

#include <GfxState.h>
#include <Stream.h>

namespace velquin {

namespace {

constexpr double kDegenerate = 1e-6;
// Beyond this a box cannot be held in int pixels (nor shown); such matrices place nothing.
constexpr double kLargest = 1e8;

bool representable(double v)
{
    return std::fabs(v) < kLargest; // false for NaN and infinities too
}

// v + 0.5 truncated toward zero (not rounding: -79.5 becomes -79).
int roundHalf(double v)
{
    return static_cast<int>(v + 0.5);
}

struct Corner {
    int u, v;
};

} // namespace

bool imageRectFromMatrix(const double ctm[6], DeviceRect *rect)
{
    const double a = ctm[0], b = ctm[1], c = ctm[2], d = ctm[3], e = ctm[4], f = ctm[5];
    // For example, a matrix of all zeros has determinant 0 and places nothing.
    if (!(std::fabs(a * d - b * c) >= kDegenerate)) // NaN counts as degenerate
        return false;

    const bool rot = std::fabs(b) > std::fabs(a);
    double xScale, yScale, xShear, yShear;
    if (rot) {
        xScale = -b;
        yScale = -c + a * d / b;
        xShear = d / yScale;
        yShear = -a / b;
    } else {
        xScale = a;
        yScale = -d + b * c / a;
        xShear = -c / yScale;
        yShear = b / a;
    }
    // Every value later converted to int is checked first, because converting an out-of-range
    // double to int is undefined behaviour.
    if (!representable(c + e) || !representable(d + f) || !representable(xScale) || !representable(yScale) ||
        !representable(xShear * yScale) || !representable(yShear * xScale))
        return false;
    // (c + e, d + f) is the device point of the unit square's corner (0, 1).
    const int tx = roundHalf(c + e);
    const int ty = roundHalf(d + f);
    const int sw = static_cast<int>(std::ceil(std::fabs(xScale)));
    const int sh = static_cast<int>(std::ceil(std::fabs(yScale)));
    const int xSign = xScale < 0 ? -1 : 1;
    const int ySign = yScale < 0 ? -1 : 1;

    // Corners are pixel positions, so the far corner is sw - 1 pixels from the first. For example,
    // [200, 0, 0, -100, 50, 300] gives tx 50, ty 200, across 199, down 99, and a box from (50,
    // 200) to (249, 299).
    const int across = xSign * (sw - 1);
    const int down = ySign * (sh - 1);
    const int llx = roundHalf(xShear * down);
    const int lrx = across + roundHalf(xShear * down);
    const Corner corners[4] = {
        {0, 0},
        {across, roundHalf(yShear * across)},
        {llx, down + roundHalf(yShear * llx)},
        {lrx, down + roundHalf(yShear * lrx)},
    };

    DeviceRect box;
    for (int i = 0; i < 4; ++i) {
        // When rotated, the image's columns run along device y, so u and v swap axes.
        const int x = rot ? tx + corners[i].v : tx + corners[i].u;
        const int y = rot ? ty - corners[i].u : ty + corners[i].v;
        box.x0 = i == 0 ? x : std::min(box.x0, x);
        box.x1 = i == 0 ? x : std::max(box.x1, x);
        box.y0 = i == 0 ? y : std::min(box.y0, y);
        box.y1 = i == 0 ? y : std::max(box.y1, y);
    }
    *rect = box;
    return true;
}

long long imageDataBytes(int width, int height, int components, int bits)
{
    // Rows are packed to whole bytes. For example, 10 samples of 3 eight-bit components give 30
    // bytes, and 10 one-bit samples give 2.
    const long long rowBytes = (static_cast<long long>(width) * components * bits + 7) / 8;
    return static_cast<long long>(height) * rowBytes;
}

void discardImageData(Stream *str, long long bytes)
{
    if (!str)
        return;
    str->reset();
    // Reads at most `bytes` characters and stops early at end of data.
    for (long long i = 0; i < bytes; ++i) {
        if (str->getChar() == EOF)
            break;
    }
    str->close();
}

static bool rectOrDiscard(GfxState *state, Stream *str, bool inlineImg, long long dataBytes, DeviceRect *rect)
{
    if (imageRectFromMatrix(state->getCTM(), rect))
        return true;
    // A placed image's data is left for the writer; only a failed placement skips it here.
    if (inlineImg)
        discardImageData(str, dataBytes);
    return false;
}

bool computeImageRect(GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool inlineImg, DeviceRect *rect)
{
    return rectOrDiscard(state, str, inlineImg, imageDataBytes(width, height, colorMap->getNumPixelComps(), colorMap->getBits()), rect);
}

bool computeMaskRect(GfxState *state, Stream *str, int width, int height, bool inlineImg, DeviceRect *rect)
{
    // A mask is counted as a single one-bit component.
    return rectOrDiscard(state, str, inlineImg, imageDataBytes(width, height, 1, 1), rect);
}

} // namespace velquin
