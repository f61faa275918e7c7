// Folders that the operating system names: the temporary folder and the fonts folder.
#ifndef VELQUIN_PLATFORM_LOCATIONS_H
#define VELQUIN_PLATFORM_LOCATIONS_H

#include <string>

namespace velquin::platform {

// The temporary folder with a trailing "/" (GetTempPath): $TMPDIR when it is set and not
// empty, else "/tmp/".
std::string temp_folder();

// The folder that stands for the system fonts folder (the CJK fonts named by their Windows
// file names live there), without a trailing "/": $VELQUIN_FONTS_DIR when set and not empty,
// else $HOME/.local/share/fonts; empty when neither can be determined.
std::string fonts_folder();

} // namespace velquin::platform

#endif
