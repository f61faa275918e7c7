#include "engine/devices/device_image_orient.h"

#include <cmath>

#include "imaging/image.h"

namespace velquin {

namespace {

constexpr double kNear = 0.01;

bool nearZero(float v)
{
    return std::fabs(static_cast<double>(v)) < kNear;
}

bool above(float v)
{
    return static_cast<double>(v) > kNear;
}

} // namespace

ImageOrientation imageOrientation(const CtmUpdate &ctm)
{
    const float a = ctm.m11, b = ctm.m12, c = ctm.m21, d = ctm.m22;
    const bool flip =
        (nearZero(a) && nearZero(d) && above(b) && above(c)) || (nearZero(b) && nearZero(c) && above(a) && static_cast<double>(d) < -kNear);
    if (flip)
        return ImageOrientation::Flip;
    if (above(b) && above(c))
        return ImageOrientation::Mirror;
    return ImageOrientation::AsWritten;
}

void orientImageFile(const CtmUpdate &ctm, const DeviceImageFile &file)
{
    const ImageOrientation orientation = imageOrientation(ctm);
    if (orientation == ImageOrientation::AsWritten)
        return;
    const int type = file.isJpeg ? imaging::kTypeJpeg : imaging::kTypeBmp;
    imaging::Image image;
    if (!image.load(file.ansiPath, type))
        return;
    if (orientation == ImageOrientation::Mirror)
        image.mirror();
    else
        image.flip();
    image.save(file.ansiPath, type);
}

} // namespace velquin
