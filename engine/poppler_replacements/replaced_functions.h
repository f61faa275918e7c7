// The one list of poppler's functions that libvelquin defines again: the engine's name for
// each and its symbol. The Replaced enumeration and the redirection's table of names are made
// from it here, and CMake reads the symbols from it for the library's exports (one entry a line,
// in this form). Each definition is explained where it is written, in this folder.
#ifndef VELQUIN_ENGINE_POPPLER_REPLACEMENTS_REPLACED_FUNCTIONS_H
#define VELQUIN_ENGINE_POPPLER_REPLACEMENTS_REPLACED_FUNCTIONS_H

#include <cstddef>

// clang-format off
#define VELQUIN_REPLACED_FUNCTIONS(X) \
    X(FindSystemFontFile, "_ZN12GlobalParams18findSystemFontFileEPK7GfxFontP11SysFontTypePiP9GooStringPKS6_") /* find_system_font_file.cc */ \
    X(FindToUnicodeFile, "_ZN12GlobalParams17findToUnicodeFileEPK9GooString") /* cmap_file_lookups.cc */ \
    X(FindCMapFile, "_ZN12GlobalParams12findCMapFileEPK9GooStringS2_") /* cmap_file_lookups.cc */ \
    X(CheckEncryption, "_ZN6PDFDoc15checkEncryptionERKSt8optionalI9GooStringES4_") /* encryption_dispatch.cc */ \
    X(SetErrorCallback, "_Z16setErrorCallbackPFv13ErrorCategoryxPKcE") /* error_callback.cc */ \
    X(ReadEmbFontFile, "_ZN7GfxFont15readEmbFontFileEP4XRef") /* font_file_cache.cc */ \
    X(MakeFont, "_ZN7GfxFont8makeFontEP4XRefPKc3RefP4Dict") /* font_file_cache.cc */ \
    X(GetFontType, "_ZN7GfxFont11getFontTypeEP4XRefP4DictP3Ref") /* font_file_cache.cc */
// clang-format on

namespace velquin {

enum class Replaced {
#define VELQUIN_REPLACED_NAME(name, symbol) name,
    VELQUIN_REPLACED_FUNCTIONS(VELQUIN_REPLACED_NAME)
#undef VELQUIN_REPLACED_NAME
        Count
};

// The symbols, in the order of Replaced.
inline constexpr const char *kReplacedSymbols[] = {
#define VELQUIN_REPLACED_SYMBOL(name, symbol) symbol,
    VELQUIN_REPLACED_FUNCTIONS(VELQUIN_REPLACED_SYMBOL)
#undef VELQUIN_REPLACED_SYMBOL
};

static_assert(sizeof(kReplacedSymbols) / sizeof(kReplacedSymbols[0]) == static_cast<size_t>(Replaced::Count));

} // namespace velquin

#endif
