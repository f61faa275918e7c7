#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "temp_dir.h"

using namespace velquin::platform;
using testpdf::TempDir;

// A file is kept only when written whole; a failure leaves none, an earlier file of the name as
// it was, and never removes what is no regular file.
TEST(WholeFile, KeptOnlyWhenWrittenWhole)
{
    TempDir dir;
    const std::string path = dir.file("f");
    EXPECT_TRUE(write_whole_file(path, [](FILE *f) { return std::fputs("abc", f) >= 0; }));
    EXPECT_EQ(testpdf::readFile(path), "abc");
    EXPECT_FALSE(write_whole_file(path, [](FILE *f) { return std::fputs("x", f) < 0; }));
    EXPECT_EQ(testpdf::readFile(path), "abc") << "a failed write leaves the earlier file";
    struct stat st;
    EXPECT_FALSE(write_whole_file(dir.file("new"), [](FILE *) { return false; }));
    EXPECT_NE(stat(dir.file("new").c_str(), &st), 0) << "a failed write leaves no file";
    EXPECT_FALSE(write_whole_file(dir.file("missing/f"), [](FILE *) { return true; }));
    EXPECT_FALSE(write_whole_file("", [](FILE *) { return true; }));

    if (stat("/dev/full", &st) == 0) {
        char block[1 << 16] = {};
        EXPECT_FALSE(write_whole_file("/dev/full", [&block](FILE *f) { return std::fwrite(block, sizeof block, 1, f) == 1; }));
        EXPECT_EQ(stat("/dev/full", &st), 0) << "the device stays";
    }
    WholeFile unfinished;
    ASSERT_TRUE(unfinished.open(path, "wb"));
    std::fputs("partial", unfinished.get());
    EXPECT_TRUE(unfinished.finish(true));
    EXPECT_FALSE(unfinished.finish(true)) << "finished once";
    {
        WholeFile dropped;
        ASSERT_TRUE(dropped.open(dir.file("g"), "wb"));
    }
    EXPECT_NE(stat(dir.file("g").c_str(), &st), 0) << "an unfinished file is removed";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

// A replaced file keeps its mode; one with other links is written in place, so they see it.
TEST(WholeFile, ReplacementKeepsModeAndLinks)
{
    TempDir dir;
    const std::string path = dir.file("f"), link = dir.file("link");
    ASSERT_TRUE(testpdf::writeFile(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    EXPECT_TRUE(write_whole_file(path, [](FILE *f) { return std::fputs("new", f) >= 0; }));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    EXPECT_TRUE(write_whole_file(path, [](FILE *f) { return std::fputs("both", f) >= 0; }));
    EXPECT_EQ(testpdf::readFile(link), "both");
}
