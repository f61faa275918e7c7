// Decoders of the format libraries (and ImageMagick) that check the files our kit writes:
// each gives the picture as 8-bit RGB, top row first.
#ifndef VELQUIN_TESTS_SUPPORT_PEER_DECODERS_H
#define VELQUIN_TESTS_SUPPORT_PEER_DECODERS_H

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace peers {

// Holds a decoded image; decoders below leave width at 0 when they fail, so ok() reports failure.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel
    // The picture is valid only when the buffer holds exactly width*height RGB triples.
    bool ok() const { return width > 0 && rgb.size() == static_cast<size_t>(width) * height * 3; }
    // The offset is (y*width + x)*3; for example, (1,2) in a 4-wide picture starts at byte 27. No
    // bounds check is made.
    const uint8_t *at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

inline Picture pngPicture(const std::string &path)
{
    Picture p;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return p;
    // The format is set before PNG_IMAGE_SIZE because that size depends on it; RGB makes libpng
    // expand grey and palette images and drop alpha.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means tightly packed rows of width*3 bytes.
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr))
        return p;
    p.width = static_cast<int>(img.width);
    p.height = static_cast<int>(img.height);
    p.rgb = std::move(buf);
    return p;
}

// Components of the JPEG stream (1 or 3) are reported through `components`.
inline Picture jpegPicture(const std::string &path, int *components = nullptr, int *xDensity = nullptr, int *unit = nullptr)
{
    Picture p;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return p;
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    // The header values are taken before decompression, so `components` gives the stream's own
    // count even though the output below is forced to RGB.
    if (components)
        *components = d.num_components;
    if (xDensity)
        *xDensity = d.X_density;
    if (unit)
        *unit = d.density_unit;
    // Requesting RGB output makes a 1-component JPEG come back as three equal samples, matching
    // the other decoders.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    p.width = static_cast<int>(d.output_width);
    p.height = static_cast<int>(d.output_height);
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    while (d.output_scanline < d.output_height) {
        // Each scanline is written straight into its row of the picture, top row first.
        JSAMPROW row = p.rgb.data() + static_cast<size_t>(d.output_scanline) * p.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return p;
}

// `version` receives the 6-byte signature.
inline Picture gifPicture(const std::string &path, std::string *version = nullptr, std::vector<uint8_t> *indices = nullptr)
{
    Picture p;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return p;
    // Only the first image of the file is decoded; a file with no image leaves the picture empty.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        if (version) {
            // The signature is read from the file bytes directly, with a second open separate from
            // the decoder.
            FILE *f = std::fopen(path.c_str(), "rb");
            char sig[7] = {};
            if (f && std::fread(sig, 1, 6, f) == 6)
                *version = sig;
            if (f)
                std::fclose(f);
        }
        const SavedImage &img = gif->SavedImages[0];
        // The image's local colour table wins over the global one.
        const ColorMapObject *map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
        // The picture takes the logical screen size and reads RasterBits as that many indices.
        p.width = gif->SWidth;
        p.height = gif->SHeight;
        p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
        for (int i = 0; i < p.width * p.height; ++i) {
            const GifColorType c = map->Colors[img.RasterBits[i]];
            p.rgb[3 * i] = c.Red;
            p.rgb[3 * i + 1] = c.Green;
            p.rgb[3 * i + 2] = c.Blue;
        }
        if (indices)
            indices->assign(img.RasterBits, img.RasterBits + p.width * p.height);
    }
    // The GIF handle is closed on both the success and failure paths.
    DGifCloseFile(gif, &error);
    return p;
}

// Page `page` (0-based) of a TIFF file.
inline Picture tiffPicture(const std::string &path, int page = 0)
{
    Picture p;
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return p;
    // TIFFSetDirectory picks the page; when the page does not exist, the picture stays empty.
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(page))) {
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
        // ORIENTATION_TOPLEFT makes row 0 the top row. stopOnError 0 lets a partly damaged image
        // still be read.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            p.width = static_cast<int>(w);
            p.height = static_cast<int>(h);
            p.rgb.resize(raster.size() * 3);
            for (size_t i = 0; i < raster.size(); ++i) {
                // Each raster word packs RGBA; the macros take out the channels and alpha is
                // dropped.
                p.rgb[3 * i] = TIFFGetR(raster[i]);
                p.rgb[3 * i + 1] = TIFFGetG(raster[i]);
                p.rgb[3 * i + 2] = TIFFGetB(raster[i]);
            }
        }
    }
    TIFFClose(tif);
    return p;
}

// ImageMagick's reading of any file we write (the real convert, not a stand-in).
inline Picture magickPicture(const std::string &path)
{
    Picture p;
    // convert writes a binary PPM to standard output, and -depth 8 keeps the maxval at 255, which
    // the check below needs.
    const std::string cmd = "/usr/bin/convert '" + path + "' -depth 8 ppm:- 2>/dev/null";
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return p;
    int w = 0, h = 0, max = 0;
    // The space in the format matches any run of whitespace; fgetc then eats the single whitespace
    // byte after the maxval, where the samples begin.
    if (std::fscanf(pipe, "P6 %d %d %d", &w, &h, &max) == 3 && max == 255 && std::fgetc(pipe) != EOF) {
        p.rgb.resize(static_cast<size_t>(w) * h * 3);
        // The width and height are set only after a full read, so short output leaves the picture
        // not ok().
        if (std::fread(p.rgb.data(), 1, p.rgb.size(), pipe) == p.rgb.size()) {
            p.width = w;
            p.height = h;
        }
    }
    pclose(pipe);
    return p;
}

// A PPM (P6) or PGM (P5) or PBM (P4) file as pdftoppm writes them.
inline Picture pnmPicture(const std::string &path)
{
    Picture p;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return p;
    char kind[3] = {};
    int w = 0, h = 0, max = 1;
    // P4 has no maxval field, so only the other kinds read one. A header that cannot be parsed
    // returns an empty picture.
    if (std::fscanf(f, "%2s %d %d", kind, &w, &h) != 3 || (std::strcmp(kind, "P4") != 0 && std::fscanf(f, "%d", &max) != 1)) {
        std::fclose(f);
        return p;
    }
    // This eats the single whitespace byte that ends the header.
    std::fgetc(f);
    p.width = w;
    p.height = h;
    p.rgb.resize(static_cast<size_t>(w) * h * 3);
    if (std::strcmp(kind, "P6") == 0) {
        // On a short read, the width is set to 0 so that ok() fails.
        if (std::fread(p.rgb.data(), 1, p.rgb.size(), f) != p.rgb.size())
            p.width = 0;
    } else if (std::strcmp(kind, "P5") == 0) {
        std::vector<uint8_t> g(static_cast<size_t>(w) * h);
        if (std::fread(g.data(), 1, g.size(), f) != g.size())
            p.width = 0;
        for (size_t i = 0; i < g.size(); ++i)
            p.rgb[3 * i] = p.rgb[3 * i + 1] = p.rgb[3 * i + 2] = g[i];
    } else {
        // PBM rows are padded to whole bytes; for example, a width of 10 gives 2 bytes per row.
        const int rowBytes = (w + 7) / 8;
        std::vector<uint8_t> b(static_cast<size_t>(rowBytes) * h);
        if (std::fread(b.data(), 1, b.size(), f) != b.size())
            p.width = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Bits run from the most significant bit first, so pixel x is bit 7 - x%8 of byte
                // x/8.
                const uint8_t v = ((b[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) ? 0 : 255; // PBM: 1 is black
                uint8_t *px = p.rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
                px[0] = px[1] = px[2] = v;
            }
    }
    std::fclose(f);
    return p;
}

// Largest difference of any sample.
inline int maxDifference(const Picture &a, const Picture &b)
{
    if (a.width != b.width || a.height != b.height)
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const int d = a.rgb[i] > b.rgb[i] ? a.rgb[i] - b.rgb[i] : b.rgb[i] - a.rgb[i];
        if (d > worst)
            worst = d;
    }
    return worst;
}

// Mean absolute difference of the samples.
inline double meanDifference(const Picture &a, const Picture &b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 256;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        sum += a.rgb[i] > b.rgb[i] ? a.rgb[i] - b.rgb[i] : b.rgb[i] - a.rgb[i];
    // The mean runs over samples, not pixels; for example, one sample off by 12 in a 2x2 RGB
    // picture gives 12/12 = 1.
    return sum / a.rgb.size();
}

} // namespace peers

#endif
