// BMP: a BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, the palette, bottom-up rows.
#include <cstring>
#include <new>

#include "imaging/bmp_header.h"
#include "imaging/byte_writer.h"
#include "imaging/codecs.h"

namespace velquin::imaging {

bool encode_bmp(const Image &image, FILE *out)
{
    const int bpp = image.bpp();
    // A 24-bit image has no palette; otherwise each entry adds 4 bytes before the pixels, so 256
    // colours put the pixels 1024 bytes after the headers.
    const uint32_t colours = bpp == 24 ? 0 : static_cast<uint32_t>(image.palette().size());
    const uint32_t offset = kBmpHeadersSize + 4 * colours;
    const uint64_t imageSize = static_cast<uint64_t>(image.stride()) * image.height();
    // The file's offset and size fields are 32 bits wide, so a file past that range is refused
    // before anything is written.
    if (offset + imageSize > 0xFFFFFFFFu)
        return false;
    ByteWriter h;
    h.bytes = bmp_headers({.width = static_cast<uint32_t>(image.width()),
                           .height = static_cast<uint32_t>(image.height()),
                           .bitsPerPixel = static_cast<unsigned>(bpp),
                           .pixelOffset = offset,
                           .imageSize = static_cast<uint32_t>(imageSize),
                           .xPixelsPerMetre = pixels_per_metre(image.xdpi()),
                           .yPixelsPerMetre = pixels_per_metre(image.ydpi()),
                           .colours = colours});
    // Each palette entry is written as blue, green, red and a zero byte.
    for (const Rgb &c : image.palette()) {
        h.u8(c.b);
        h.u8(c.g);
        h.u8(c.r);
        h.u8(0);
    }
    if (std::fwrite(h.bytes.data(), 1, h.bytes.size(), out) != h.bytes.size())
        return false;
    // Rows go from last to first, each at the image's full stride, the same Image::stride_for
    // length decode_bmp reads per file row.
    for (int y = image.height() - 1; y >= 0; --y)
        if (std::fwrite(image.row(y), 1, image.stride(), out) != static_cast<size_t>(image.stride()))
            return false;
    return true;
}

bool decode_bmp(FILE *in, Image *image)
{
    // The 14-byte file header and the first 40 bytes of the info header, read at fixed offsets.
    uint8_t h[54];
    if (std::fread(h, 1, sizeof h, in) != sizeof h || h[0] != 'B' || h[1] != 'M')
        return false;
    const uint32_t offset = read_u32(h + 10), infoSize = read_u32(h + 14);
    const int32_t width = static_cast<int32_t>(read_u32(h + 18)), rawHeight = static_cast<int32_t>(read_u32(h + 22));
    const int bpp = static_cast<int>(read_u16(h + 28));
    const uint32_t compression = read_u32(h + 30);
    uint32_t colours = read_u32(h + 46);
    // A negative height marks top-down rows; INT32_MIN is refused because negating it overflows,
    // and only uncompressed data is read.
    if (infoSize < 40 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || compression != 0)
        return false;
    if (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    // The pixel count is capped at 2^30 before any buffer is sized from it.
    if (static_cast<int64_t>(width) * height > (int64_t(1) << 30))
        return false;
    std::vector<Rgb> palette;
    if (bpp <= 8) {
        // A colour count of 0, or one larger than the depth allows, means the full 2^bpp entries,
        // e.g. 256 for 8 bits.
        if (colours == 0 || colours > (1u << bpp))
            colours = 1u << bpp;
        // The palette follows the info header, so a header longer than 40 bytes is skipped by its
        // own stated size.
        if (std::fseek(in, 14 + static_cast<long>(infoSize), SEEK_SET) != 0)
            return false;
        std::vector<uint8_t> raw(4 * colours);
        if (std::fread(raw.data(), 1, raw.size(), in) != raw.size())
            return false;
        for (uint32_t i = 0; i < colours; ++i)
            palette.push_back({raw[4 * i + 2], raw[4 * i + 1], raw[4 * i]});
        // Padding with black to 2^bpp entries keeps every pixel index inside the palette.
        palette.resize(1u << bpp, Rgb{0, 0, 0});
    }
    const int fileStride = Image::stride_for(width, bpp);
    // 32-bit pixels become 24-bit: the fourth byte of each is dropped while copying.
    const int outBpp = bpp == 32 ? 24 : bpp;
    const int stride = Image::stride_for(width, outBpp);
    Raster bits;
    std::vector<uint8_t> line(fileStride);
    try {
        bits.assign(static_cast<size_t>(stride) * height, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (std::fseek(in, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    for (int i = 0; i < height; ++i) {
        if (std::fread(line.data(), 1, fileStride, in) != static_cast<size_t>(fileStride))
            return false;
        // Stored bottom-up: file row i of a bottom-up file is memory row i.
        uint8_t *dst = bits.data() + static_cast<size_t>(topDown ? height - 1 - i : i) * stride;
        if (bpp == 32) {
            for (int x = 0; x < width; ++x)
                std::memcpy(dst + 3 * x, line.data() + 4 * x, 3);
        } else {
            std::memcpy(dst, line.data(), stride);
        }
    }
    image->adopt(std::move(bits), width, height, outBpp, std::move(palette));
    // Pixels per metre become dots per inch, rounded: 3780 gives 96.01, so 96.
    image->set_xdpi(static_cast<int>(read_u32(h + 38) * 0.0254 + 0.5));
    image->set_ydpi(static_cast<int>(read_u32(h + 42) * 0.0254 + 0.5));
    return true;
}

} // namespace velquin::imaging
