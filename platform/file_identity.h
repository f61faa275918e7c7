// Whether two paths name the same file, so that a conversion never writes over its own input.
#ifndef VELQUIN_PLATFORM_FILE_IDENTITY_H
#define VELQUIN_PLATFORM_FILE_IDENTITY_H

#include <string>

namespace velquin::platform {

// True when both paths exist and name one file (links and other spellings included).
bool same_file(const std::string &a, const std::string &b);

} // namespace velquin::platform

#endif
