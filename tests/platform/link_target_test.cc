#include "platform/link_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/whole_file.h"
#include "temp_dir.h"

using namespace velquin::platform;
using testpdf::TempDir;

namespace {

constexpr uid_t kNobody = 65534;

} // namespace

// Links are followed hop by hop to the name at their end; a loop is said.
TEST(LinkTarget, FollowsChainsAndStopsAtLoops)
{
    TempDir dir;
    ASSERT_EQ(symlink("b", dir.file("a").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("c").c_str(), dir.file("b").c_str()), 0);
    std::string target;
    EXPECT_EQ(follow_links(dir.file("a"), &target), LinkFollowed::Followed);
    EXPECT_EQ(target, dir.file("c")) << "a link to nothing ends at the missing name";
    EXPECT_EQ(follow_links(dir.file("plain"), &target), LinkFollowed::Followed);
    EXPECT_EQ(target, dir.file("plain"));
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_EQ(follow_links(dir.file("loop"), &target), LinkFollowed::Loop);
}

// In a sticky world-writable folder a link is followed only when its owner is the folder's
// owner or the caller, as the kernel's protection has it; elsewhere always.
TEST(LinkTarget, LinksPlantedInStickyFoldersAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make links of another user";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_TRUE(testpdf::writeFile(dir.file("victim"), "root's"));
    const struct {
        const char *folder;
        mode_t mode;
        uid_t folderOwner, linkOwner;
        LinkFollowed expected;
    } cases[] = {
        {"sticky", 01777, 0, kNobody, LinkFollowed::Refused},
        {"sticky-own", 01777, 0, 0, LinkFollowed::Followed},
        {"sticky-theirs", 01777, kNobody, kNobody, LinkFollowed::Followed}, // the folder's owner made it
        {"sticky-closed", 01775, 0, kNobody, LinkFollowed::Followed}, // not world-writable
        {"open", 0777, 0, kNobody, LinkFollowed::Followed}, // not sticky
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir.file(c.folder), link = folder + "/out.txt";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        ASSERT_EQ(symlink(dir.file("victim").c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        std::string target;
        EXPECT_EQ(follow_links(link, &target), c.expected);
        EXPECT_EQ(target, c.expected == LinkFollowed::Refused ? folder : dir.file("victim"));
        // A file written in place through such a link is refused too.
        EXPECT_EQ(write_whole_file(link, [](FILE *f) { return std::fputs("new", f) >= 0; }), c.expected == LinkFollowed::Followed);
        EXPECT_EQ(testpdf::readFile(dir.file("victim")), c.expected == LinkFollowed::Followed ? "new" : "root's");
        ASSERT_TRUE(testpdf::writeFile(dir.file("victim"), "root's"));
    }
}
