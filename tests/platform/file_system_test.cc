/*
 * Tests the folder and file services and the temp and fonts folder lookups against a real
 * temporary folder and scoped environment variables. The first test is one sequence whose steps
 * depend on each other: a folder is made, a file is written into it, copied and listed, made
 * read-only and then writable again, and finally everything is deleted. The folder can only be
 * removed after both of its files are deleted.
 */
#include "platform/file_system.h"
#include "platform/locations.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "scoped_env.h"
#include "temp_dir.h"

using namespace velquin::platform;
using testpdf::TempDir;

TEST(FileSystem, FolderAndFileServices)
{
    TempDir dir;
    const std::string sub = dir.file("sub");
    EXPECT_TRUE(make_directory(sub));
    EXPECT_FALSE(make_directory(sub)) << "exists already";
    // make_directory creates only the last name of the path, so a missing parent makes it fail.
    EXPECT_FALSE(make_directory(dir.file("missing/child"))) << "only one level";
    EXPECT_TRUE(is_directory(sub));

    const std::string a = sub + "/a.txt", b = sub + "/b.txt";
    ASSERT_TRUE(testpdf::writeFile(a, "hello"));
    EXPECT_TRUE(path_exists(a));
    EXPECT_FALSE(is_directory(a));
    EXPECT_TRUE(copy_file(a, b, true));
    EXPECT_EQ(testpdf::readFile(b), "hello");
    EXPECT_FALSE(copy_file(a, b, true)) << "fail_if_exists";
    EXPECT_TRUE(copy_file(a, b, false));
    // copy_file refuses a folder as its source even when overwriting is allowed.
    EXPECT_FALSE(copy_file(sub, dir.file("c"), false)) << "folders are not copied";

    auto entries = list_directory(sub);
    std::sort(entries.begin(), entries.end(), [](auto &x, auto &y) { return x.name < y.name; });
    // The four entries are ".", "..", "a.txt" and "b.txt". Sorted by name, "." comes before "..",
    // which comes before the files, so "a.txt" lands at index 2.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, ".");
    EXPECT_EQ(entries[2].name, "a.txt");
    EXPECT_FALSE(entries[2].is_directory);

    EXPECT_FALSE(remove_directory(sub)) << "not empty";
    EXPECT_FALSE(delete_file(sub)) << "a folder is not a file";
    // Clearing every write bit lets the next check show that set_normal_attributes gives the owner
    // write permission back.
    chmod(a.c_str(), 0444);
    EXPECT_TRUE(set_normal_attributes(a));
    struct stat st;
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_TRUE(delete_file(a));
    EXPECT_TRUE(delete_file(b));
    EXPECT_TRUE(remove_directory(sub));
    EXPECT_FALSE(path_exists(sub));
    // Listing a folder that no longer exists gives an empty list.
    EXPECT_TRUE(list_directory(sub).empty());
    EXPECT_FALSE(path_exists(""));
}

TEST(Locations, TempAndFontsFoldersFollowTheirSettings)
{
    testpdf::ScopedEnv tmp("TMPDIR", "/var/tmp");
    // temp_folder ends with a slash. An empty TMPDIR falls back to "/tmp/".
    EXPECT_EQ(temp_folder(), "/var/tmp/");
    tmp.set("");
    EXPECT_EQ(temp_folder(), "/tmp/");

    testpdf::ScopedEnv fonts("VELQUIN_FONTS_DIR", "/opt/fonts//");
    // Trailing slashes are stripped, so "/opt/fonts//" becomes "/opt/fonts".
    EXPECT_EQ(fonts_folder(), "/opt/fonts");
    // With the fonts variable cleared, the folder is derived from HOME as
    // "<HOME>/.local/share/fonts".
    fonts.set(nullptr);
    const testpdf::ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(fonts_folder(), "/home/u/.local/share/fonts");
}
