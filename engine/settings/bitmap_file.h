// Writes a window-system bitmap to a BMP file. Kept for callers of the engine's internals;
// no export uses it.
#ifndef VELQUIN_ENGINE_SETTINGS_BITMAP_FILE_H
#define VELQUIN_ENGINE_SETTINGS_BITMAP_FILE_H

#include "platform/bitmap.h"

namespace velquin {

// 1 when the file was written, 0 otherwise (no bitmap, no memory, file not created).
int saveBitmapToFile(const platform::Bitmap *bitmap, const char *fileName);

} // namespace velquin

#endif
