#include "engine/devices/output_dev.h"

#include <algorithm>
#include <cmath>

namespace velquin {

namespace {
constexpr double kFarthestPixel = 1e8;
} // namespace

// Out of line, so that the base's virtual table is emitted once, here.
OutputDev::~OutputDev() = default;

double deviceCoordinate(double v)
{
    return std::isnan(v) ? 0 : std::clamp(v, -kFarthestPixel, kFarthestPixel);
}

int devicePixels(double v)
{
    return static_cast<int>(deviceCoordinate(v));
}

} // namespace velquin
