// GetInfo and FreeMem: entries of the document's information dictionary as UTF-8 texts.
#include <Object.h>
#include <PDFDoc.h>
#include <PDFDocEncoding.h>
#include <goo/GooString.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "platform/text_encoding.h"

namespace velquin {
namespace {

const char *infoKey(int selector)
{
    switch (selector) {
    case VQ_INFO_AUTHOR: return "Author";
    case VQ_INFO_TITLE: return "Title";
    case VQ_INFO_KEYWORDS: return "Keywords";
    case VQ_INFO_SUBJECT: return "Subject";
    }
    return nullptr;
}

char *mallocCopy(const std::string &text)
{
    char *out = static_cast<char *>(std::calloc(text.size() + 1, 1));
    if (out)
        std::memcpy(out, text.data(), text.size());
    return out;
}

// The units after a byte-order mark, in host order, up to the first zero unit; an odd last
// byte is dropped.
std::u16string utf16Units(const std::string &bytes, bool bigEndian)
{
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const char16_t unit = static_cast<char16_t>(hi << 8 | lo);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return units;
}

// A text without a byte-order mark is PDFDocEncoding. Its bytes read right in a Windows ANSI
// code page by luck; here the narrow code page is UTF-8, so each byte is converted (ASCII
// stays as it is). Bytes the encoding leaves undefined become U+FFFD.
std::string pdfDocToUtf8(const std::string &bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            break;
        const Unicode u = pdfDocEncoding[b];
        platform::append_utf8(out, u ? u : 0xFFFD);
    }
    return out;
}

std::string infoText(const GooString &value)
{
    const std::string &bytes = value.toStr();
    if (bytes.size() > 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF)
            return platform::utf16_to_utf8(utf16Units(bytes, true));
        if (b0 == 0xFF && b1 == 0xFE)
            return platform::utf16_to_utf8(utf16Units(bytes, false));
    }
    return pdfDocToUtf8(bytes);
}

} // namespace
} // namespace velquin

extern "C" {

VELQUIN_API char *VELQUIN_CALL GetInfo(VqHandle handle, int selector)
{
    return velquin::exportGuard(static_cast<char *>(nullptr), [&]() -> char * {
        PDFDoc *doc = velquin::documentFromHandle(handle);
        if (!doc)
            return nullptr;
        const Object info = doc->getDocInfo();
        const char *key = velquin::infoKey(selector);
        if (!info.isDict() || !key)
            return nullptr;
        const Object value = info.dictLookup(key);
        if (!value.isString())
            return nullptr;
        return velquin::mallocCopy(velquin::infoText(*value.getString()));
    });
}

VELQUIN_API void VELQUIN_CALL FreeMem(void *text)
{
    velquin::exportGuard([&] { std::free(text); });
}

} // extern "C"
