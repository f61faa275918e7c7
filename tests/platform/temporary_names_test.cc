/*
 * Tests that create_temporary makes files carrying the temporary prefix, and that
 * remove_stale_temporaries deletes only leftovers of the exact name forms whose process id belongs
 * to an ended process. The first test lays out matching and near-miss names, a removable-looking
 * link and this process's own file. It then runs the cleanup twice, first without and then with a
 * folder stem. The second test runs only as root and checks that another user's file is spared.
 */
#include "platform/temporary_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/whole_file.h"
#include "temp_dir.h"

using namespace velquin::platform;
using testpdf::TempDir;

namespace {

// The id of a process that has ended.
pid_t endedProcess()
{
    // The child exits at once and waitpid reaps it, so its id names a process that has ended.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// A later run removes what a killed run left, and only that: its own user's files and folders
// of the exact forms, whose process is gone; links are not followed.
TEST(TemporaryNames, StaleTemporariesOfEndedProcessesGo)
{
    TempDir dir;
    const std::string dead = std::to_string(endedProcess()), live = std::to_string(getpid());
    std::string made;
    // create_temporary returns an open descriptor and writes the full path into made. That file
    // belongs to this live process.
    const int fd = create_temporary(dir.path(), ".tif", 0600, &made);
    ASSERT_GE(fd, 0);
    close(fd);
    // rfind with position 0 returns 0 only when the file name begins with temporary_file_prefix().
    EXPECT_EQ(std::filesystem::path(made).filename().string().rfind(temporary_file_prefix(), 0), 0u) << made;
    ASSERT_TRUE(testpdf::writeFile(dir.file("target"), "kept"));
    // These are near misses that must stay: the kept suffix, a live process id, a random part that
    // is too short, a malformed extension, a leading zero or a non-numeric id, a missing leading
    // dot, and a trailing extra character on a folder name.
    const struct {
        std::string name;
        bool folder, removed;
    } cases[] = {
        {".velquin-" + dead + "-aB3dE9", false, true},
        {".velquin-" + dead + "-aB3dE9.tif", false, true},
        {".velquin-" + dead + "-aB3dE9" + kKeptSuffix, false, false}, // the earlier content of a failed copy
        {".velquin-" + live + "-aB3dE9", false, false},
        {".velquin-" + dead + "-aB3d", false, false},
        {".velquin-" + dead + "-aB3dE9.t-f", false, false},
        {".velquin-0" + dead + "-aB3dE9", false, false},
        {".velquin-x-aB3dE9", false, false},
        {"velquin-" + dead + "-aB3dE9", false, false},
        {"velquin-rtf-" + dead + "-aB3dE9", true, true},
        {"velquin-rtf-" + dead + "-aB3dE9x", true, false},
        {"velquin-rtf-" + live + "-aB3dE9", true, false},
    };
    for (const auto &c : cases) {
        const std::string path = dir.file(c.name);
        if (c.folder) {
            ASSERT_TRUE(std::filesystem::create_directory(path));
            // The folder holds a file and is made read-only, so removing it has to deal with both
            // its contents and its mode.
            ASSERT_TRUE(testpdf::writeFile(path + "/$PDF1.JPG", "picture"));
            ASSERT_EQ(chmod(path.c_str(), 0500), 0) << "read-only, as a folder may be left";
        } else {
            ASSERT_TRUE(testpdf::writeFile(path, "x"));
        }
    }
    // A link of a removable name: the link may go, what it names stays.
    const std::string link = dir.file(".velquin-" + dead + "-LiNk00");
    // The link has a name of a removable form but is no regular file.
    ASSERT_EQ(symlink(dir.file("target").c_str(), link.c_str()), 0);

    // Called without a stem, the cleanup leaves the velquin-rtf folders alone.
    remove_stale_temporaries(dir.path());
    EXPECT_TRUE(std::filesystem::exists(dir.file("velquin-rtf-" + dead + "-aB3dE9"))) << "folders only of the stem given";
    remove_stale_temporaries(dir.path(), "velquin-rtf");
    for (const auto &c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(made)) << "this process's own";
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "not a regular file";
    EXPECT_EQ(testpdf::readFile(dir.file("target")), "kept");
    // Surviving folders get write permission back, so the temporary folder can be cleaned up.
    for (const auto &c : cases)
        if (c.folder && std::filesystem::exists(dir.file(c.name)))
            chmod(dir.file(c.name).c_str(), 0700);
}

// Another user's temporaries stay, whatever their process.
TEST(TemporaryNames, OtherUsersTemporariesStay)
{
    // Only root can give a file to another user.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's file";
    TempDir dir;
    const std::string file = dir.file(".velquin-" + std::to_string(endedProcess()) + "-aB3dE9");
    ASSERT_TRUE(testpdf::writeFile(file, "theirs"));
    // This makes the file another user's while its name still has a removable form with an ended
    // process id.
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    remove_stale_temporaries(dir.path());
    EXPECT_EQ(testpdf::readFile(file), "theirs");
}
