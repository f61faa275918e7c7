// The test's user-interface module: records each operation with its arguments.
#ifndef VELQUIN_TESTS_QUENMOOR_MODULE_H
#define VELQUIN_TESTS_QUENMOOR_MODULE_H

#include <string>

#include "velquin_plugin.h"

// A module for registry entry `index`. Behaviours: "ok"; "initfalse" (InitInstance says no);
// "throwinit" (InitInstance throws); "throwrun" (Run throws).
PlugModule *new_quenmoor_module(int index, const std::string &behaviour);

#endif
