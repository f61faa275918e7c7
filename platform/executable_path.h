// The running executable's own location (GetModuleFileName of the process image).
#ifndef VELQUIN_PLATFORM_EXECUTABLE_PATH_H
#define VELQUIN_PLATFORM_EXECUTABLE_PATH_H

#include <string>

namespace velquin::platform {

// The absolute path of the running executable, symbolic links resolved; empty when the
// system cannot tell.
std::string executable_path();

// The folder of the running executable with exactly one trailing "/"; empty when the
// system cannot tell.
std::string executable_folder();

} // namespace velquin::platform

#endif
