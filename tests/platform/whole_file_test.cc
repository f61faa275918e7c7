#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "temp_dir.h"

using namespace velquin::platform;
using testpdf::TempDir;

// A file is kept only when written whole; a failure leaves none (an earlier file included), and
// never removes what is no regular file.
TEST(WholeFile, KeptOnlyWhenWrittenWhole)
{
    TempDir dir;
    const std::string path = dir.file("f");
    EXPECT_TRUE(write_whole_file(path, [](FILE *f) { return std::fputs("abc", f) >= 0; }));
    EXPECT_EQ(testpdf::readFile(path), "abc");
    EXPECT_FALSE(write_whole_file(path, [](FILE *f) { return std::fputs("x", f) < 0; }));
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << "a failed write leaves no file";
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
}
