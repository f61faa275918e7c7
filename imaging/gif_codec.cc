// GIF through giflib, signature "GIF89a". A 24-bit image is reduced to the standard palette
// first (on a copy); 1- and 8-bit images keep their palettes.
#include <gif_lib.h>

#include <vector>

#include "imaging/codecs.h"

namespace velquin::imaging {

namespace {

// Output callback for giflib: UserData is the FILE given to EGifOpen, and the return value is the
// count of bytes written.
int writeToFile(GifFileType *gif, const GifByteType *data, int length)
{
    return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(length), static_cast<FILE *>(gif->UserData)));
}

bool writeGif(GifFileType *gif, const Image &image)
{
    std::vector<GifColorType> colours;
    for (const Rgb &c : image.palette())
        colours.push_back({c.r, c.g, c.b});
    // GIF colour maps hold 2^depth entries, so a 1-bit image gets 2 and any other image gets 256,
    // with shorter palettes padded with black.
    const int depth = image.bpp() == 1 ? 1 : 8;
    colours.resize(static_cast<size_t>(1) << depth, GifColorType{0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    if (!map)
        return false;
    // Passing true selects the GIF89a signature.
    EGifSetGifVersion(gif, true);
    // The screen and the single image both cover the whole raster, with no interlace and no local
    // colour map.
    bool ok = EGifPutScreenDesc(gif, image.width(), image.height(), depth, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(image.width()));
    for (int y = 0; ok && y < image.height(); ++y) {
        const uint8_t *row = image.row(y);
        if (image.bpp() == 8) {
            // 8-bit rows already hold one palette index per byte; the cast only satisfies the
            // non-const parameter.
            ok = EGifPutLine(gif, const_cast<GifPixelType *>(row), image.width()) == GIF_OK;
        } else {
            // Unpacks a 1-bit row, most significant bit first, to one index per byte.
            for (int x = 0; x < image.width(); ++x)
                line[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            ok = EGifPutLine(gif, line.data(), image.width()) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    return ok;
}

} // namespace

bool encode_gif(const Image &image, FILE *out)
{
    // GIF stores width and height in 16 bits.
    if (image.width() > 65535 || image.height() > 65535)
        return false;
    if (image.bpp() == 24) {
        Image reduced = image;
        // Reduces a copy, then recurses with the 8-bit result, which takes the path below.
        return reduced.decrease_bpp_8() && encode_gif(reduced, out);
    }
    int error = 0;
    GifFileType *gif = EGifOpen(out, writeToFile, &error);
    if (!gif)
        return false;
    const bool ok = writeGif(gif, image);
    // The file is closed even after a failed write; success needs both the close and the write.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

} // namespace velquin::imaging
