// The launcher's core library called directly: folder arguments, the registry's mapping, the icon.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher/plug_dlls.h"
#include "launcher/plug_registry.h"
#include "launcher_folder.h"
#include "platform/executable_path.h"
#include "platform/icon.h"
#include "scoped_env.h"

namespace velquin::test {
namespace {

using launcher::PlugHandleTable;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// one.so and Two.SO lie at the top, three.so in sub, and loop links back to the folder itself. The
// flat load adds 2 handles; the recursive one adds 3 more (5 in all) and does not go round the
// loop. The log shows three loads, because a file opened twice loads once.
TEST(LoadPlugDlls, UsesAnAbsoluteFolderUnchangedAndRecursesOnRequest)
{
    TempFolder plugins;
    plugins.copy(kRecorder, "one.so");
    plugins.copy(kRecorder, "sub/three.so");
    plugins.copy(kRecorder, "Two.SO");
    std::filesystem::create_directory_symlink(plugins.path(), plugins.path() + "/loop");
    const std::string log = plugins.path() + "/log";
    // The recorder libraries loaded into this test process write their lines to the path this
    // variable names.
    const testpdf::ScopedEnv logTo("VQTEST_LOG", log);

    PlugHandleTable table;
    launcher::LoadPlugDlls(table, plugins.path() + "/", false);
    EXPECT_EQ(table.count, 2);
    launcher::LoadPlugDlls(table, plugins.path() + "/", true); // a loop of links is not followed
    EXPECT_EQ(table.count, 5);
    launcher::UnloadPlugDlls(table);
    EXPECT_EQ(table.count, 0);
    // Loading the same file twice shares one copy: it unloads with its last handle.
    EXPECT_THAT(read_lines(log),
                ElementsAre("load one.so", "load Two.SO", "load three.so", "unload three.so", "unload Two.SO", "unload one.so"));

    // A relative folder lies below the executable's folder, not the working folder.
    ASSERT_EQ(launcher::GetExeFolder(), std::filesystem::path(platform::executable_path()).parent_path().string() + "/");
    // The working folder is the plugins folder, which holds libraries, yet the table stays empty,
    // so neither relative folder was looked up from there.
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(plugins.path());
    launcher::LoadPlugDlls(table, "./", false);
    launcher::LoadPlugDlls(table, "sub/", false);
    std::filesystem::current_path(previous);
    EXPECT_EQ(table.count, 0);
}

// A mapping published under this process's name by the test itself.
class PublishedMapping {
public:
    // Any leftover object of this name is unlinked first, and O_EXCL guarantees a fresh one. The
    // object is grown to hold the whole pointer and then cut to `size`, so a size below a pointer
    // leaves only part of it.
    explicit PublishedMapping(const void *manager, off_t size = sizeof(void *), mode_t mode = 0600)
        : name_(launcher::PlugMappingName(PLUG_MAPPING_SUFFIX))
    {
        shm_unlink(name_.c_str());
        fd_ = shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, mode);
        EXPECT_GE(fd_, 0);
        // The mode given to shm_open is masked by the umask, so fchmod sets it again, which keeps
        // group write in 0620.
        fchmod(fd_, mode); // past the umask
        EXPECT_EQ(ftruncate(fd_, std::max<off_t>(size, sizeof manager)), 0);
        EXPECT_EQ(pwrite(fd_, &manager, sizeof manager, 0), static_cast<ssize_t>(sizeof manager));
        EXPECT_EQ(ftruncate(fd_, size), 0);
    }
    ~PublishedMapping()
    {
        close(fd_);
        shm_unlink(name_.c_str());
    }
    int fd() const { return fd_; }

private:
    std::string name_;
    int fd_ = -1;
};

// OpenPlugRegistry reads the manager pointer from this process's mapping and returns the manager's
// second member. It returns null when no mapping of that suffix exists, when others may write the
// mapping, when it belongs to another user (testable only as root, which may chown), or when it is
// shorter than a pointer.
TEST(OpenPlugRegistry, ReadsTheManagerOfThisProcessesOwnMapping)
{
    EXPECT_EQ(launcher::PlugMappingName("Plug3.0"), "/" + std::to_string(getpid()) + "Plug3.0");
    // static, so the address the mapping carries stays valid for the whole test.
    static PlugRegistry registry{};
    const PlugManager manager{nullptr, &registry};
    EXPECT_EQ(launcher::OpenPlugRegistry(PLUG_MAPPING_SUFFIX), nullptr); // none published

    {
        PublishedMapping mapping(&manager);
        EXPECT_EQ(launcher::OpenPlugRegistry(PLUG_MAPPING_SUFFIX), &registry);
        EXPECT_EQ(launcher::OpenPlugRegistry("Plug2.0"), nullptr);
    }
    // Whoever else may write the mapping could point the launcher anywhere.
    {
        PublishedMapping mapping(&manager, sizeof(void *), 0620);
        EXPECT_EQ(launcher::OpenPlugRegistry(PLUG_MAPPING_SUFFIX), nullptr);
    }
    if (geteuid() == 0) {
        PublishedMapping mapping(&manager);
        ASSERT_EQ(fchown(mapping.fd(), 65534, 65534), 0);
        EXPECT_EQ(launcher::OpenPlugRegistry(PLUG_MAPPING_SUFFIX), nullptr);
    }
    {
        PublishedMapping mapping(&manager, sizeof(void *) - 1);
        EXPECT_EQ(launcher::OpenPlugRegistry(PLUG_MAPPING_SUFFIX), nullptr);
    }
}

// The registry's last byte sits just before a PROT_NONE page, so any read past it crashes the
// test. The last entry's name fills all PLUG_NAME_SIZE bytes with no zero.
TEST(FindPlugEntry, ReadsNoFurtherThanTheRegistryAndItsNames)
{
    // The registry ends where an inaccessible page begins.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds the registry's size up to whole pages: with 4096-byte pages, a 5000-byte registry
    // gives 8192.
    const size_t used = (sizeof(PlugRegistry) + page - 1) / page * page;
    char *memory = static_cast<char *>(mmap(nullptr, used + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    ASSERT_EQ(mprotect(memory + used, page, PROT_NONE), 0);
    auto *registry = reinterpret_cast<PlugRegistry *>(memory + used - sizeof(PlugRegistry));
    std::memset(registry->entries[PLUG_REGISTRY_ENTRIES - 1].name, 'Q', PLUG_NAME_SIZE);
    std::strcpy(registry->entries[PLUG_REGISTRY_ENTRIES - 2].name, "Quenmoor");

    const std::string unterminated(PLUG_NAME_SIZE, 'Q');
    const std::string longest(PLUG_NAME_SIZE - 1, 'Q');
    // Whatever the count, a name of PLUG_NAME_SIZE or PLUG_NAME_SIZE−1 'Q's never matches the
    // unterminated last entry. Entry 254 is reached only from a count of 255 upward, and 257 or
    // 0x7FFFFFFF may not read past the last entry.
    for (const int32_t count : {-1, 0, 255, 256, 257, 0x7FFFFFFF}) {
        registry->count = count;
        EXPECT_EQ(launcher::FindPlugEntry(registry, unterminated.c_str()), nullptr) << count;
        EXPECT_EQ(launcher::FindPlugEntry(registry, longest.c_str()), nullptr) << count;
        EXPECT_EQ(launcher::FindPlugEntry(registry, "Quenmoor"), count >= 255 ? &registry->entries[254] : nullptr) << count;
    }
    EXPECT_EQ(launcher::FindPlugEntry(nullptr, "Quenmoor"), nullptr);
    munmap(memory, used + page);
}

TEST(LoadIcon, HasTheApplicationIconOnly)
{
    const PlugIcon *icon = platform::load_icon(platform::kApplicationIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    // Alpha is in the top byte of each pixel: 0 in the corner, 0xFF at row 16, column 4.
    EXPECT_EQ(icon->pixels[0] >> 24, 0u); // transparent corner
    EXPECT_EQ(icon->pixels[16 * 32 + 4] >> 24, 0xFFu); // opaque inside
    // A second call returns the same pointer, and only the application icon's id yields one.
    EXPECT_EQ(platform::load_icon(platform::kApplicationIcon), icon);
    EXPECT_EQ(platform::load_icon(1), nullptr);
}

} // namespace
} // namespace velquin::test
