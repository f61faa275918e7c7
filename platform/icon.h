// The program's own icon resources (LoadIcon on the program's instance).
#ifndef VELQUIN_PLATFORM_ICON_H
#define VELQUIN_PLATFORM_ICON_H

#include "velquin_plugin.h"

namespace velquin::platform {

// The resource number of the application icon.
constexpr int kApplicationIcon = 32512;

// The icon of that resource number, built into the program and valid until it exits; null
// for a number the program has no icon for.
const PlugIcon *load_icon(int resource);

} // namespace velquin::platform

#endif
