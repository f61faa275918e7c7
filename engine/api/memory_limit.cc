#include "engine/api/memory_limit.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velquin {

namespace {

// The lower of two limits where 0 is none.
long long lower(long long a, long long b)
{
    return a <= 0 ? b : b <= 0 || a < b ? a : b;
}

// A limit file's number; 0 for "max", a value beyond any memory, or a file that is missing.
long long readLimit(const std::string &path)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text))
        return 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value == 0 || value >= (1ULL << 62))
        return 0; // version 1 says "none" with a number near the largest
    return static_cast<long long>(value);
}

// The lowest limit in `file` below `folder` + `group` and every folder above it up to `folder`.
long long groupLimit(const std::string &folder, std::string group, const std::string &file)
{
    long long limit = 0;
    while (true) {
        while (!group.empty() && group.back() == '/')
            group.pop_back();
        limit = lower(limit, readLimit(folder + group + "/" + file));
        const size_t slash = group.rfind('/');
        if (group.empty() || slash == std::string::npos)
            return limit;
        group.resize(slash);
    }
}

long long resourceLimit(int resource)
{
    rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return static_cast<long long>(limit.rlim_cur);
}

// Pages of the process's mappings: all of them (VmSize), or those a data limit counts.
long long mappedBytes(bool dataOnly)
{
    std::ifstream in("/proc/self/statm");
    long long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (!(in >> size >> resident >> shared >> text >> library >> data))
        return 0;
    return (dataOnly ? data : size) * sysconf(_SC_PAGESIZE);
}

} // namespace

long long cgroupMemoryLimit(const std::string &groups, const std::string &root)
{
    long long limit = 0;
    std::istringstream lines(groups);
    // hierarchy-ID:controllers:path; version 2's line is "0::path".
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find(':'), second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1), path = line.substr(second + 1);
        if (controllers.empty()) {
            limit = lower(limit, groupLimit(root, path, "memory.max"));
            limit = lower(limit, groupLimit(root + "/unified", path, "memory.max"));
            continue;
        }
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');)
            if (name == "memory")
                limit = lower(limit, groupLimit(root + "/memory", path, "memory.limit_in_bytes"));
    }
    return limit;
}

long long processMemoryLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    long long limit = pages > 0 && pageSize > 0 ? static_cast<long long>(pages) * pageSize : 0;
    limit = lower(limit, resourceLimit(RLIMIT_AS));
    limit = lower(limit, resourceLimit(RLIMIT_DATA));
    std::ifstream in("/proc/self/cgroup");
    std::stringstream groups;
    groups << in.rdbuf();
    return lower(limit, cgroupMemoryLimit(groups.str(), "/sys/fs/cgroup"));
}

long long workerMemoryBudget()
{
    return processMemoryLimit() / 4;
}

long long mappableMemoryLeft()
{
    long long left = -1;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        const long long limit = resourceLimit(resource);
        if (limit <= 0)
            continue;
        const long long room = limit - mappedBytes(resource == RLIMIT_DATA);
        const long long clamped = room > 0 ? room : 0;
        left = left < 0 || clamped < left ? clamped : left;
    }
    return left;
}

long long threadMemory()
{
    size_t stack = 8 << 20;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    long long arena = 0;
#ifdef __GLIBC__
    // HEAP_MAX_SIZE: twice the largest mmap threshold, 4 MiB per byte of a long.
    arena = 2LL * 4 * 1024 * 1024 * static_cast<long long>(sizeof(long));
#endif
    return static_cast<long long>(stack) + arena;
}

} // namespace velquin
