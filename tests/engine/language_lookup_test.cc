// The settings' look-ups find what SetRCPath registered, called here as poppler's code calls
// them (getUnicodeMapFile is poppler's own; findCMapFile is the engine's replacement). That
// poppler's code reaches them, and the CID-to-Unicode tables, the ToUnicode folders and the
// fonts, is proven by documents in language_cjk_test.cc.
#include <gtest/gtest.h>

#include <GlobalParams.h>
#include <goo/GooString.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/settings/engine_settings.h"
#include "language_fixture.h"
#include "temp_dir.h"
#include "velquin.h"

using testpdf::TempDir;

namespace {

GlobalParams *params()
{
    return velquin::engineSettings().params;
}

std::string firstLine(FILE *f)
{
    char line[256] = {};
    if (f) {
        if (!std::fgets(line, sizeof line, f))
            line[0] = '\0';
        std::fclose(f);
    }
    return line;
}

TEST(LanguageLookup, PopplerReadsTheRegisteredDataFiles)
{
    TempDir app;
    ASSERT_TRUE(languagefix::makeRcFolder(app.path()));
    SetRCPath(app.path().c_str());

    const struct {
        const char *collection, *cmap;
    } cmaps[] = {
        {"Adobe-GB1", "UniGB-UCS2-H"}, {"Adobe-CNS1", "ETen-B5-H"}, {"Adobe-Japan1", "90ms-RKSJ-H"}, {"Adobe-Korea1", "UniKS-UCS2-H"}};
    for (const auto &c : cmaps) {
        const GooString collection(c.collection), cmap(c.cmap);
        FILE *f = params()->findCMapFile(&collection, &cmap);
        EXPECT_NE(f, nullptr) << c.cmap;
        if (f)
            std::fclose(f);
    }
    // Another collection's folder is not searched.
    const GooString korea("Adobe-Korea1"), gbCMap("UniGB-UCS2-H");
    EXPECT_EQ(params()->findCMapFile(&korea, &gbCMap), nullptr);

    for (const char *encoding : {"GBK", "Big5", "Shift-JIS", "ISO-2022-KR"}) {
        FILE *f = params()->getUnicodeMapFile(encoding);
        EXPECT_NE(f, nullptr) << encoding;
        if (f)
            std::fclose(f);
    }
}

TEST(LanguageLookup, TheLatestCallsCMapFolderIsSearchedFirst)
{
    TempDir one, two;
    for (const TempDir *f : {&one, &two}) {
        ASSERT_TRUE(testpdf::runCommand("mkdir -p '" + f->path() + "/rc/CMap/JP'") == 0);
        std::ofstream(f->path() + "/rc/CMap/JP/VqProbe-H") << (f == &one ? "first\n" : "second\n");
    }
    const GooString japan("Adobe-Japan1"), probe("VqProbe-H");
    SetRCPath(one.path().c_str());
    EXPECT_EQ(firstLine(params()->findCMapFile(&japan, &probe)), "first\n");
    SetRCPath(two.path().c_str());
    EXPECT_EQ(firstLine(params()->findCMapFile(&japan, &probe)), "second\n");
    // The older folder is no longer searched.
    std::remove((two.path() + "/rc/CMap/JP/VqProbe-H").c_str());
    EXPECT_EQ(params()->findCMapFile(&japan, &probe), nullptr);
    // Names come from documents: none may reach outside the folder.
    const std::string oneName = one.path().substr(one.path().rfind('/') + 1);
    const GooString up("../../../../" + oneName + "/rc/CMap/JP/VqProbe-H"), dots(".."); // exists
    EXPECT_EQ(params()->findCMapFile(&japan, &up), nullptr);
    EXPECT_EQ(params()->findCMapFile(&japan, &dots), nullptr);
    EXPECT_EQ(params()->findToUnicodeFile(&up), nullptr);
}

} // namespace
