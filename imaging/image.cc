/*
 * Implements Image as a raster stored bottom-up with rows padded to 4 bytes, where row(y) maps a y
 * counted from the top onto memory, so flip() only toggles bottomUp_. Rasters enter through
 * create_from_array, adopt or load. They are changed in place by mirror and decrease_bpp_8, and
 * leave through encode and save, which dispatch on the type to the codec functions. The palettes
 * and the row converters that the codecs share live here too.
 */
#include "imaging/image.h"

#include <cstring>
#include <new>
#include <utility>

#include "imaging/codecs.h"
#include "imaging/palette.h"
#include "platform/whole_file.h"

namespace velquin::imaging {

std::vector<Rgb> mono_palette()
{
    return {{0, 0, 0}, {255, 255, 255}};
}

// Index i maps to (i, i, i), so an 8-bit pixel value is its own grey level.
std::vector<Rgb> grey_palette()
{
    std::vector<Rgb> p(256);
    for (int i = 0; i < 256; ++i)
        p[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    return p;
}

int Image::stride_for(int width, int bpp)
{
    // Bits are rounded up to whole 32-bit words: width 10 at 24 bits gives (240 + 31) / 32 = 8
    // words, or 32 bytes; at 1 bit it gives 1 word, or 4 bytes. The 64-bit product cannot overflow
    // int.
    return static_cast<int>(((static_cast<int64_t>(width) * bpp + 31) / 32) * 4);
}

bool Image::create_from_array(const uint8_t *rows, int width, int height, int bpp, int rowSize, bool flipRows)
{
    if (!rows || width <= 0 || height <= 0 || (bpp != 1 && bpp != 8 && bpp != 24))
        return false;
    // Bytes actually used by a source row; the rest of the stride is padding.
    const int64_t rowBytes = (static_cast<int64_t>(width) * bpp + 7) / 8;
    // Rejects source rows shorter than the pixels need and caps a row at 2^28 bytes.
    if (rowSize < rowBytes || rowBytes > (1 << 28))
        return false;
    const int stride = stride_for(width, bpp);
    Raster bits;
    // An allocation failure is reported as false instead of throwing.
    try {
        bits.resize(static_cast<size_t>(stride) * height);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int i = 0; i < height; ++i) {
        uint8_t *dst = bits.data() + static_cast<size_t>(i) * stride;
        std::memcpy(dst, rows + static_cast<size_t>(i) * rowSize, rowBytes);
        // Raster does not zero its memory, so the padding is cleared here.
        std::memset(dst + rowBytes, 0, stride - rowBytes);
    }
    adopt(std::move(bits), width, height, bpp, bpp == 1 ? mono_palette() : bpp == 8 ? grey_palette() : std::vector<Rgb>());
    // Memory row 0 is the bottom row: the first array row lands at the bottom unless flipped.
    bottomUp_ = !flipRows;
    return true;
}

void Image::adopt(Raster bits, int width, int height, int bpp, std::vector<Rgb> palette)
{
    bits_ = std::move(bits);
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    stride_ = stride_for(width, bpp);
    palette_ = std::move(palette);
    // Every adopted raster is taken as bottom-up; create_from_array changes this afterwards when
    // asked to flip.
    bottomUp_ = true;
}

bool Image::is_grey() const
{
    if (bpp_ == 24)
        return false;
    // A 1-bit image counts as grey only with the black-then-white palette, and an 8-bit image only
    // with the exact 256-step ramp.
    return palette_ == (bpp_ == 1 ? mono_palette() : grey_palette());
}

Rgb Image::pixel(int x, int y) const
{
    const uint8_t *r = row(y);
    if (bpp_ == 24)
        return {r[3 * x + 2], r[3 * x + 1], r[3 * x]};
    // 1-bit pixels are packed most significant bit first: x = 10 is bit 7 - 2 = 5 of byte 1.
    const int index = bpp_ == 8 ? r[x] : (r[x >> 3] >> (7 - (x & 7))) & 1;
    // An index past the end of the palette reads as black.
    return index < static_cast<int>(palette_.size()) ? palette_[index] : Rgb{0, 0, 0};
}

void Image::flip()
{
    // Only the row mapping changes; no bytes move.
    bottomUp_ = !bottomUp_;
}

void Image::mirror()
{
    for (int y = 0; y < height_; ++y) {
        uint8_t *r = row(y);
        if (bpp_ == 24) {
            // Swaps pixels from both ends towards the middle; the centre pixel of an odd width
            // stays where it is.
            for (int a = 0, b = width_ - 1; a < b; ++a, --b)
                for (int k = 0; k < 3; ++k)
                    std::swap(r[3 * a + k], r[3 * b + k]);
        } else if (bpp_ == 8) {
            for (int a = 0, b = width_ - 1; a < b; ++a, --b)
                std::swap(r[a], r[b]);
        } else {
            for (int a = 0, b = width_ - 1; a < b; ++a, --b) {
                // Reads both bits before writing, then clears each target bit with the mask 0x80
                // >> (x & 7) and sets the other pixel's value.
                const int va = (r[a >> 3] >> (7 - (a & 7))) & 1, vb = (r[b >> 3] >> (7 - (b & 7))) & 1;
                r[a >> 3] = static_cast<uint8_t>((r[a >> 3] & ~(0x80 >> (a & 7))) | (vb << (7 - (a & 7))));
                r[b >> 3] = static_cast<uint8_t>((r[b >> 3] & ~(0x80 >> (b & 7))) | (va << (7 - (b & 7))));
            }
        }
    }
}

bool Image::decrease_bpp_8()
{
    if (bpp_ != 24)
        return false;
    const int stride = stride_for(width_, 8);
    Raster bits;
    try {
        bits.assign(static_cast<size_t>(stride) * height_, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    const StandardPalette &pal = standard_palette();
    for (int y = 0; y < height_; ++y) {
        const uint8_t *in = row(y);
        // Writes rows at height - 1 - y so the new raster is bottom-up, as adopt assumes, whatever
        // the old orientation was.
        uint8_t *out = bits.data() + static_cast<size_t>(height_ - 1 - y) * stride;
        for (int x = 0; x < width_; ++x)
            out[x] = pal.nearest(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
    }
    const int xDpi = xDpi_, yDpi = yDpi_;
    adopt(std::move(bits), width_, height_, 8, pal.entries());
    xDpi_ = xDpi;
    yDpi_ = yDpi;
    return true;
}

void Image::set_codec_option(int option, int type)
{
    // Types outside 0 to kTypeSlots - 1 are ignored when set and read back as kNoCodecOption.
    if (type >= 0 && type < kTypeSlots)
        codecOptions_[type] = option;
}

int Image::codec_option(int type) const
{
    return type >= 0 && type < kTypeSlots ? codecOptions_[type] : kNoCodecOption;
}

void Image::set_jpeg_quality(int quality)
{
    if (quality >= 1 && quality <= 100)
        jpegQuality_ = quality;
}

bool Image::encode(FILE *out, int type) const
{
    // An empty image, with width 0, is never encoded.
    if (!out || !is_valid())
        return false;
    switch (type) {
    case kTypeBmp: return encode_bmp(*this, out);
    case kTypeGif: return encode_gif(*this, out);
    case kTypeJpeg: return encode_jpeg(*this, out);
    case kTypePng: return encode_png(*this, out);
    case kTypeTiff: return encode_tiff(*this, out);
    case kTypeTga: return encode_tga(*this, out);
    case kTypePcx: return encode_pcx(*this, out);
    // kTypeUnknown, 5 and unlisted values have no encoder.
    default: return false;
    }
}

bool Image::save(const std::string &path, int type) const
{
    if (path.empty() || !is_valid())
        return false;
    // Encoding runs inside the callback given to write_whole_file, on the stream that call
    // provides.
    return platform::write_whole_file(path, [&](FILE *out) { return encode(out, type); });
}

bool Image::load(const std::string &path, int type)
{
    // Only BMP and JPEG have decoders.
    if (type != kTypeBmp && type != kTypeJpeg)
        return false;
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    // Decoding into a separate Image keeps this one untouched when decoding fails.
    Image decoded;
    const bool ok = type == kTypeBmp ? decode_bmp(in, &decoded) : decode_jpeg(in, &decoded);
    // The file is closed before the result is checked, on both paths.
    std::fclose(in);
    if (!ok)
        return false;
    // The decoded raster replaces this image; the encoder settings stay.
    bits_ = std::move(decoded.bits_);
    palette_ = std::move(decoded.palette_);
    width_ = decoded.width_;
    height_ = decoded.height_;
    bpp_ = decoded.bpp_;
    stride_ = decoded.stride_;
    bottomUp_ = decoded.bottomUp_;
    xDpi_ = decoded.xDpi_;
    yDpi_ = decoded.yDpi_;
    return true;
}

void row_to_grey(const Image &image, int y, uint8_t *out)
{
    const uint8_t *r = image.row(y);
    const int w = image.width();
    // 8-bit grey rows already hold levels and are copied as they are; any other depth is read as
    // 1-bit, where bit 1 becomes 255.
    if (image.bpp() == 8) {
        std::memcpy(out, r, w);
        return;
    }
    for (int x = 0; x < w; ++x)
        out[x] = ((r[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
}

void row_to_bgr(const Image &image, int y, uint8_t *out)
{
    const int w = image.width();
    // 24-bit rows are already blue, green, red; lower depths go through the palette via pixel().
    if (image.bpp() == 24) {
        std::memcpy(out, image.row(y), 3 * static_cast<size_t>(w));
        return;
    }
    for (int x = 0; x < w; ++x) {
        const Rgb c = image.pixel(x, y);
        out[3 * x] = c.b;
        out[3 * x + 1] = c.g;
        out[3 * x + 2] = c.r;
    }
}

} // namespace velquin::imaging
