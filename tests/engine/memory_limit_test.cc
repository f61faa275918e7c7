// The workers' memory budget follows the process's own limits: its resource limits and its
// control group's, read from files laid out as the kernel does.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/api/memory_limit.h"
#include "temp_dir.h"

namespace {

using velquin::cgroupMemoryLimit;

constexpr long long kGiB = 1LL << 30;

void writeLimit(const std::string &folder, const std::string &file, const std::string &text)
{
    std::filesystem::create_directories(folder);
    testpdf::writeFile(folder + "/" + file, text);
}

TEST(PipelineMemoryLimit, ReadsTheLowestLimitOfTheGroupAndTheGroupsAboveIt)
{
    testpdf::TempDir root;
    const std::string r = root.path();
    writeLimit(r + "/memory/box", "memory.limit_in_bytes", "9223372036854771712\n"); // version 1's "none"
    writeLimit(r + "/memory/box/job", "memory.limit_in_bytes", "3221225472\n");
    writeLimit(r + "/app", "memory.max", "max\n");
    writeLimit(r + "/app/web", "memory.max", "4294967296\n");
    writeLimit(r + "/unified/hybrid", "memory.max", "1073741824\n");
    const struct {
        const char *groups;
        long long limit;
    } cases[] = {
        {"5:cpu,memory:/box/job/\n0::/\n", 3 * kGiB},
        {"4:memory:/box\n", 0},
        {"0::/app/web\n", 4 * kGiB},
        {"0::/app\n", 0},
        {"0::/hybrid\n", 1 * kGiB},
        {"4:memory:/gone\n1:cpu:/box/job\n", 0},
        {"garbage\n", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cgroupMemoryLimit(c.groups, r), c.limit) << c.groups;
    // A limit above the group counts too.
    writeLimit(r, "memory.max", "2147483648\n");
    EXPECT_EQ(cgroupMemoryLimit("0::/app/web\n", r), 2 * kGiB);
    EXPECT_EQ(cgroupMemoryLimit("4:memory:/box/job\n0::/\n", r), 2 * kGiB);
}

// The process's current size, so that a limit can be set just above it for a moment.
long long virtualSize()
{
    std::ifstream in("/proc/self/statm");
    long long pages = 0;
    in >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// With a soft address-space or data limit below the machine's memory, the budget is a quarter
// of that limit: there is no floor above it.
TEST(PipelineMemoryLimit, TheBudgetTakesTheProcessLimits)
{
    const long long physical = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    const long long limit = virtualSize() + kGiB;
    if (limit >= physical / 2)
        GTEST_SKIP() << "the process is too large to set a limit below the machine's memory (a sanitizer build)";
    EXPECT_LE(velquin::workerMemoryBudget(), physical / 4);
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit saved;
        ASSERT_EQ(getrlimit(resource, &saved), 0);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(limit);
        ASSERT_EQ(setrlimit(resource, &lowered), 0);
        const long long budget = velquin::workerMemoryBudget();
        ASSERT_EQ(setrlimit(resource, &saved), 0);
        EXPECT_GT(budget, 0) << resource;
        EXPECT_LE(budget, limit / 4) << resource; // or the control group's, if lower
    }
}

} // namespace
