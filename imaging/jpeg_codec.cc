// JPEG through libjpeg(-turbo): one component for grey images, three for colour, the
// density in dots per inch.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "imaging/codecs.h"

namespace velquin::imaging {

namespace {

// pub comes first, so the err pointer that libjpeg passes back can be cast to the whole struct to
// reach jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces libjpeg's default error exit: control returns to the setjmp in compress or decompress,
// which then returns false.
void jpegError(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings and trace messages are dropped.
void jpegMessage(j_common_ptr) { }

// JPEG density fields are 16 bits wide, so larger values are clamped to 65535.
uint16_t density(int dpi)
{
    return static_cast<uint16_t>(dpi > 65535 ? 65535 : dpi);
}

// The caller owns `line` (one converted row) so that nothing with a destructor lives in a
// frame that longjmp leaves.
bool compress(jpeg_compress_struct *c, const Image &image, FILE *out, std::vector<uint8_t> &line)
{
    ErrorManager *err = reinterpret_cast<ErrorManager *>(c->err);
    // setjmp returns nonzero only when jpegError jumps back here.
    if (setjmp(err->jump))
        return false;
    jpeg_create_compress(c);
    jpeg_stdio_dest(c, out);
    const bool grey = image.is_grey();
    c->image_width = static_cast<JDIMENSION>(image.width());
    c->image_height = static_cast<JDIMENSION>(image.height());
    c->input_components = grey ? 1 : 3;
    // JCS_EXT_BGR lets libjpeg-turbo take the raster's blue, green, red byte order directly.
    c->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(c);
    jpeg_set_quality(c, image.jpeg_quality(), TRUE);
    // Unit 1 marks the densities as dots per inch.
    c->density_unit = 1;
    c->X_density = density(image.xdpi());
    c->Y_density = density(image.ydpi());
    jpeg_start_compress(c, TRUE);
    // 8-bit grey and 24-bit rows are fed as stored; 1-bit grey and palette images are converted
    // into line first.
    const bool direct = image.bpp() == (grey ? 8 : 24);
    for (int y = 0; y < image.height(); ++y) {
        JSAMPROW row;
        if (direct) {
            row = const_cast<JSAMPROW>(image.row(y));
        } else {
            if (grey)
                row_to_grey(image, y, line.data());
            else
                row_to_bgr(image, y, line.data());
            row = line.data();
        }
        jpeg_write_scanlines(c, &row, 1);
    }
    jpeg_finish_compress(c);
    return true;
}

bool decompress(jpeg_decompress_struct *d, FILE *in, Raster *bits, int *width, int *height, int *bpp, int *xDpi, int *yDpi)
{
    ErrorManager *err = reinterpret_cast<ErrorManager *>(d->err);
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(d);
    jpeg_stdio_src(d, in);
    jpeg_read_header(d, TRUE);
    // Only one- and three-component files are accepted; any other component count fails.
    if (d->num_components != 1 && d->num_components != 3)
        return false;
    const bool grey = d->num_components == 1;
    d->out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(d);
    *width = static_cast<int>(d->output_width);
    *height = static_cast<int>(d->output_height);
    *bpp = grey ? 8 : 24;
    // Rejects images above 2^30 pixels before the raster is allocated.
    if (static_cast<int64_t>(*width) * *height > (int64_t(1) << 30))
        return false;
    const int stride = Image::stride_for(*width, *bpp);
    bits->assign(static_cast<size_t>(stride) * *height, 0);
    while (d->output_scanline < d->output_height) {
        // Stored bottom-up.
        JSAMPROW row = bits->data() + static_cast<size_t>(*height - 1 - static_cast<int>(d->output_scanline)) * stride;
        jpeg_read_scanlines(d, &row, 1);
    }
    // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per cm gives 118 × 2.54 + 0.5 =
    // 300.22, so 300. With any other unit the values stay 0, which set_xdpi turns into 96.
    if (d->density_unit == 1) {
        *xDpi = d->X_density;
        *yDpi = d->Y_density;
    } else if (d->density_unit == 2) {
        *xDpi = static_cast<int>(d->X_density * 2.54 + 0.5);
        *yDpi = static_cast<int>(d->Y_density * 2.54 + 0.5);
    }
    jpeg_finish_decompress(d);
    return true;
}

} // namespace

bool encode_jpeg(const Image &image, FILE *out)
{
    // 3 × width bytes fit either a converted grey row or a converted BGR row.
    std::vector<uint8_t> line;
    try {
        line.resize(3 * static_cast<size_t>(image.width()));
    } catch (const std::bad_alloc &) {
        return false;
    }
    jpeg_compress_struct c{};
    ErrorManager err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegError;
    err.pub.output_message = jpegMessage;
    const bool ok = compress(&c, image, out, line);
    // Runs whether or not compress jumped out, so the libjpeg state is released on both paths.
    jpeg_destroy_compress(&c);
    return ok;
}

bool decode_jpeg(FILE *in, Image *image)
{
    Raster bits;
    int width = 0, height = 0, bpp = 0, xDpi = 0, yDpi = 0;
    jpeg_decompress_struct d{};
    ErrorManager err{};
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegError;
    err.pub.output_message = jpegMessage;
    bool ok = false;
    // bits->assign inside decompress may throw bad_alloc, which is reported as false.
    try {
        ok = decompress(&d, in, &bits, &width, &height, &bpp, &xDpi, &yDpi);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    jpeg_destroy_decompress(&d);
    if (!ok)
        return false;
    // 8-bit results get the grey ramp, so is_grey holds for them.
    image->adopt(std::move(bits), width, height, bpp, bpp == 8 ? grey_palette() : std::vector<Rgb>());
    image->set_xdpi(xDpi);
    image->set_ydpi(yDpi);
    return true;
}

} // namespace velquin::imaging
