/*
 * Reports a fixed true-colour display depth of 24 bits per pixel.
 */
#include "platform/bitmap.h"

namespace velquin::platform {

int display_bits_per_pixel()
{
    return 24;
}

} // namespace velquin::platform
