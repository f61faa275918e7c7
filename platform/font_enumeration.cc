/*
 * Maps Windows character set numbers to a code page, an iconv encoding and a fontconfig language
 * through one table. installed_font_faces asks fontconfig for families covering the set's
 * language, converts each name with utf8_to_code_page, and keeps the distinct names that fit.
 * fontconfig objects sit in unique_ptr with deleters, so they are released on every return path.
 */
#include "platform/font_enumeration.h"

#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace velquin::platform {

namespace {

// One row per character set; a zero code_page with a null iconv_name marks a set that has no code
// page.
struct CharsetInfo {
    int charset;
    int code_page;
    const char *iconv_name;
    const char *language; // fontconfig language that a face must cover; null: any face
};

const CharsetInfo kCharsets[] = {
    {0, 1252, "CP1252", "en"},     {1, 0, nullptr, nullptr},    {2, 0, nullptr, nullptr},    {77, 10000, "MACINTOSH", "en"},
    {128, 932, "SHIFT_JIS", "ja"}, {129, 949, "UHC", "ko"},     {130, 1361, "JOHAB", "ko"},  {134, 936, "GBK", "zh-cn"},
    {136, 950, "BIG5", "zh-tw"},   {161, 1253, "CP1253", "el"}, {162, 1254, "CP1254", "tr"}, {163, 1258, "CP1258", "vi"},
    {177, 1255, "CP1255", "he"},   {178, 1256, "CP1256", "ar"}, {186, 1257, "CP1257", "lt"}, {204, 1251, "CP1251", "ru"},
    {222, 874, "TIS-620", "th"},   {238, 1250, "CP1250", "pl"}, {255, 437, "CP437", "en"},
};

const CharsetInfo *find_charset(int charset)
{
    for (const CharsetInfo &info : kCharsets)
        if (info.charset == charset)
            return &info;
    return nullptr;
}

// A code page of 0 never matches, so it cannot select the rows that have no code page.
const CharsetInfo *find_code_page(int code_page)
{
    for (const CharsetInfo &info : kCharsets)
        if (code_page && info.code_page == code_page)
            return &info;
    return nullptr;
}

// fontconfig objects held for one call, released however it ends.
struct DestroyPattern {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct DestroyObjectSet {
    void operator()(FcObjectSet *objects) const { FcObjectSetDestroy(objects); }
};
struct DestroyFontSet {
    void operator()(FcFontSet *fonts) const { FcFontSetDestroy(fonts); }
};

bool is_ascii(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

int code_page_of_charset(int charset)
{
    const CharsetInfo *info = find_charset(charset);
    return info ? info->code_page : 0;
}

bool utf8_to_code_page(const std::string &utf8, int code_page, std::string &out)
{
    out.clear();
    const CharsetInfo *info = find_code_page(code_page);
    if (!info)
        return false;
    // Both buffers exist before the converter opens: nothing between open and close throws.
    std::string input = utf8;
    // Room for four output bytes per input byte plus eight; if iconv runs out of room it stops
    // with input left, and inLeft != 0 fails the conversion.
    std::string buffer(input.size() * 4 + 8, '\0');
    iconv_t cd = iconv_open(info->iconv_name, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char *in = input.data();
    size_t inLeft = input.size();
    char *outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // iconv returns the count of irreversible conversions, so requiring 0 also rejects text it
    // replaced; a character it cannot convert makes it return -1.
    bool ok = result != static_cast<size_t>(-1) && inLeft == 0 && result == 0;
    iconv_close(cd);
    if (ok)
        out.assign(buffer.data(), buffer.size() - outLeft);
    return ok;
}

std::vector<std::string> installed_font_faces(int charset)
{
    std::vector<std::string> names;
    const CharsetInfo *info = find_charset(charset);
    if (!FcInit())
        return names;
    const std::unique_ptr<FcPattern, DestroyPattern> pattern(FcPatternCreate());
    // For sets without a language, and for unknown numbers, the pattern stays empty and FcFontList
    // matches every font.
    if (info && info->language) {
        FcLangSet *languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8 *>(info->language));
        FcPatternAddLangSet(pattern.get(), FC_LANG, languages);
        FcLangSetDestroy(languages);
    }
    const std::unique_ptr<FcObjectSet, DestroyObjectSet> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    const std::unique_ptr<FcFontSet, DestroyFontSet> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *family = nullptr;
        // A font may carry several family names; index n walks them until fontconfig reports no
        // match.
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            std::string utf8(reinterpret_cast<const char *>(family));
            std::string bytes;
            bool converted =
                info && info->code_page ? utf8_to_code_page(utf8, info->code_page, bytes) : (is_ascii(utf8) && (bytes = utf8, true));
            // Empty names and names longer than 63 bytes are skipped.
            if (!converted || bytes.empty() || bytes.size() > 63)
                continue;
            // Linear search keeps the first occurrence, so fontconfig's order survives and a
            // family shared by several fonts appears once.
            if (std::find(names.begin(), names.end(), bytes) == names.end())
                names.push_back(bytes);
        }
    }
    return names;
}

} // namespace velquin::platform
