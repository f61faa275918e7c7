// Folders of the language-support tests: the rc folder and the fonts folder that the scripts in
// tests/fixtures lay out from Debian's poppler-data and CJK fonts.
#ifndef VELQUIN_TESTS_ENGINE_LANGUAGE_FIXTURE_H
#define VELQUIN_TESTS_ENGINE_LANGUAGE_FIXTURE_H

#include <string>

namespace languagefix {

// DIR/rc from poppler-data (make_rc_folder.sh) and the CJK fonts under their Windows names
// (make_cjk_fonts_folder.sh); false when a script failed.
bool makeRcFolder(const std::string &dir);
bool makeFontsFolder(const std::string &dir);

} // namespace languagefix

#endif
