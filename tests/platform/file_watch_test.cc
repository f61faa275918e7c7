// FileWatch: which changes of the opened file count as written, whatever its name names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/file_watch.h"
#include "temp_dir.h"

namespace {

using velquin::platform::FileWatch;

// Applies `change` until the file's modification time has moved from `before`: a write within
// the clock's last tick may keep it.
void changeUntilTimeMoves(const std::string &path, const std::function<void()> &change, const timespec &before)
{
    // A failing stat also ends the loop, so a change that leaves no file cannot make it spin.
    for (;;) {
        change();
        struct stat now;
        // Seconds and nanoseconds are both compared, since a write within the same second changes
        // only the nanoseconds.
        if (stat(path.c_str(), &now) != 0 || now.st_mtim.tv_sec != before.tv_sec || now.st_mtim.tv_nsec != before.tv_nsec)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Each case rewrites the file and opens a fresh watch before the change. Only changes to the bytes
// of the file the watch opened are expected to count.
TEST(FileWatch, WritesCountRenamesRemovalsAndModesDoNot)
{
    testpdf::TempDir dir;
    const std::string path = dir.file("f"), bytes = "the file's bytes";
    const struct {
        const char *name;
        std::function<void()> change;
        bool written;
    } cases[] = {
        {"the same bytes again", [&] { testpdf::writeFile(path, bytes); }, true},
        {"truncated", [&] { ASSERT_EQ(truncate(path.c_str(), 3), 0); }, true},
        {"another file renamed over its name",
         [&] {
             // The rename puts another file under the name. The watch stays on the file it opened,
             // so this is not expected to count as written.
             testpdf::writeFile(path + ".new", "other");
             std::filesystem::rename(path + ".new", path);
         },
         false},
        {"removed", [&] { std::filesystem::remove(path); }, false},
        {"its mode changed", [&] { ASSERT_EQ(chmod(path.c_str(), 0600), 0); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testpdf::writeFile(path, bytes);
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        const FileWatch watch(path);
        ASSERT_GE(watch.descriptor(), 0);
        EXPECT_TRUE(watch.named_by(path));
        // A watch that was just opened reports nothing written.
        EXPECT_FALSE(watch.written());
        // Only the cases expected to count as written wait for the time to move. The others are
        // applied once.
        if (c.written)
            changeUntilTimeMoves(path, c.change, before.st_mtim);
        else
            c.change();
        EXPECT_EQ(watch.written(), c.written);
    }
}

TEST(FileWatch, OnlyARegularFileIsKeptOpen)
{
    testpdf::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    for (const std::string &path : {dir.path(), dir.file("fifo"), dir.file("missing")}) {
        const FileWatch watch(path); // a pipe without a writer does not block
        // A folder, a pipe and a missing name all leave the watch without a descriptor.
        EXPECT_EQ(watch.descriptor(), -1) << path;
        EXPECT_FALSE(watch.written()) << path;
        // With nothing opened, no name matches.
        EXPECT_FALSE(watch.named_by(path)) << path;
    }
}

} // namespace
