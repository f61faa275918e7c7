// The CJK fonts known by name: the GBK names of non-embedded CID fonts and the TrueType
// files in the fonts folder that draw them.
#ifndef VELQUIN_ENGINE_SETTINGS_CJK_NAMED_FONTS_H
#define VELQUIN_ENGINE_SETTINGS_CJK_NAMED_FONTS_H

namespace velquin {

struct CjkNamedFont {
    char name[64]; // GBK bytes, zero-terminated; empty marks a free slot
    char file[64]; // file name inside the fonts folder
};

constexpr int kCjkNamedFontSlots = 32;
extern const CjkNamedFont cjkNamedFontTab[kCjkNamedFontSlots];

} // namespace velquin

#endif
