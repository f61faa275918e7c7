// What SetRCPath registers: the rows, the normalised folder, the fonts, repeated calls and the
// paths it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <GlobalParams.h>

#include "engine/settings/engine_settings.h"
#include "engine/settings/language_support.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "velquin.h"

using testpdf::TempDir;
using velquin::LanguageEntry;
using velquin::LanguageTable;

namespace {

// The entries one SetRCPath call added (empty when it added none).
std::vector<LanguageEntry> registered(const char *path)
{
    // Takes the entries after the count recorded before the call, which works because each
    // SetRCPath call appends to the shared list. A refused call adds nothing and so yields an
    // empty vector, yet SetRCPath is still expected to return 0.
    const size_t before = velquin::languageSupportEntries().size();
    EXPECT_EQ(SetRCPath(path), 0);
    const auto &all = velquin::languageSupportEntries();
    return std::vector<LanguageEntry>(all.begin() + static_cast<long>(before), all.end());
}

// Compares field by field for the row checks below, which use EXPECT_TRUE so that a failing row
// prints its key and value.
bool operator==(const LanguageEntry &a, const LanguageEntry &b)
{
    return a.table == b.table && a.key == b.key && a.value == b.value;
}

// Creates an empty file, or empties an existing one; the font rows depend only on whether a file
// exists.
void touch(const std::string &path)
{
    std::ofstream(path) << "";
}

// Twenty-six rows come in this order: four CIDToUnicode, nine UnicodeMap, four CMapFolder, four
// ToUnicodeFolder and five CIDDisplayFont.
TEST(SetRCPath, RegistersTheTwentySixRowsInOrder)
{
    TempDir app, fonts;
    touch(fonts.path() + "/simsun.ttc");
    touch(fonts.path() + "/msmincho.ttf");
    touch(fonts.path() + "/batang.ttc");
    // Points the font rows at this folder, whose three files decide between the .ttc and .ttf
    // names below.
    const testpdf::ScopedEnv fontsDir("VELQUIN_FONTS_DIR", fonts.path());

    // The app folder exists, so the registered folder is app/rc/ with a trailing slash.
    const std::string rc = app.path() + "/rc/";
    const std::string f = fonts.path();
    using T = LanguageTable;
    const std::vector<LanguageEntry> expected = {
        {T::CIDToUnicode, "Adobe-GB1", rc + "CIDtoUnicode/Adobe-GB1.cidToUnicode"},
        {T::CIDToUnicode, "Adobe-CNS1", rc + "CIDtoUnicode/Adobe-CNS1.cidToUnicode"},
        {T::CIDToUnicode, "Adobe-Japan1", rc + "CIDtoUnicode/Adobe-Japan1.cidToUnicode"},
        {T::CIDToUnicode, "Adobe-Korea1", rc + "CIDtoUnicode/Adobe-Korea1.cidToUnicode"},
        {T::UnicodeMap, "ISO-2022-CN", rc + "UnicodeMap/ISO-2022-CN.unicodeMap"},
        {T::UnicodeMap, "EUC-CN", rc + "UnicodeMap/EUC-CN.unicodeMap"},
        {T::UnicodeMap, "GBK", rc + "UnicodeMap/GBK.unicodeMap"},
        {T::UnicodeMap, "Big5", rc + "UnicodeMap/Big5.unicodeMap"},
        {T::UnicodeMap, "Big5ascii", rc + "UnicodeMap/Big5ascii.unicodeMap"},
        {T::UnicodeMap, "EUC-JP", rc + "UnicodeMap/EUC-JP.unicodeMap"},
        {T::UnicodeMap, "ISO-2022-JP", rc + "UnicodeMap/ISO-2022-JP.unicodeMap"},
        {T::UnicodeMap, "Shift-JIS", rc + "UnicodeMap/Shift-JIS.unicodeMap"},
        {T::UnicodeMap, "ISO-2022-KR", rc + "UnicodeMap/ISO-2022-KR.unicodeMap"},
        {T::CMapFolder, "Adobe-GB1", rc + "CMap/SC"},
        {T::CMapFolder, "Adobe-CNS1", rc + "CMap/TC"},
        {T::CMapFolder, "Adobe-Japan1", rc + "CMap/JP"},
        {T::CMapFolder, "Adobe-Korea1", rc + "CMap/KR"},
        {T::ToUnicodeFolder, "", rc + "CMap/SC"},
        {T::ToUnicodeFolder, "", rc + "CMap/TC"},
        {T::ToUnicodeFolder, "", rc + "CMap/JP"},
        {T::ToUnicodeFolder, "", rc + "CMap/KR"},
        {T::CIDDisplayFont, "Adobe-GB1", f + "/simsun.ttc"}, // the collection file exists
        {T::CIDDisplayFont, "Adobe-CNS1", f + "/mingliu.ttf"}, // neither exists: the .ttf
        {T::CIDDisplayFont, "Adobe-Japan1", f + "/msmincho.ttf"}, // only the .ttf exists
        {T::CIDDisplayFont, "Adobe-Korea1", f + "/batang.ttc"},
        {T::CIDDisplayFont, "Unidocs-Korea1", f + "/batang.ttc"},
    };
    const std::vector<LanguageEntry> got = registered(app.path().c_str());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(got[i] == expected[i]) << "row " << i + 1 << ": " << got[i].key << " = " << got[i].value;
    EXPECT_EQ(std::string(velquin::rcPath), rc);
}

TEST(SetRCPath, NormalisesOnlyFoldersThatExist)
{
    TempDir base;
    const std::string b = base.path();
    for (const char *sub : {"/app", "/Rc", "/RC", "/src", "/data"})
        ASSERT_EQ(mkdir((b + sub).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((b + "/data/rc").c_str(), 0755), 0);
    // Relative paths resolve against the working folder, so the relative "app" case needs base as
    // that folder.
    ASSERT_EQ(chdir(b.c_str()), 0);
    // An existing folder gets rc/ appended unless its last part is rc in any letter case; src only
    // ends in rc and so still gets it, and "/" becomes "/rc/" without a doubled slash.
    const struct {
        std::string path, rc;
    } cases[] = {
        {b + "/app", b + "/app/rc/"},
        {b + "/app/", b + "/app/rc/"},
        {b + "/Rc/", b + "/Rc/"},
        {b + "/RC", b + "/RC/"},
        {b + "/data/rc/", b + "/data/rc/"},
        {b + "/src/", b + "/src/rc/"},
        {b + "/none", b + "/none"}, // missing: used as it stands
        {"", ""},
        {"app", "app/rc/"}, // relative, against the working folder
        {"/", "/rc/"},
    };
    for (const auto &c : cases) {
        const std::vector<LanguageEntry> got = registered(c.path.c_str());
        // The first 21 rows do not depend on fonts; row 15 is the Adobe-Japan1 CMap folder, since
        // rows 0–3 are CIDToUnicode, 4–12 UnicodeMap and 13–16 CMapFolder.
        ASSERT_GE(got.size(), 21u) << c.path;
        EXPECT_EQ(got[0].value, c.rc + "CIDtoUnicode/Adobe-GB1.cidToUnicode") << c.path;
        EXPECT_EQ(got[15].value, c.rc + "CMap/JP") << c.path;
    }
    // Leaves base before its TempDir removes it at the end of the test.
    ASSERT_EQ(chdir("/"), 0);
}

// A null path and a 300-byte path both register nothing and keep rcPath.
TEST(SetRCPath, RefusesWhatTheBuffersCannotHoldAndChangesNothing)
{
    TempDir base;
    ASSERT_EQ(SetRCPath("/first"), 0);
    const std::string kept = velquin::rcPath;

    EXPECT_TRUE(registered(nullptr).empty());
    EXPECT_TRUE(registered(std::string(300, 'x').c_str()).empty());
    EXPECT_EQ(velquin::rcPath, kept);

    // A missing folder is used as it stands: 217 bytes fit, 218 do not.
    EXPECT_EQ(registered(("/" + std::string(216, 'm')).c_str()).size(), 26u);
    // The longest row appends CIDtoUnicode/Adobe-Japan1.cidToUnicode, 38 bytes, straight to a
    // missing folder: 217 + 38 = 255 bytes plus the terminator fill 256, so one byte more is
    // refused.
    EXPECT_TRUE(registered(("/" + std::string(217, 'm')).c_str()).empty());

    // An existing folder grows by "/rc/" first.
    const std::string fits = base.path() + "/" + std::string(217 - 4 - base.path().size() - 1, 'd');
    // fits is base, a slash and 213 − base.size() letters, 213 bytes in all, which "/rc/" brings
    // to 217; tooLong is one byte over.
    const std::string tooLong = fits + "e";
    ASSERT_EQ(mkdir(fits.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tooLong.c_str(), 0755), 0);
    const std::vector<LanguageEntry> got = registered(fits.c_str());
    ASSERT_EQ(got.size(), 26u);
    EXPECT_EQ(got[2].value, fits + "/rc/CIDtoUnicode/Adobe-Japan1.cidToUnicode");
    EXPECT_EQ(got[2].value.size(), 255u); // the longest name fills the 256-byte buffer
    const std::string before = velquin::rcPath;
    // tooLong exists, so it would grow to 218 bytes and is refused as a whole, leaving rcPath as
    // the previous call set it.
    EXPECT_TRUE(registered(tooLong.c_str()).empty());
    EXPECT_EQ(velquin::rcPath, before);
}

// A 242-byte fonts folder plus "/msmincho.ttf", the longest font name at 13 bytes, makes 255. At
// 243 bytes only the five font rows are dropped, while the other 21 are still registered.
TEST(SetRCPath, FontRowsNeedAFontsFolderThatFits)
{
    testpdf::ScopedEnv fontsDir("VELQUIN_FONTS_DIR", "/" + std::string(241, 'f')); // 242 bytes
    EXPECT_EQ(registered("/x").size(), 26u);
    fontsDir.set("/" + std::string(242, 'f'));
    EXPECT_EQ(registered("/x").size(), 21u);
    // With VELQUIN_FONTS_DIR and HOME both unset there is no folder to build font rows from.
    fontsDir.set(nullptr);
    const testpdf::ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(registered("/x").size(), 21u); // no fonts folder at all
}

// Each call appends its four ToUnicode folders after those of earlier calls, while the font
// look-up answers with the latest call's folder.
TEST(SetRCPath, TheLatestCallWinsAndToUnicodeFoldersGrowInOrder)
{
    TempDir one, two, fontsOne, fontsTwo;
    touch(fontsTwo.path() + "/simsun.ttc");
    // Earlier tests have already added folders, so only the growth is checked.
    const size_t foldersBefore = velquin::toUnicodeFolders().size();
    testpdf::ScopedEnv fontsDir("VELQUIN_FONTS_DIR", fontsOne.path());
    SetRCPath(one.path().c_str());
    fontsDir.set(fontsTwo.path());
    SetRCPath(two.path().c_str());

    const std::vector<std::string> folders = velquin::toUnicodeFolders();
    ASSERT_EQ(folders.size(), foldersBefore + 8);
    const char *subs[] = {"SC", "TC", "JP", "KR"};
    // Indices 0 to 3 are one's SC, TC, JP and KR; indices 4 to 7 are two's.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(folders[foldersBefore + i], (i < 4 ? one : two).path() + "/rc/CMap/" + subs[i % 4]);
    const std::string *gb = velquin::findCIDDisplayFont("Adobe-GB1");
    ASSERT_NE(gb, nullptr);
    // fontsTwo holds simsun.ttc, so the second call chose the .ttc name.
    EXPECT_EQ(*gb, fontsTwo.path() + "/simsun.ttc");
    EXPECT_EQ(velquin::findCIDDisplayFont("Adobe-Identity"), nullptr);
}

TEST(SetRCPath, AFolderLaidOutAsPopplerDataRegistersWhatItHolds)
{
    TempDir data, fonts;
    const std::string d = data.path();
    for (const char *sub : {"/cMap", "/cMap/Adobe-Japan1", "/cMap/Adobe-GB1", "/cidToUnicode", "/unicodeMap", "/nameToUnicode", "/rc"})
        ASSERT_EQ(mkdir((d + sub).c_str(), 0755), 0);
    touch(d + "/cMap/Identity-H"); // not a collection folder
    touch(d + "/cidToUnicode/Adobe-Japan1");
    touch(d + "/unicodeMap/EUC-JP");
    touch(d + "/unicodeMap/Big5");
    // One glyph-name line, a hex code point and a name, read back at the end of the test.
    std::ofstream(d + "/nameToUnicode/Probe") << "2603 vqsnowman\n";
    const testpdf::ScopedEnv fontsDir("VELQUIN_FONTS_DIR", fonts.path());

    using T = LanguageTable;
    const std::vector<LanguageEntry> expected = {
        {T::CIDToUnicode, "Adobe-Japan1", d + "/cidToUnicode/Adobe-Japan1"},
        {T::UnicodeMap, "Big5", d + "/unicodeMap/Big5"},
        {T::UnicodeMap, "EUC-JP", d + "/unicodeMap/EUC-JP"},
        {T::CMapFolder, "Adobe-GB1", d + "/cMap/Adobe-GB1"},
        {T::CMapFolder, "Adobe-Japan1", d + "/cMap/Adobe-Japan1"},
        {T::ToUnicodeFolder, "", d + "/cMap/Adobe-GB1"},
        {T::ToUnicodeFolder, "", d + "/cMap/Adobe-Japan1"},
        {T::NameToUnicode, "", d + "/nameToUnicode/Probe"},
        {T::CIDDisplayFont, "Adobe-GB1", fonts.path() + "/simsun.ttf"},
        {T::CIDDisplayFont, "Adobe-CNS1", fonts.path() + "/mingliu.ttf"},
        {T::CIDDisplayFont, "Adobe-Japan1", fonts.path() + "/msmincho.ttf"},
        {T::CIDDisplayFont, "Adobe-Korea1", fonts.path() + "/batang.ttf"},
        {T::CIDDisplayFont, "Unidocs-Korea1", fonts.path() + "/batang.ttf"},
    };
    // With or without the trailing "/"; the rc folder beside cMap does not make it the other layout.
    for (const std::string &path : {d, d + "/"}) {
        const std::vector<LanguageEntry> got = registered(path.c_str());
        ASSERT_EQ(got.size(), expected.size()) << path;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(got[i] == expected[i]) << i << ": " << got[i].key << " = " << got[i].value;
        // Both spellings normalise to the folder with one trailing slash.
        EXPECT_EQ(std::string(velquin::rcPath), d + "/");
    }
    // The CMap folder look-up returns the path registered by the last call.
    EXPECT_EQ(*velquin::findCMapFolder("Adobe-Japan1"), d + "/cMap/Adobe-Japan1");
    // The glyph-name table was read into the settings.
    EXPECT_EQ(velquin::engineSettings().params->mapNameToUnicodeText("vqsnowman"), 0x2603u);
}

} // namespace
