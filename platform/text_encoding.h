// Conversions between UTF-16 code units and UTF-8, the narrow code page of this platform.
#ifndef VELQUIN_PLATFORM_TEXT_ENCODING_H
#define VELQUIN_PLATFORM_TEXT_ENCODING_H

#include <cstddef>
#include <string>
#include <string_view>

namespace velquin::platform {

// UTF-16 to UTF-8 (WideCharToMultiByte). An unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// UTF-8 to UTF-16 (MultiByteToWideChar). Each byte of an invalid sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// Appends the UTF-16 units of one code point (a surrogate pair above U+FFFF).
void append_utf16(std::u16string &out, char32_t code_point);

// Appends the UTF-8 bytes of one code point; invalid code points become U+FFFD.
void append_utf8(std::string &out, char32_t code_point);

} // namespace velquin::platform

#endif
