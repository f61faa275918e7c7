// PNG through libpng: grey at 1 or 8 bits, a palette image, or RGB at 24 bits.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

#include "imaging/byte_writer.h"
#include "imaging/codecs.h"

namespace velquin::imaging {

namespace {

// Zlib level of the page images: level 6 costs a third of the time of level 9 for files a
// few per cent larger on rendered pages.
constexpr int kCompressionLevel = 6;

void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

// Everything that libpng may jump over lives in the caller's frame, set up before setjmp.
bool writePng(png_structp png, png_infop info, const Image &image, FILE *out, const std::vector<png_color> &palette)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, out);
    png_set_compression_level(png, kCompressionLevel);
    const int bpp = image.bpp();
    const bool grey = image.is_grey();
    const int colourType = bpp == 24 ? PNG_COLOR_TYPE_RGB : grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, image.width(), image.height(), bpp == 1 ? 1 : 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_pHYs(png, info, pixels_per_metre(image.xdpi()), pixels_per_metre(image.ydpi()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (bpp == 24)
        png_set_bgr(png);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.row(y)));
    png_write_end(png, info);
    return true;
}

} // namespace

bool encode_png(const Image &image, FILE *out)
{
    std::vector<png_color> palette;
    for (const Rgb &c : image.palette())
        palette.push_back({c.r, c.g, c.b});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    const bool ok = info && writePng(png, info, image, out, palette);
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace velquin::imaging
