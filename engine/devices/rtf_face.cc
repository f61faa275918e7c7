#include "engine/devices/rtf_face.h"

#include <GfxFont.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace velquin {

namespace {

constexpr const char *kSerifFace = "Times New Roman";
// Courier New's advance is 0.6 em: a fixed-pitch font narrower than that (TeX's typewriter fonts
// are 0.525) would overflow its frames in it, and is named by the narrower serif face instead.
constexpr double kCourierPitch = 0.59;

bool nameHas(const std::string &lower, std::initializer_list<const char *> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char *p) { return lower.find(p) != std::string::npos; });
}

// Whether a font is fixed pitch by its name or by its widths. poppler calls an 8-bit font fixed
// pitch when all its glyphs that have a width are as wide, which a subset of a few glyphs (a
// bullet, the digits of page numbers) also is. pitch is the 8-bit font's advance in em, 0 when
// it is not known.
bool isFixedPitch(const GfxFont *font, bool byName, double *pitch)
{
    constexpr int kFewestGlyphs = 10;
    *pitch = 0;
    if (font->isCIDFont())
        return byName || font->isFixedWidth();
    const auto *simple = static_cast<const Gfx8BitFont *>(font);
    int glyphs = 0;
    for (int c = 0; c < 256; ++c) {
        const double w = simple->getWidth(static_cast<unsigned char>(c));
        if (w != 0) {
            *pitch = *pitch == 0 ? w : *pitch;
            ++glyphs;
        }
    }
    return byName || (font->isFixedWidth() && glyphs >= kFewestGlyphs);
}

} // namespace

std::string substituteFace(const GfxFont *font)
{
    if (!font)
        return kSerifFace;
    std::string name = font->getName() ? font->getNameWithoutSubsetTag() : std::string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    double pitch = 0;
    if (isFixedPitch(font, nameHas(name, {"mono", "courier", "typewriter", "cmtt", "consol"}), &pitch))
        return pitch == 0 || pitch >= kCourierPitch ? "Courier New" : kSerifFace;
    if (nameHas(name, {"sans", "arial", "helvetica", "gothic", "cmss", "verdana", "grotesk"}))
        return "Arial";
    return kSerifFace;
}

std::string joinedRunFace(const std::string &runFace, const std::string &charFace)
{
    if (runFace == charFace || runFace == kCjkFace)
        return runFace;
    if (charFace == kCjkFace)
        return charFace;
    return kSerifFace;
}

bool isCjkUnit(char16_t u)
{
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
        (u >= 0xFF00 && u <= 0xFFEF);
}

} // namespace velquin
