// How much memory the process may take, so that page workers do not hold more than it allows.
#ifndef VELQUIN_ENGINE_API_MEMORY_LIMIT_H
#define VELQUIN_ENGINE_API_MEMORY_LIMIT_H

#include <string>

namespace velquin {

// The lowest of the machine's physical memory, the process's address-space and data limits
// (RLIMIT_AS, RLIMIT_DATA, soft) and its control group's memory limit; 0 when none is known.
long long processMemoryLimit();

// The lowest memory limit of the control groups named in `groups` (the text of
// /proc/self/cgroup) and of the groups above them, read from their files below `root`
// (/sys/fs/cgroup): memory.max for version 2 (also below root/unified), memory.limit_in_bytes
// below root/memory for version 1; 0 when none sets one.
long long cgroupMemoryLimit(const std::string &groups, const std::string &root);

// What the pages in flight on an export's workers may hold at once: a quarter of the process's
// memory limit, so that large pages on many workers do not take what the process may not have.
// The page the caller takes next is not counted: it renders whatever the budget.
long long workerMemoryBudget();

// What the process may still map before its address-space or data limit (RLIMIT_AS,
// RLIMIT_DATA, soft), whichever is nearer: the limit less what it maps now. -1 when neither is
// set. Under these limits an allocation fails outright, where other limits reclaim or swap.
long long mappableMemoryLeft();

// What one more thread maps before it holds any page: its stack and, with glibc, the arena
// its allocator reserves for it (64 MiB of address space on a 64-bit system), which also holds
// the thread's small allocations (its document copy, its fonts).
long long threadMemory();

} // namespace velquin

#endif
