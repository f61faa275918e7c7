// A plug-in library that publishes a registry for its process while it is loaded, shaped by
// the environment:
//   VQTEST_REGISTRY      entries "name=behaviour" separated by ";" (behaviours: those of
//                        quenmoor_module.h, "null": the factory returns null, "throw": the
//                        factory throws, "nofactory": no factory). A name of 32 characters or
//                        more fills all 32 bytes, without a zero.
//   VQTEST_COUNT         the count to store instead of the number of entries
//   VQTEST_MAPPING_SIZE  the mapping's size instead of a pointer's (the pointer is stored all
//                        the same, in the rest of the page)
//   VQTEST_MANAGER=null  store a null manager address
// The registry ends where an inaccessible page begins, so reading past it faults. The factory
// of entry i records "factory i".
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "plug_log.h"
#include "quenmoor_module.h"

namespace {

constexpr int kFactories = 8;

std::vector<std::string> behaviours(kFactories);

PlugModule *create(int index)
{
    plug_log("factory " + std::to_string(index));
    const std::string &behaviour = behaviours[index];
    if (behaviour == "null")
        return nullptr;
    if (behaviour == "throw")
        throw std::runtime_error("factory");
    return new_quenmoor_module(index, behaviour);
}

template<int I>
PlugModule *factory()
{
    return create(I);
}

constexpr PlugFactory factories[kFactories] = {factory<0>, factory<1>, factory<2>, factory<3>,
                                               factory<4>, factory<5>, factory<6>, factory<7>};

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

class Publisher {
public:
    Publisher()
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t used = (sizeof(PlugRegistry) + sizeof(PlugManager) + page - 1) / page * page;
        length_ = used + page;
        void *memory = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        memory_ = static_cast<char *>(memory);
        mprotect(memory_ + used, page, PROT_NONE);
        auto *registry = reinterpret_cast<PlugRegistry *>(memory_ + used - sizeof(PlugRegistry));
        auto *manager = reinterpret_cast<PlugManager *>(memory_);
        manager->reserved = nullptr;
        manager->registry = registry;
        registry->count = fill(*registry);
        if (!env("VQTEST_COUNT").empty())
            registry->count = std::stoi(env("VQTEST_COUNT"));
        publish(env("VQTEST_MANAGER") == "null" ? nullptr : manager);
    }

    ~Publisher()
    {
        if (!name_.empty())
            shm_unlink(name_.c_str());
        if (memory_)
            munmap(memory_, length_);
    }

private:
    static int32_t fill(PlugRegistry &registry)
    {
        const std::string spec = env("VQTEST_REGISTRY");
        int32_t count = 0;
        for (size_t start = 0; start < spec.size() && count < kFactories;) {
            size_t end = spec.find(';', start);
            if (end == std::string::npos)
                end = spec.size();
            const std::string item = spec.substr(start, end - start);
            const size_t equals = item.find('=');
            const std::string name = item.substr(0, equals);
            PlugEntry &entry = registry.entries[count];
            std::memcpy(entry.name, name.data(), std::min<size_t>(name.size() + 1, PLUG_NAME_SIZE));
            behaviours[count] = equals == std::string::npos ? "ok" : item.substr(equals + 1);
            entry.factory = behaviours[count] == "nofactory" ? nullptr : factories[count];
            ++count;
            start = end + 1;
        }
        return count;
    }

    void publish(PlugManager *manager)
    {
        const std::string name = "/" + std::to_string(getpid()) + PLUG_MAPPING_SUFFIX;
        const int fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (fd < 0) {
            plug_log("publish failed");
            return;
        }
        name_ = name;
        const std::string size = env("VQTEST_MAPPING_SIZE");
        const off_t bytes = size.empty() ? static_cast<off_t>(sizeof manager) : std::stol(size);
        if (ftruncate(fd, bytes) == 0 && bytes > 0) {
            void *view = mmap(nullptr, sizeof manager, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (view != MAP_FAILED) {
                std::memcpy(view, &manager, sizeof manager);
                munmap(view, sizeof manager);
            }
        }
        close(fd);
        plug_log("published");
    }

    char *memory_ = nullptr;
    size_t length_ = 0;
    std::string name_;
} publisher;

} // namespace
