/*
 * Tests the engine's temporary files: make_temp_file creates unique empty files in a per-user
 * folder inside TMPDIR, openTempFile wraps it to hand back an open FILE, and remove_temp_folder
 * deletes that folder. The fixture points TMPDIR at a fresh TempDir, so each test starts without
 * the engine folder and sees only what it makes. The tests check the folder's mode and owner, that
 * links and other users' folders are neither used nor removed, that calls fail when the folder
 * cannot be made or the path would not fit kTempPathBuffer, and that removal empties nested and
 * read-only entries.
 */
#include "engine/temp_files/temp_files.h"

#include <gtest/gtest.h>
#include <goo/GooString.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace velquin {
using testpdf::TempDir;

namespace {

// Points TMPDIR at a fresh folder for the test's life.
class TempFiles : public ::testing::Test {
protected:
    // The folder the engine is expected to use: "ORV-" followed by the effective uid, so uid 1000
    // gets TMPDIR/ORV-1000.
    std::string engineFolder() const { return dir_.file("ORV-" + std::to_string(geteuid())); }

    TempDir dir_;
    // Declared after dir_ so that dir_ is already constructed and its path exists when TMPDIR is
    // set to it.
    testpdf::ScopedEnv tmpDir_{"TMPDIR", dir_.path()};
};

off_t fileSize(const std::string &path)
{
    struct stat st;
    // Returns -1 when stat fails, so a missing file can never pass a comparison with size 0.
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

} // namespace

TEST_F(TempFiles, MakesUniqueEmptyFilesInItsOwnFolder)
{
    // The fresh TMPDIR starts without the folder, so the first make_temp_file call must create it.
    ASSERT_FALSE(platform::path_exists(engineFolder()));
    char a[kTempPathBuffer], b[kTempPathBuffer];
    ASSERT_TRUE(make_temp_file(a));
    ASSERT_TRUE(make_temp_file(b));
    EXPECT_STRNE(a, b);
    for (const char *p : {a, b}) {
        const std::string path = p;
        // rfind at position 0 matches only at the start, so the path must begin with the engine
        // folder followed by "/ORV".
        EXPECT_EQ(path.rfind(engineFolder() + "/ORV", 0), 0u) << path;
        EXPECT_EQ(fileSize(path), 0);
    }
}

TEST_F(TempFiles, TheFolderIsPrivateToTheUser)
{
    // A folder of the old shared name, whoever made it, is not in the way.
    ASSERT_TRUE(platform::make_directory(dir_.file("ORV")));
    char path[kTempPathBuffer];
    ASSERT_TRUE(make_temp_file(path));
    struct stat st;
    // lstat reports a link at the name as a link rather than its target, so S_ISDIR would fail if
    // the folder were a symlink.
    ASSERT_EQ(lstat(engineFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The 07777 mask drops the file-type bits but keeps the setuid, setgid and sticky bits, so
    // exactly 0700 is required.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    // A folder of ours that others may enter is closed again.
    chmod(engineFolder().c_str(), 0777);
    // After the chmod to 0777, this call must succeed and bring the mode back to 0700.
    ASSERT_TRUE(make_temp_file(path));
    ASSERT_EQ(lstat(engineFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(TempFiles, LinksAreNeverFollowed)
{
    // A link at the folder's name, to a folder someone else can read: no file goes there, and
    // removing leaves what it names alone.
    const std::string elsewhere = dir_.file("elsewhere");
    ASSERT_TRUE(platform::make_directory(elsewhere));
    ASSERT_TRUE(testpdf::writeFile(elsewhere + "/keep.txt", "precious"));
    ASSERT_EQ(symlink(elsewhere.c_str(), engineFolder().c_str()), 0);
    char path[kTempPathBuffer];
    // The link points to a folder others can read, so make_temp_file must refuse rather than
    // create a file through it.
    EXPECT_FALSE(make_temp_file(path));
    // Removal still reports success while leaving the link's target alone.
    EXPECT_TRUE(remove_temp_folder());
    EXPECT_EQ(testpdf::readFile(elsewhere + "/keep.txt"), "precious");
    EXPECT_EQ(platform::list_directory(elsewhere).size(), 3u); // ".", ".." and keep.txt

    // Links inside the folder go; what they name stays.
    ASSERT_EQ(unlink(engineFolder().c_str()), 0);
    // With the link gone, this call creates a real folder to put links into.
    ASSERT_TRUE(make_temp_file(path));
    ASSERT_EQ(symlink(elsewhere.c_str(), (engineFolder() + "/to-folder").c_str()), 0);
    ASSERT_EQ(symlink((elsewhere + "/keep.txt").c_str(), (engineFolder() + "/to-file").c_str()), 0);
    EXPECT_TRUE(remove_temp_folder());
    EXPECT_FALSE(platform::path_exists(engineFolder()));
    EXPECT_EQ(testpdf::readFile(elsewhere + "/keep.txt"), "precious");
}

TEST_F(TempFiles, AFolderOfAnotherUserIsNeitherUsedNorRemoved)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_TRUE(platform::make_directory(engineFolder()));
    ASSERT_TRUE(testpdf::writeFile(engineFolder() + "/theirs.txt", "theirs"));
    // Hands the folder to a uid other than the caller's, so the ownership check applies.
    ASSERT_EQ(chown(engineFolder().c_str(), 65534, 65534), 0);
    char path[kTempPathBuffer];
    EXPECT_FALSE(make_temp_file(path));
    EXPECT_TRUE(remove_temp_folder());
    EXPECT_EQ(testpdf::readFile(engineFolder() + "/theirs.txt"), "theirs");
}

TEST_F(TempFiles, FailsWhenTheFolderCannotBeMade)
{
    // A regular file at the folder's name makes creating the folder impossible.
    ASSERT_TRUE(testpdf::writeFile(engineFolder(), "a file in the way"));
    char path[kTempPathBuffer];
    EXPECT_FALSE(make_temp_file(path));
    GooString *name = nullptr;
    FILE *f = nullptr;
    EXPECT_FALSE(openTempFile(&name, &f, "wb", nullptr));
    // On failure openTempFile leaves name null, so the caller has nothing to delete.
    EXPECT_EQ(name, nullptr);
}

TEST_F(TempFiles, RefusesATemporaryFolderTooLongForThePathBuffer)
{
    std::string deep = dir_.path();
    // Nested levels are made one at a time because each intermediate folder must exist; the loop
    // stops once the path reaches 300 characters, which the test relies on being too long for
    // kTempPathBuffer.
    while (deep.size() < 300) {
        deep += "/dddddddddddddddddddddddddddddddddddddddddddddddd";
        ASSERT_TRUE(platform::make_directory(deep));
    }
    // Repoints TMPDIR partway through the test, at the deep folder.
    tmpDir_.set(deep);
    char path[kTempPathBuffer];
    EXPECT_FALSE(make_temp_file(path));
}

TEST_F(TempFiles, OpenTempFileOpensTheMadeFileOrItsExtensionTwin)
{
    GooString *name = nullptr;
    FILE *f = nullptr;
    ASSERT_TRUE(openTempFile(&name, &f, "wb", nullptr));
    fputs("font data", f);
    fclose(f);
    EXPECT_EQ(testpdf::readFile(name->toStr()), "font data");
    const std::string plain = name->toStr();
    delete name;

    // With an extension, the file opened is the made name with ".x" added; the empty file under
    // the plain name stays behind.
    ASSERT_TRUE(openTempFile(&name, &f, "wb", ".x"));
    fclose(f);
    const std::string withExt = name->toStr();
    delete name;
    ASSERT_EQ(withExt.substr(withExt.size() - 2), ".x");
    EXPECT_TRUE(platform::path_exists(withExt));
    EXPECT_TRUE(platform::path_exists(withExt.substr(0, withExt.size() - 2))) << "the empty file stays";

    // Reading a file that does not exist (the extension twin is never created) fails cleanly.
    name = nullptr;
    // The ".x" twin of this new name was never written, so opening it for reading fails and name
    // stays null.
    EXPECT_FALSE(openTempFile(&name, &f, "rb", ".x"));
    EXPECT_EQ(name, nullptr);
    (void)plain;
}

TEST_F(TempFiles, RemoveTempFolderClearsNestedAndReadOnlyEntries)
{
    // Removing a folder that was never made counts as success.
    EXPECT_TRUE(remove_temp_folder()) << "also when the folder does not exist";
    char path[kTempPathBuffer];
    ASSERT_TRUE(make_temp_file(path));
    const std::string nested = engineFolder() + "/a/b";
    ASSERT_TRUE(platform::make_directory(engineFolder() + "/a"));
    ASSERT_TRUE(platform::make_directory(nested));
    ASSERT_TRUE(testpdf::writeFile(nested + "/ro.txt", "x"));
    chmod((nested + "/ro.txt").c_str(), 0444);
    // ro.txt is read-only inside a 0555 folder, so plain unlinking inside that folder would be
    // refused for an ordinary user.
    chmod(nested.c_str(), 0555);
    EXPECT_TRUE(remove_temp_folder());
    EXPECT_FALSE(platform::path_exists(engineFolder()));
}

} // namespace velquin
