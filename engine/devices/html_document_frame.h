// What the two HTML devices share: the document header and footer of every HTML file, and
// the text chain from the devices' 16-bit units to escaped UTF-8.
#ifndef VELQUIN_ENGINE_DEVICES_HTML_DOCUMENT_FRAME_H
#define VELQUIN_ENGINE_DEVICES_HTML_DOCUMENT_FRAME_H

#include <cstdio>
#include <string>
#include <string_view>

namespace velquin {

// UTF-16 units up to the first 0 unit, as UTF-8 with "&", "<" and ">" escaped (in that order,
// so the entities' ampersands stay single). Quotes stay. A unit that has no character (an
// unpaired surrogate) becomes U+FFFD, the narrow code page's default character.
std::string encodeHtmlText(std::u16string_view units);

// The same escaping for text that is already narrow.
std::string escapeHtmlBytes(std::string_view text);

// Bytes for a double-quoted attribute value (face names from the PDF): "&", "<", ">" and '"'
// escaped, every other byte as it is.
std::string escapeHtmlAttribute(std::string_view text);

void writeHtmlHeader(FILE *file);
void writeHtmlFooter(FILE *file);

} // namespace velquin

#endif
