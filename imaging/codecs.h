// The format encoders and decoders behind Image::save, Image::encode and Image::load.
#ifndef VELQUIN_IMAGING_CODECS_H
#define VELQUIN_IMAGING_CODECS_H

#include <cstdio>

#include "imaging/image.h"

namespace velquin::imaging {

bool encode_bmp(const Image &image, FILE *out);
bool encode_pcx(const Image &image, FILE *out);
bool encode_tga(const Image &image, FILE *out);
bool encode_png(const Image &image, FILE *out);
bool encode_jpeg(const Image &image, FILE *out);
bool encode_gif(const Image &image, FILE *out);
bool encode_tiff(const Image &image, FILE *out);

bool decode_bmp(FILE *in, Image *image);
bool decode_jpeg(FILE *in, Image *image);

// One row of an image of any depth as 8-bit grey (only for grey images) or as blue, green,
// red; `out` holds width (or 3 × width) bytes.
void row_to_grey(const Image &image, int y, uint8_t *out);
void row_to_bgr(const Image &image, int y, uint8_t *out);

} // namespace velquin::imaging

#endif
