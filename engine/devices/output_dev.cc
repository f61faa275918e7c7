#include "engine/devices/output_dev.h"

namespace velquin {

// Out of line, so that the base's virtual table is emitted once, here.
OutputDev::~OutputDev() = default;

} // namespace velquin
