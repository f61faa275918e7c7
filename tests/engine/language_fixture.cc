#include "language_fixture.h"

#include <stdlib.h>

#include "temp_dir.h"

namespace languagefix {

bool makeRcFolder(const std::string &dir)
{
    return testpdf::runCommand(VELQUIN_SOURCE_DIR "/tests/fixtures/make_rc_folder.sh '" + dir + "'") == 0;
}

bool makeFontsFolder(const std::string &dir)
{
    return testpdf::runCommand(VELQUIN_SOURCE_DIR "/tests/fixtures/make_cjk_fonts_folder.sh '" + dir + "'") == 0;
}

void useFontsFolder(const std::string &dir)
{
    setenv("VELQUIN_FONTS_DIR", dir.c_str(), 1);
}

} // namespace languagefix
