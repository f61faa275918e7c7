#include "engine/settings/language_support.h"

#include <GlobalParams.h>
#include <goo/GooString.h>

#include <cstring>
#include <strings.h>

#include "platform/file_system.h"
#include "platform/locations.h"

// Poppler keeps its adders private, but exports them: the engine registers its CID-to-Unicode
// and Unicode-map files in poppler's own tables through them (each replaces an earlier entry
// of its key), so poppler's look-ups find them unchanged.
__attribute__((visibility("default"))) void poppler_addCIDToUnicode(GlobalParams *, const GooString *collection, const GooString *file) asm("_ZN12GlobalParams15addCIDToUnicodeEPK9GooStringS2_");
__attribute__((visibility("default"))) void poppler_addUnicodeMap(GlobalParams *, const GooString *encoding, const GooString *file) asm("_ZN12GlobalParams13addUnicodeMapEPK9GooStringS2_");

namespace velquin {

char rcPath[kRcPathBuffer];

namespace {

std::vector<LanguageEntry> entries;

struct Row {
    const char *key;
    const char *value; // appended to the rc folder
};

const Row kCIDToUnicodeRows[] = {
    {"Adobe-GB1", "CIDtoUnicode/Adobe-GB1.cidToUnicode"},
    {"Adobe-CNS1", "CIDtoUnicode/Adobe-CNS1.cidToUnicode"},
    {"Adobe-Japan1", "CIDtoUnicode/Adobe-Japan1.cidToUnicode"},
    {"Adobe-Korea1", "CIDtoUnicode/Adobe-Korea1.cidToUnicode"},
};

const Row kUnicodeMapRows[] = {
    {"ISO-2022-CN", "UnicodeMap/ISO-2022-CN.unicodeMap"},
    {"EUC-CN", "UnicodeMap/EUC-CN.unicodeMap"},
    {"GBK", "UnicodeMap/GBK.unicodeMap"},
    {"Big5", "UnicodeMap/Big5.unicodeMap"},
    {"Big5ascii", "UnicodeMap/Big5ascii.unicodeMap"},
    {"EUC-JP", "UnicodeMap/EUC-JP.unicodeMap"},
    {"ISO-2022-JP", "UnicodeMap/ISO-2022-JP.unicodeMap"},
    {"Shift-JIS", "UnicodeMap/Shift-JIS.unicodeMap"},
    {"ISO-2022-KR", "UnicodeMap/ISO-2022-KR.unicodeMap"},
};

const Row kCMapRows[] = {
    {"Adobe-GB1", "CMap/SC"},
    {"Adobe-CNS1", "CMap/TC"},
    {"Adobe-Japan1", "CMap/JP"},
    {"Adobe-Korea1", "CMap/KR"},
};

struct FontRow {
    const char *collection;
    const char *collectionFile; // tried first
    const char *singleFile;     // registered when the collection file is missing
};

const FontRow kFontRows[] = {
    {"Adobe-GB1", "/simsun.ttc", "/simsun.ttf"},
    {"Adobe-CNS1", "/mingliu.ttc", "/mingliu.ttf"},
    {"Adobe-Japan1", "/msmincho.ttc", "/msmincho.ttf"},
    {"Adobe-Korea1", "/batang.ttc", "/batang.ttf"},
};

// The folder ends in "/", then in a folder named "rc" in any letter case; only a path that
// names something existing is normalised.
std::string normalisedRcPath(std::string path)
{
    if (path.empty() || !platform::path_exists(path))
        return path;
    if (path.back() != '/')
        path += '/';
    if (path.size() < 4 || strcasecmp(path.c_str() + path.size() - 4, "/rc/") != 0)
        path += "rc/";
    return path;
}

void record(LanguageTable table, const std::string &key, const std::string &value)
{
    entries.push_back({table, key, value});
}

void registerFonts()
{
    const std::string fonts = platform::fonts_folder();
    if (fonts.empty() || fonts.size() > kMaxFontsFolder)
        return;
    std::string korea;
    for (const FontRow &row : kFontRows) {
        std::string file = fonts + row.collectionFile;
        if (!platform::path_exists(file))
            file = fonts + row.singleFile;
        record(LanguageTable::CIDDisplayFont, row.collection, file);
        korea = file; // the last row is Adobe-Korea1
    }
    record(LanguageTable::CIDDisplayFont, "Unidocs-Korea1", korea);
}

} // namespace

bool setupLanguageSupport(GlobalParams *params)
{
    const std::string rc = normalisedRcPath(rcPath);
    if (rc.size() > kMaxRcPath)
        return false;
    std::memcpy(rcPath, rc.c_str(), rc.size() + 1);

    for (const Row &row : kCIDToUnicodeRows) {
        const GooString key(row.key), file(rc + row.value);
        poppler_addCIDToUnicode(params, &key, &file);
        record(LanguageTable::CIDToUnicode, row.key, file.toStr());
    }
    for (const Row &row : kUnicodeMapRows) {
        const GooString key(row.key), file(rc + row.value);
        poppler_addUnicodeMap(params, &key, &file);
        record(LanguageTable::UnicodeMap, row.key, file.toStr());
    }
    for (const Row &row : kCMapRows)
        record(LanguageTable::CMapFolder, row.key, rc + row.value);
    for (const Row &row : kCMapRows)
        record(LanguageTable::ToUnicodeFolder, {}, rc + row.value);
    registerFonts();
    return true;
}

const std::vector<LanguageEntry> &languageSupportEntries()
{
    return entries;
}

std::vector<std::string> toUnicodeFolders()
{
    std::vector<std::string> folders;
    for (const LanguageEntry &e : entries)
        if (e.table == LanguageTable::ToUnicodeFolder)
            folders.push_back(e.value);
    return folders;
}

namespace {

const std::string *findNewest(LanguageTable table, const std::string &key)
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->table == table && it->key == key)
            return &it->value;
    return nullptr;
}

} // namespace

const std::string *findCIDDisplayFont(const std::string &collection)
{
    return findNewest(LanguageTable::CIDDisplayFont, collection);
}

const std::string *findCMapFolder(const std::string &collection)
{
    return findNewest(LanguageTable::CMapFolder, collection);
}

FILE *openInFolder(const std::string &folder, const GooString *name)
{
    // The name comes from the document: only a plain file name may be looked up.
    if (!name || name->toStr().empty() || name->toStr() == ".." || name->toStr().find('/') != std::string::npos)
        return nullptr;
    return std::fopen((folder + "/" + name->toStr()).c_str(), "r");
}

} // namespace velquin

// The CMap and ToUnicode look-ups are poppler's exported ones, replaced here (libpoppler calls
// them through its PLT): poppler has no adder for ToUnicode folders, and its CMap-folder table
// keeps every folder ever added for a collection in an unspecified order, where the latest
// SetRCPath must win. Poppler's own tables stay empty (the engine gives it no data folder), so
// nothing of poppler's is lost.

// A predefined CMap: in the newest folder registered for its collection only.
FILE *GlobalParams::findCMapFile(const GooString *collection, const GooString *cMapName)
{
    const std::string *folder = collection ? velquin::findCMapFolder(collection->toStr()) : nullptr;
    return folder ? velquin::openInFolder(*folder, cMapName) : nullptr;
}

// A CMap that a document's ToUnicode CMap builds on (usecmap), or the Unicode CMap of a
// collection that a substitute TrueType font is mapped through: the folders oldest first.
FILE *GlobalParams::findToUnicodeFile(const GooString *name)
{
    for (const std::string &folder : velquin::toUnicodeFolders())
        if (FILE *f = velquin::openInFolder(folder, name))
            return f;
    return nullptr;
}
