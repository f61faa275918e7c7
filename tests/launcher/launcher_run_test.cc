// The launcher as a user starts it: copies of it beside plug-in folders of test libraries.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher_folder.h"
#include "velquin_plugin.h"

namespace velquin::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// What the module records for entry 0: the 32×32 icon and the window title it was given.
const char *const kRunLine = "Run 0 icon 32x32 title Velquin";

// The log without the publisher's own "published" line, whose place among the loads depends
// on the order of the publisher's initialisers.
std::vector<std::string> without_published(std::vector<std::string> log)
{
    // std::erase removes every copy, and the tests that need it count the published lines
    // separately.
    std::erase(log, "published");
    return log;
}

// Success means exit status 0 with nothing at all on stdout or stderr.
void expect_silent_success(const LauncherRun &run)
{
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "");
}

TEST(Launcher, WithoutPlugInsDoesNothingAndExitsWithZero)
{
    LauncherFolder bare;
    LauncherRun run = bare.run();
    expect_silent_success(run);
    EXPECT_THAT(run.log, IsEmpty());

    // Empty folders, a text file named like a library and a library the loader refuses.
    LauncherFolder empty;
    empty.write("dll/readme.txt", "no library");
    empty.write("dll/notes.so", "not a library either\n");
    empty.copy(kUnloadable, "PlugDll/broken.so");
    run = empty.run();
    expect_silent_success(run);
    EXPECT_THAT(run.log, IsEmpty());
}

// Only names ending in ".so", in any letter case, inside dll or PlugDll are loaded: e.so.1, fso,
// y.so.txt and z.so are skipped. c.so (refused by the loader) and d.so (text) drop out silently.
// dll is read before PlugDll, where w.So comes before X.SO, an order that ignores letter case.
// Unloading runs in the reverse order.
TEST(Launcher, RunsTheModuleThenUnloadsInReverseAcrossBothFolders)
{
    LauncherFolder folder;
    folder.copy(kRecorder, "dll/a.so");
    folder.copy(kPublisher, "dll/b.so");
    folder.copy(kUnloadable, "dll/c.so");
    folder.write("dll/d.so", "text");
    folder.copy(kRecorder, "dll/e.so.1");
    folder.copy(kRecorder, "dll/fso");
    folder.copy(kRecorder, "PlugDll/X.SO");
    folder.copy(kRecorder, "PlugDll/w.So");
    folder.copy(kRecorder, "PlugDll/y.so.txt");
    folder.copy(kRecorder, "z.so"); // beside the launcher, not in a plug-in folder
    const LauncherRun run = folder.run({{"VQTEST_REGISTRY", "Quenmoor=ok"}});
    expect_silent_success(run);
    EXPECT_THAT(without_published(run.log),
                ElementsAre("load a.so", "load b.so", "load w.So", "load X.SO", "factory 0", "InitInstance 0", kRunLine, "Release 0",
                            "unload X.SO", "unload w.So", "unload b.so", "unload a.so"));
    // Exactly one published line, so the publisher ran its publishing once.
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "published"), 1);
}

// module_lines lists only what comes between the publisher's load and unload lines, which the test
// adds itself.
struct RegistryCase {
    const char *what;
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::string> module_lines; // what the factories and the module recorded
};

// Google Test prints a failing parameter through this, so the case's description appears instead
// of raw bytes.
void PrintTo(const RegistryCase &c, std::ostream *out)
{
    *out << c.what;
}

class LauncherRegistry : public ::testing::TestWithParam<RegistryCase> { };

TEST_P(LauncherRegistry, ModuleLookUpAndLifecycle)
{
    LauncherFolder folder;
    folder.copy(kPublisher, "PlugDll/publisher.so");
    const LauncherRun run = folder.run(GetParam().environment);
    expect_silent_success(run);
    std::vector<std::string> expected{"load publisher.so"};
    expected.insert(expected.end(), GetParam().module_lines.begin(), GetParam().module_lines.end());
    expected.push_back("unload publisher.so");
    EXPECT_THAT(without_published(run.log), ElementsAreArray(expected));
}

// kFullName is PLUG_NAME_SIZE 'Q's. "Quenmoor" plus its last 24 fills an entry's name with no
// terminating zero, so entry 0 must not match and entry 1 is the one found.
const std::string kFullName(PLUG_NAME_SIZE, 'Q'); // fills all 32 bytes, no zero

// Entries in VQTEST_REGISTRY are separated by ';', and the number in each line is the index of the
// entry used. Names match only exactly: other letter case or a trailing space finds nothing, and
// of two equal names the first wins. The count is clamped, so 257 still finds entry 1, while 0 and
// -1 find nothing. The mapping must hold at least a whole pointer.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherRegistry,
    ::testing::Values(RegistryCase{"found", {{"VQTEST_REGISTRY", "Quenmoor=ok"}}, {"factory 0", "InitInstance 0", kRunLine, "Release 0"}},
                      RegistryCase{"letter case differs", {{"VQTEST_REGISTRY", "quenmoor;QUENMOOR;Quenmoor "}}, {}},
                      RegistryCase{"first of two equal names",
                                   {{"VQTEST_REGISTRY", "Other;Quenmoor;Quenmoor"}},
                                   {"factory 1", "InitInstance 1", "Run 1 icon 32x32 title Velquin", "Release 1"}},
                      RegistryCase{"InitInstance false: one Release, no Run",
                                   {{"VQTEST_REGISTRY", "Quenmoor=initfalse"}},
                                   {"factory 0", "InitInstance 0", "Release 0"}},
                      RegistryCase{"factory returns null", {{"VQTEST_REGISTRY", "Quenmoor=null"}}, {"factory 0"}},
                      RegistryCase{"factory throws", {{"VQTEST_REGISTRY", "Quenmoor=throw"}}, {"factory 0"}},
                      RegistryCase{"InitInstance throws", {{"VQTEST_REGISTRY", "Quenmoor=throwinit"}}, {"factory 0", "InitInstance 0"}},
                      RegistryCase{"Run throws: still released",
                                   {{"VQTEST_REGISTRY", "Quenmoor=throwrun"}},
                                   {"factory 0", "InitInstance 0", kRunLine, "Release 0"}},
                      RegistryCase{"entry without factory", {{"VQTEST_REGISTRY", "Quenmoor=nofactory"}}, {}},
                      RegistryCase{"name without its zero",
                                   {{"VQTEST_REGISTRY", "Quenmoor" + kFullName.substr(8) + ";Quenmoor"}},
                                   {"factory 1", "InitInstance 1", "Run 1 icon 32x32 title Velquin", "Release 1"}},
                      RegistryCase{"count 0", {{"VQTEST_REGISTRY", "Quenmoor"}, {"VQTEST_COUNT", "0"}}, {}},
                      RegistryCase{"negative count", {{"VQTEST_REGISTRY", "Quenmoor"}, {"VQTEST_COUNT", "-1"}}, {}},
                      RegistryCase{"count beyond the entries", {{"VQTEST_REGISTRY", "Other"}, {"VQTEST_COUNT", "100000"}}, {}},
                      RegistryCase{"count beyond the entries, entry within",
                                   {{"VQTEST_REGISTRY", "Other;Quenmoor"}, {"VQTEST_COUNT", "257"}},
                                   {"factory 1", "InitInstance 1", "Run 1 icon 32x32 title Velquin", "Release 1"}},
                      RegistryCase{"mapping smaller than a pointer", {{"VQTEST_REGISTRY", "Quenmoor"}, {"VQTEST_MAPPING_SIZE", "4"}}, {}},
                      RegistryCase{"mapping of exactly a pointer",
                                   {{"VQTEST_REGISTRY", "Quenmoor"}, {"VQTEST_MAPPING_SIZE", "8"}},
                                   {"factory 0", "InitInstance 0", kRunLine, "Release 0"}},
                      RegistryCase{"null manager", {{"VQTEST_REGISTRY", "Quenmoor"}, {"VQTEST_MANAGER", "null"}}, {}}),
    [](const ::testing::TestParamInfo<RegistryCase> &info) {
        // Test names allow only letters, digits and '_', so every other character of the
        // description becomes '_'.
        std::string name = info.param.what;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// 300 libraries, p000–p199 in dll and p200–p299 in PlugDll. The three-digit names keep
// alphabetical order equal to numeric order, so the first 256 loaded are p000–p255.
TEST(Launcher, LoadsAtMost256LibrariesAndUnloadsThoseInReverse)
{
    LauncherFolder folder;
    std::vector<std::string> expected;
    char name[32];
    for (int i = 0; i < 300; ++i) {
        std::snprintf(name, sizeof name, "%s/p%03d.so", i < 200 ? "dll" : "PlugDll", i);
        folder.copy(kRecorder, name);
        if (i < 256)
            expected.push_back(std::string("load ") + (std::strchr(name, '/') + 1));
    }
    for (int i = 255; i >= 0; --i)
        expected.push_back("unload " + expected[i].substr(5));
    const LauncherRun run = folder.run();
    expect_silent_success(run);
    EXPECT_THAT(run.log, ElementsAreArray(expected));
}

// before_exec runs in the child after fork and before execve, and the child keeps its pid, so the
// mapping it creates carries exactly the name the launcher will look up.
TEST(Launcher, IgnoresANameLeftByAnEarlierProcessOfTheSameId)
{
    LauncherFolder folder;
    folder.copy(kPublisher, "dll/publisher.so");
    // The launcher keeps the child's process id across exec, so the child can leave behind
    // what a dead process of that id would have: a mapping pointing at nothing.
    const LauncherRun run = folder.run({{"VQTEST_REGISTRY", "Quenmoor"}}, [] {
        // Built like PlugMappingName: "/", the process id, then the suffix.
        const std::string name = "/" + std::to_string(getpid()) + PLUG_MAPPING_SUFFIX;
        const int fd = shm_open(name.c_str(), O_CREAT | O_RDWR, 0600);
        const uintptr_t stale = 0x10;
        // Exit 125 marks a setup failure, distinct from any status the launcher returns.
        if (fd < 0 || write(fd, &stale, sizeof stale) != sizeof stale)
            _exit(125);
        close(fd);
    });
    expect_silent_success(run);
    // The publisher's module still runs, so the pointer 0x10 left in the stale mapping was never
    // used in place of the publisher's registry.
    EXPECT_THAT(without_published(run.log),
                ElementsAre("load publisher.so", "factory 0", "InitInstance 0", kRunLine, "Release 0", "unload publisher.so"));
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "published"), 1);
}

} // namespace
} // namespace velquin::test
