#include "platform/copy_into.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "temp_dir.h"

using namespace velquin::platform;
using testpdf::readFile;
using testpdf::TempDir;
using testpdf::writeFile;

namespace {

ino_t inodeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// copy_into in a child process whose files may grow to `limit` bytes at most.
CopiedInto copyUnderLimit(const std::string &from, const std::string &to, off_t shared, rlim_t limit)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit r = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        std::string kept;
        _exit(static_cast<int>(copy_into(from, to, shared, &kept)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<CopiedInto>(WEXITSTATUS(status));
}

bool onlyEntries(const TempDir &dir, size_t count)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {})) == count;
}

} // namespace

// The file itself gets the new content: its other links see it, it keeps its inode; an append
// writes only what follows the shared bytes, a shorter content cuts the file.
TEST(CopyInto, TheFileItselfTakesTheNewContent)
{
    TempDir dir;
    const std::string file = dir.file("out"), link = dir.file("link"), staged = dir.file("staged");
    ASSERT_TRUE(writeFile(file, "earlier content"));
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    const ino_t inode = inodeOf(file);
    const struct {
        std::string content;
        off_t shared;
    } steps[] = {{"new", 0}, {"new and more", 3}, {"cut", 0}, {"", 0}, {"again", 99}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.content);
        ASSERT_TRUE(writeFile(staged, s.content));
        std::string kept;
        EXPECT_EQ(copy_into(staged, file, s.shared, &kept), CopiedInto::Whole);
        EXPECT_EQ(readFile(link), s.content);
        EXPECT_EQ(inodeOf(file), inode);
        EXPECT_TRUE(kept.empty());
    }
    EXPECT_TRUE(onlyEntries(dir, 3)) << "nothing kept aside after a copy";
}

// A copy that cannot be whole (the process's file size limit, like a full disk) leaves the
// earlier content, replaced or appended to.
TEST(CopyInto, AFailedCopyLeavesTheEarlierContent)
{
    TempDir dir;
    const std::string file = dir.file("out"), staged = dir.file("staged");
    const std::string earlier(3000, 'e');
    for (const off_t shared : {off_t(0), off_t(earlier.size())}) {
        SCOPED_TRACE(shared);
        ASSERT_TRUE(writeFile(file, earlier));
        ASSERT_TRUE(writeFile(staged, (shared ? earlier : "") + std::string(9000, 'n')));
        EXPECT_EQ(copyUnderLimit(staged, file, shared, 8192), CopiedInto::Unchanged);
        EXPECT_TRUE(readFile(file) == earlier);
        EXPECT_EQ(copyUnderLimit(staged, file, shared, 1 << 20), CopiedInto::Whole) << "the same copy within the limit";
        EXPECT_TRUE(readFile(file) == readFile(staged));
    }
    std::string kept;
    EXPECT_EQ(copy_into(dir.file("missing"), file, 0, &kept), CopiedInto::Unchanged);
    EXPECT_EQ(copy_into(staged, dir.path(), 0, &kept), CopiedInto::Unchanged) << "a folder is no file to copy into";
    EXPECT_TRUE(onlyEntries(dir, 2));
}
