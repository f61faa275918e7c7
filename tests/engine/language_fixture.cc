/*
 * Runs a fixture script from the source tree on the quoted folder; each helper is true only when
 * the script exits 0.
 */
#include "language_fixture.h"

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

} // namespace languagefix
