// Language-support data: where the CMaps, CID-to-Unicode tables and Unicode maps of the
// caller's data folder live, and which font of the fonts folder draws each CJK character
// collection. SetRCPath names the folder; registration only records names, poppler opens the
// files when a document needs them.
#ifndef VELQUIN_ENGINE_SETTINGS_LANGUAGE_SUPPORT_H
#define VELQUIN_ENGINE_SETTINGS_LANGUAGE_SUPPORT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class GlobalParams;
class GooString;

namespace velquin {

// rcPath holds 259 bytes and its zero. Every registered name is composed in 256 bytes, so the
// normalised folder may hold 217 (256 - 1 - strlen("CIDtoUnicode/Adobe-Japan1.cidToUnicode"))
// and the fonts folder 242 (256 - 1 - strlen("/msmincho.ttc")).
constexpr size_t kRcPathBuffer = 260;
constexpr size_t kMaxRcPath = 217;
constexpr size_t kMaxFontsFolder = 242;

// The language-support folder, normalised to end in "rc/" when it exists.
extern char rcPath[kRcPathBuffer];

enum class LanguageTable {
    CIDToUnicode, // collection -> .cidToUnicode file (poppler's getCIDToUnicode)
    UnicodeMap, // encoding -> .unicodeMap file (poppler's getUnicodeMapFile)
    CMapFolder, // collection -> CMap folder (findCMapFile, replaced)
    ToUnicodeFolder, // one ordered list of folders (findToUnicodeFile, replaced)
    CIDDisplayFont, // collection -> TrueType file (findSystemFontFile, replaced)
    NameToUnicode, // a glyph-name table read into the settings (poppler-data layout only)
};

struct LanguageEntry {
    LanguageTable table;
    std::string key; // empty for a ToUnicode folder
    std::string value;
};

// A folder laid out as poppler-data installs it (cMap/<collection>/, cidToUnicode/,
// unicodeMap/, nameToUnicode/), told apart by its cMap folder.
bool isPopplerDataFolder(const std::string &path);

// For a poppler-data folder, registers what it holds (every collection, table and map found,
// sorted by name) and the font rows. Otherwise normalises rcPath and registers the 26 entries of its folder and of the fonts folder in
// `params`, beside what earlier calls registered. False, with nothing changed, when the
// normalised path would not fit the composition buffer.
bool setupLanguageSupport(GlobalParams *params);

// Every entry registered so far, oldest first.
const std::vector<LanguageEntry> &languageSupportEntries();

// The ToUnicode folders in the order they are searched.
std::vector<std::string> toUnicodeFolders();

// The newest font (CMap folder) registered for a character collection, or null.
const std::string *findCIDDisplayFont(const std::string &collection);
const std::string *findCMapFolder(const std::string &collection);

// Opens folder/name for reading; null when it cannot, or when the name is not a plain file
// name (a document names these files).
FILE *openInFolder(const std::string &folder, const GooString *name);

} // namespace velquin

#endif
