// Writes a window-system bitmap to a BMP file. Kept for callers of the engine's internals;
// no export uses it.
#ifndef VELQUIN_IMAGING_BITMAP_FILE_H
#define VELQUIN_IMAGING_BITMAP_FILE_H

#include "platform/bitmap.h"

namespace velquin::imaging {

// 1 when the file was written, 0 otherwise (no bitmap, no memory, file not created or not
// written whole, when no part of it stays).
int saveBitmapToFile(const platform::Bitmap *bitmap, const char *fileName);

} // namespace velquin::imaging

#endif
