#include "engine/devices/face_kind.h"

#include <GfxFont.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

namespace velquin {

namespace {

// Courier's advance is 0.6 em.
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

FaceKind faceKind(const GfxFont *font)
{
    if (!font)
        return FaceKind::Serif;
    std::string name = font->getName() ? font->getNameWithoutSubsetTag() : std::string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    double pitch = 0;
    if (isFixedPitch(font, nameHas(name, {"mono", "courier", "typewriter", "cmtt", "consol"}), &pitch))
        return pitch == 0 || pitch >= kCourierPitch ? FaceKind::Monospace : FaceKind::NarrowMonospace;
    if (nameHas(name, {"sans", "arial", "helvetica", "gothic", "cmss", "verdana", "grotesk"}))
        return FaceKind::SansSerif;
    return FaceKind::Serif;
}

} // namespace velquin
