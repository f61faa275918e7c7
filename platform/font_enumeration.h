// Installed font faces per Windows character set (EnumFontFamiliesExA), from fontconfig.
#ifndef VELQUIN_PLATFORM_FONT_ENUMERATION_H
#define VELQUIN_PLATFORM_FONT_ENUMERATION_H

#include <string>
#include <vector>

namespace velquin::platform {

// The Windows code page of a character set (1252 for 0, 936 for 134, 950 for 136, 932 for
// 128, 949 for 129, ...); 0 for character sets without one (1 default, 2 symbol).
int code_page_of_charset(int charset);

// Converts UTF-8 text into the bytes of a Windows code page (iconv); false when the code page
// is unknown or the text has characters the code page lacks.
bool utf8_to_code_page(const std::string &utf8, int code_page, std::string &out);

// The names of the installed font families that cover the character set's language, in
// fontconfig's listing order without repeats, each in the bytes of the character set's code
// page (names the code page cannot hold are left out). Every family name a font carries is
// listed, localised ones included, so a Chinese font can answer to its Chinese name.
// Character set 1 (default) lists every family. Empty when fontconfig has no answer.
std::vector<std::string> installed_font_faces(int charset);

} // namespace velquin::platform

#endif
