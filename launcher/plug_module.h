// Creating, running and releasing a plug-in module.
#ifndef VELQUIN_LAUNCHER_PLUG_MODULE_H
#define VELQUIN_LAUNCHER_PLUG_MODULE_H

#include "velquin_plugin.h"

namespace velquin::launcher {

// The module of that name from this process's registry, created and initialised, or null.
// A module whose InitInstance says no is released once. Nothing thrown escapes.
PlugModule *CreatePlugModule(const char *name);

// Runs the module, then releases it; nothing thrown escapes, and Release follows even a Run
// that threw.
void RunAndRelease(PlugModule *module, const PlugIcon *icon, const char *title);

} // namespace velquin::launcher

#endif
