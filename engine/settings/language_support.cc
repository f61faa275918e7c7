#include "engine/settings/language_support.h"

#include <GlobalParams.h>
#include <goo/GooString.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/file_system.h"
#include "platform/locations.h"

// Poppler keeps its adders private, but exports them: the engine registers its CID-to-Unicode
// and Unicode-map files in poppler's own tables through them (each replaces an earlier entry
// of its key), so poppler's look-ups find them unchanged.
__attribute__((visibility("default"))) void poppler_addCIDToUnicode(GlobalParams *, const GooString *collection, const GooString *file) asm(
    "_ZN12GlobalParams15addCIDToUnicodeEPK9GooStringS2_");
__attribute__((visibility("default"))) void poppler_addUnicodeMap(GlobalParams *, const GooString *encoding, const GooString *file) asm(
    "_ZN12GlobalParams13addUnicodeMapEPK9GooStringS2_");
// Reads a glyph-name-to-Unicode file into the settings' table at once (poppler keeps no list of
// such files, only their contents).
__attribute__((visibility("default"))) void poppler_parseNameToUnicode(GlobalParams *, const GooString *file) asm(
    "_ZN12GlobalParams18parseNameToUnicodeEPK9GooString");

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
    const char *singleFile; // registered when the collection file is missing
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

void addCIDToUnicode(GlobalParams *params, const std::string &collection, const std::string &path)
{
    const GooString key(collection), file(path);
    poppler_addCIDToUnicode(params, &key, &file);
    record(LanguageTable::CIDToUnicode, collection, path);
}

void addUnicodeMap(GlobalParams *params, const std::string &encoding, const std::string &path)
{
    const GooString key(encoding), file(path);
    poppler_addUnicodeMap(params, &key, &file);
    record(LanguageTable::UnicodeMap, encoding, path);
}

// The names of a folder's files (or sub-folders), sorted so that registration is the same on
// every file system.
std::vector<std::string> namesIn(const std::string &folder, bool folders)
{
    std::vector<std::string> names;
    for (const platform::DirectoryEntry &e : platform::list_directory(folder))
        if (e.name != "." && e.name != ".." && e.is_directory == folders)
            names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder as poppler-data installs it: every collection of cMap/ gets its folder (searched
// for its CMaps and for the CMaps that ToUnicode maps build on), every file of cidToUnicode/
// and unicodeMap/ is registered under its own name, nameToUnicode/ is read.
void registerPopplerData(GlobalParams *params, const std::string &folder)
{
    for (const std::string &name : namesIn(folder + "cidToUnicode", false))
        addCIDToUnicode(params, name, folder + "cidToUnicode/" + name);
    for (const std::string &name : namesIn(folder + "unicodeMap", false))
        addUnicodeMap(params, name, folder + "unicodeMap/" + name);
    const std::vector<std::string> collections = namesIn(folder + "cMap", true);
    for (const std::string &name : collections)
        record(LanguageTable::CMapFolder, name, folder + "cMap/" + name);
    for (const std::string &name : collections)
        record(LanguageTable::ToUnicodeFolder, {}, folder + "cMap/" + name);
    for (const std::string &name : namesIn(folder + "nameToUnicode", false)) {
        const GooString file(folder + "nameToUnicode/" + name);
        poppler_parseNameToUnicode(params, &file);
        record(LanguageTable::NameToUnicode, {}, file.toStr());
    }
}

} // namespace

bool isPopplerDataFolder(const std::string &path)
{
    return !path.empty() && platform::is_directory(path + "/cMap");
}

bool setupLanguageSupport(GlobalParams *params)
{
    if (isPopplerDataFolder(rcPath)) {
        std::string folder = rcPath;
        if (folder.back() != '/')
            folder += '/';
        if (folder.size() > kMaxRcPath)
            return false;
        std::memcpy(rcPath, folder.c_str(), folder.size() + 1);
        registerPopplerData(params, folder);
        registerFonts();
        return true;
    }

    const std::string rc = normalisedRcPath(rcPath);
    if (rc.size() > kMaxRcPath)
        return false;
    std::memcpy(rcPath, rc.c_str(), rc.size() + 1);

    for (const Row &row : kCIDToUnicodeRows)
        addCIDToUnicode(params, row.key, rc + row.value);
    for (const Row &row : kUnicodeMapRows)
        addUnicodeMap(params, row.key, rc + row.value);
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
