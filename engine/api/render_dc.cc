// RenderDC: one page at a small resolution, stretched onto the caller's device context.
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "engine/api/pages_to_images.h"
#include "engine/api/page_geometry.h"
#include "engine/settings/engine_settings.h"
#include "platform/device_context.h"

namespace velquin {
namespace {

constexpr int kMinDpi = 15;
constexpr int kMaxDpi = 100;
constexpr int kFallbackDpi = 50;

// Whether the raster of the page's media box at `dpi` stays within what the engine renders (the
// image exports' limit). A document may give any size; poppler would size its bitmap from it
// in int arithmetic.
bool rasterFits(PDFDoc *doc, int page, int dpi)
{
    const double w = getPageMediaWidthRotated(doc, page) * dpi / 72, h = getPageMediaHeightRotated(doc, page) * dpi / 72;
    if (!(w < 1e9 && h < 1e9))
        return false; // NaN too
    const long long pixels = std::max(1LL, std::llround(w)) * std::max(1LL, std::llround(h));
    return 3 * pixels <= kMaxPageRasterBytes;
}

int renderOnto(VqDC *hdc, PDFDoc *doc, int page, int dpi, int xDest, int yDest, int destWidth, int destHeight)
{
    if (page < 1 || page > doc->getNumPages())
        return -1;
    if (dpi < kMinDpi || dpi > kMaxDpi)
        dpi = kFallbackDpi;
    if (!rasterFits(doc, page, dpi))
        return -1;
    SplashColor paper = {255, 255, 255, 0};
    SplashOutputDev out(splashModeBGR8, 1, false, paper, true);
    applyRasterSettings(&out);
    out.startDoc(doc);
    // The whole media box, what lies outside the crop box included.
    doc->displayPage(&out, page, dpi, dpi, 0, true, false, false);
    SplashBitmap *bitmap = out.getBitmap();
    const int width = out.getBitmapWidth(), height = out.getBitmapHeight();
    if (!bitmap || width <= 0 || height <= 0)
        return 0;

    // Device-independent bitmaps need rows of a multiple of 4 bytes: widen by white pixels.
    const uint8_t *rows = bitmap->getDataPtr();
    int drawnWidth = width;
    std::vector<uint8_t> widened;
    if (const int r = width % 4) {
        const int e = 4 - r;
        drawnWidth = width + e;
        const size_t rowBytes = 3 * static_cast<size_t>(drawnWidth);
        try {
            widened.assign(rowBytes * height, 255);
        } catch (const std::bad_alloc &) {
            return 0; // nothing drawn
        }
        for (int i = 0; i < height; ++i)
            std::memcpy(widened.data() + i * rowBytes, rows + static_cast<size_t>(i) * bitmap->getRowSize(),
                        3 * static_cast<size_t>(width));
        rows = widened.data();
    }

    platform::BitmapInfo info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = drawnWidth;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = platform::kBiRgb;
    platform::stretch_dib_bits(reinterpret_cast<platform::DeviceContext *>(hdc), xDest, yDest, destWidth, destHeight, 0, 0, drawnWidth,
                               height, rows, &info, platform::kDibRgbColors, platform::kSrcCopy);
    return 0;
}

} // namespace
} // namespace velquin

extern "C" {

VELQUIN_API int VELQUIN_CALL RenderDC(VqDC *hdc, VqHandle handle, int page, int dpi, int xDest, int yDest, int destWidth, int destHeight)
{
    return velquin::exportGuard(-1, [&] {
        PDFDoc *doc = velquin::documentFromHandle(handle);
        if (!doc)
            return -1;
        return velquin::renderOnto(hdc, doc, page, dpi, xDest, yDest, destWidth, destHeight);
    });
}

} // extern "C"
