/*
 * Decides whether a GfxFont is bold or italic from its descriptor flags, its weight and the words
 * in its lowercased name with the subset tag removed. Both public checks match names through
 * lowerName and holdsAny.
 */
#include "engine/devices/font_style.h"

#include <GfxFont.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

namespace velquin {

namespace {

std::string lowerName(const GfxFont *font)
{
    // A font with no name gives an empty string, which matches no word.
    std::string name = font->getName() ? font->getNameWithoutSubsetTag() : std::string();
    // The unsigned char parameter keeps tolower defined for bytes above 127.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

bool holdsAny(const std::string &name, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char *w) { return name.find(w) != std::string::npos; });
}

} // namespace

bool fontIsBold(const GfxFont *font)
{
    if (!font)
        return false;
    // A weight of W600 or above counts as bold before any name is looked at.
    if (font->isBold() || font->getWeight() >= GfxFont::W600)
        return true;
    const std::string name = lowerName(font);
    if (holdsAny(name, {"bold", "black", "heavy"}))
        return true;
    // "Demi" alone is a semibold; DemiLight is lighter than regular.
    return name.find("demi") != std::string::npos && name.find("demilight") == std::string::npos;
}

bool fontIsItalic(const GfxFont *font)
{
    return font && (font->isItalic() || holdsAny(lowerName(font), {"italic", "oblique"}));
}

} // namespace velquin
