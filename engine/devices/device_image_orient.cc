/*
 * Rewrites a written image so it stands as on the page. imageOrientation reads transpose, mirror
 * and flip flags from the matrix's linear part. orientImageFile reloads the file through the
 * imaging layer, exchanges rows and columns first, then mirrors, then flips, and saves over the
 * same path in the same format.
 */
#include "engine/devices/device_image_orient.h"

#include <cmath>
#include <new>

#include "imaging/image.h"

namespace velquin {

namespace {

// The image with rows and columns exchanged, in its depth and palette.
bool transposed(const imaging::Image &src, imaging::Image *dst)
{
    const int width = src.height(), height = src.width(), bpp = src.bpp();
    const int stride = imaging::Image::stride_for(width, bpp);
    imaging::Raster bits;
    try {
        bits.assign(static_cast<size_t>(stride) * height, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        // The raster is stored bottom-up, so output row y lands at height - 1 - y.
        uint8_t *out = bits.data() + static_cast<size_t>(height - 1 - y) * stride; // bottom-up
        for (int x = 0; x < width; ++x) {
            const uint8_t *in = src.row(x);
            if (bpp == 24) {
                for (int k = 0; k < 3; ++k)
                    out[3 * x + k] = in[3 * y + k];
            } else if (bpp == 8) {
                out[x] = in[y];
            } else if ((in[y >> 3] >> (7 - (y & 7))) & 1) {
                out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        }
    }
    // The palette is kept, so 1- and 8-bit indices still mean the same colours.
    dst->adopt(std::move(bits), width, height, bpp, src.palette());
    return true;
}

} // namespace

ImageOrientation imageOrientation(const double ctm[6])
{
    const double a = ctm[0], b = ctm[1], c = ctm[2], d = ctm[3];
    ImageOrientation o;
    if (std::fabs(b) > std::fabs(a)) {
        // Columns run vertically: after the exchange the file's x follows the rows (-c) and
        // its y the columns (b).
        o.transpose = true;
        o.mirror = c > 0;
        // For example, [0, -100, 100, 0] sets all three flags, while an upright [200, 0, 0, -100]
        // sets none.
        o.flip = b < 0;
    } else {
        o.mirror = a < 0;
        o.flip = d > 0;
    }
    return o;
}

void orientImageFile(const ImageOrientation &orientation, const DeviceImageFile &file)
{
    // An unturned file is not touched, so a copied JPEG keeps its bytes.
    if (orientation.asWritten())
        return;
    const int type = file.isJpeg ? imaging::kTypeJpeg : imaging::kTypeBmp;
    imaging::Image image;
    if (!image.load(file.ansiPath, type))
        return;
    if (orientation.transpose) {
        imaging::Image turned;
        // If the transpose cannot be allocated, the file stays exactly as written, without
        // mirroring or flipping.
        if (!transposed(image, &turned))
            return;
        image = std::move(turned);
    }
    if (orientation.mirror)
        image.mirror();
    if (orientation.flip)
        image.flip();
    image.save(file.ansiPath, type);
}

} // namespace velquin
