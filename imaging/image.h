// Our imaging kit: a raster of 1, 8 or 24 bits a pixel with its palette, resolutions and
// per-format encoder options, saved and loaded by image type.
//
// Rows are kept as a device-independent bitmap keeps them: bottom-up, each row padded to a
// multiple of 4 bytes. create_from_array therefore takes the first array row as the bottom
// row unless asked to flip; flip() turns the image upside down (cheaply: it swaps the order
// in which the rows are read).
#ifndef VELQUIN_IMAGING_IMAGE_H
#define VELQUIN_IMAGING_IMAGE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velquin::imaging {

// Image types, numbered as the callers of the kit know them.
enum ImageType : int {
    kTypeUnknown = 0,
    kTypeBmp = 1,
    kTypeGif = 2,
    kTypeJpeg = 3,
    kTypePng = 4,
    kTypeTiff = 6,
    kTypeTga = 7,
    kTypePcx = 8,
};
constexpr int kTypeSlots = 9;

constexpr int kDefaultDpi = 96;
constexpr int kDefaultJpegQuality = 90;
// A codec option that was never set.
constexpr int kNoCodecOption = -1;

// Raster bytes that are not zeroed when allocated: page rasters are overwritten whole at
// once, and zeroing a page first would cost as much as copying it.
template<typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template<typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template<typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept
    { }
    template<typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template<typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
using Raster = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};

class Image {
public:
    Image() = default;

    // Copies `height` rows of `rowSize` bytes. Depth 1: 8 pixels a byte, most significant bit
    // leftmost, palette black (0) and white (1). Depth 8: grey, 0 black to 255 white. Depth
    // 24: blue, green, red. False (image unchanged) for another depth, a size of 0 or below,
    // a row size too small for the width, or a raster that cannot be allocated.
    bool create_from_array(const uint8_t *rows, int width, int height, int bpp, int rowSize, bool flipRows);

    bool is_valid() const { return width_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bpp() const { return bpp_; }
    // Bytes a stored row holds (padded to 4).
    int stride() const { return stride_; }
    // Row y counted from the top.
    const uint8_t *row(int y) const { return bits_.data() + static_cast<size_t>(bottomUp_ ? height_ - 1 - y : y) * stride_; }
    uint8_t *row(int y) { return bits_.data() + static_cast<size_t>(bottomUp_ ? height_ - 1 - y : y) * stride_; }

    // Palette of a 1- or 8-bit image (2 or 256 entries); empty at 24 bits.
    const std::vector<Rgb> &palette() const { return palette_; }
    // Whether the palette is the plain ramp from black to white of its depth.
    bool is_grey() const;
    // Colour of pixel (x, y), y from the top.
    Rgb pixel(int x, int y) const;

    void flip(); // upside down
    void mirror(); // left to right

    // Reduces a 24-bit image to 8 bits on the kit's standard 256-colour palette, each pixel
    // mapped to the nearest entry (no error diffusion). False when not 24 bits.
    bool decrease_bpp_8();

    // Resolutions in dots per inch; a value below 1 is stored as 96.
    void set_xdpi(int dpi) { xDpi_ = dpi < 1 ? kDefaultDpi : dpi; }
    void set_ydpi(int dpi) { yDpi_ = dpi < 1 ? kDefaultDpi : dpi; }
    int xdpi() const { return xDpi_; }
    int ydpi() const { return yDpi_; }

    // Per-format encoder option (TIFF: the compression); kNoCodecOption when never set.
    void set_codec_option(int option, int type);
    int codec_option(int type) const;

    // JPEG quality 1 to 100, default 90; other values are ignored.
    void set_jpeg_quality(int quality);
    int jpeg_quality() const { return jpegQuality_; }

    // Writes the image in the format of `type` (replacing an existing file). False when the
    // type cannot hold the image or the file cannot be written; no partial file is left.
    bool save(const std::string &path, int type) const;
    bool encode(FILE *out, int type) const;

    // Reads a BMP or JPEG file. False (image unchanged) for other types or unreadable data.
    bool load(const std::string &path, int type);

    // Takes over an already decoded raster (used by the decoders): `bits` holds `height`
    // rows of stride() bytes, bottom-up.
    void adopt(Raster bits, int width, int height, int bpp, std::vector<Rgb> palette);

    static int stride_for(int width, int bpp);

private:
    Raster bits_;
    std::vector<Rgb> palette_;
    int width_ = 0, height_ = 0, bpp_ = 0, stride_ = 0;
    bool bottomUp_ = true;
    int xDpi_ = kDefaultDpi, yDpi_ = kDefaultDpi;
    int jpegQuality_ = kDefaultJpegQuality;
    int codecOptions_[kTypeSlots] = {kNoCodecOption, kNoCodecOption, kNoCodecOption, kNoCodecOption, kNoCodecOption,
                                     kNoCodecOption, kNoCodecOption, kNoCodecOption, kNoCodecOption};
};

// The black-and-white palette and the grey ramp.
std::vector<Rgb> mono_palette();
std::vector<Rgb> grey_palette();

} // namespace velquin::imaging

#endif
