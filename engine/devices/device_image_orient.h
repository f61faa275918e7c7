// Images whose placement turns them over, left to right or a quarter round are rewritten the
// way the page shows them: the written file is loaded again, turned and saved over itself in
// the same format (a JPEG is therefore re-encoded; every other copied JPEG keeps the PDF's
// bytes). The devices place files axis-aligned, so the file's top must be what stands at the
// top of the image's box on the page.
#ifndef VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_ORIENT_H
#define VELQUIN_ENGINE_DEVICES_DEVICE_IMAGE_ORIENT_H

#include "engine/devices/device_image_file.h"

namespace velquin {

// What turns the file as written (first sample row at the top, first column at the left) into
// the picture as it stands on the device: rows and columns exchanged first, then left to
// right, then upside down.
struct ImageOrientation {
    bool transpose = false;
    bool mirror = false;
    bool flip = false;
    bool asWritten() const { return !transpose && !mirror && !flip; }
    bool operator==(const ImageOrientation &) const = default;
};

// Read from the image's whole matrix at the draw [a b c d e f] (unit square to device pixels,
// y downward): the sample columns run along (a, b), the rows downward along (-c, -d). When the
// columns run more up or down than across (|b| > |a|, as the image box decides too) rows and
// columns are exchanged.
ImageOrientation imageOrientation(const double ctm[6]);

// Applies an orientation to a written file; a file the imaging layer cannot load stays as
// written.
void orientImageFile(const ImageOrientation &orientation, const DeviceImageFile &file);

} // namespace velquin

#endif
