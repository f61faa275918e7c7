// Images whose placement turns them upside down or left to right are rewritten the right way
// round: the written file is loaded again, flipped or mirrored, and saved over itself in the
// same format (a JPEG is therefore re-encoded; every other copied JPEG keeps the PDF's bytes).
#ifndef VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_ORIENT_H
#define VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_ORIENT_H

#include "engine/devices/device_image_file.h"

namespace velquin {

enum class ImageOrientation { AsWritten, Flip, Mirror };

// The rule on the latest updateCTM: flip for (0 b c 0) with b, c > 0.01 or (a 0 0 d) with
// a > 0.01 and d < -0.01; mirror for b, c > 0.01 otherwise. The floats are compared with the
// double constants, so 0.01 stored as a float counts as near zero.
ImageOrientation imageOrientation(const CtmUpdate &ctm);

// Applies the rule to a written file; a file the imaging layer cannot load stays as written.
void orientImageFile(const CtmUpdate &ctm, const DeviceImageFile &file);

} // namespace velquin

#endif
