// A document whose text comes from its embedded font program alone: one page shows the codes
// "XXX" in a Type 1 font whose dictionary names no encoding, and the program's own encoding
// draws code 88 as `letter`. Documents for two letters differ in that one byte of the program,
// so their objects lie at the same places in their files.
#ifndef VELQUIN_TESTS_SUPPORT_LETTER_FONT_FIXTURE_H
#define VELQUIN_TESTS_SUPPORT_LETTER_FONT_FIXTURE_H

#include <string>

namespace testpdf {

// Writes it to `path`; false when it cannot (the font program is missing).
bool writeLetterDocument(const std::string &path, char letter);

} // namespace testpdf

#endif
