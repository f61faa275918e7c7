#include "launcher/plug_registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/named_mapping.h"

namespace velquin::launcher {

// What plug-in libraries are compiled against: addresses are pointer-sized.
static_assert(sizeof(PlugEntry) == PLUG_NAME_SIZE + sizeof(void *));
static_assert(offsetof(PlugRegistry, count) == PLUG_REGISTRY_ENTRIES * sizeof(PlugEntry));
static_assert(offsetof(PlugManager, registry) == sizeof(void *));

std::string PlugMappingName(const char *suffix)
{
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    std::string name = "/";
    name += std::to_string(getpid());
    name += suffix;
    return name;
}

const PlugRegistry *OpenPlugRegistry(const char *suffix)
{
    platform::MappedView view;
    if (!view.open(PlugMappingName(suffix)) || view.size() < sizeof(const PlugManager *))
        return nullptr;
    // The manager lives in the publishing library's memory and outlives the view.
    const PlugManager *manager = nullptr;
    std::memcpy(&manager, view.data(), sizeof manager);
    return manager ? manager->registry : nullptr;
}

const PlugEntry *FindPlugEntry(const PlugRegistry *registry, const char *name)
{
    if (!registry || !name)
        return nullptr;
    const size_t length = strnlen(name, PLUG_NAME_SIZE);
    if (length == PLUG_NAME_SIZE)
        return nullptr; // too long for any entry
    const int32_t count = std::clamp<int32_t>(registry->count, 0, PLUG_REGISTRY_ENTRIES);
    for (int32_t i = 0; i < count; ++i) {
        // Comparing the zero too: an entry without one in its 32 bytes matches nothing.
        if (std::memcmp(registry->entries[i].name, name, length + 1) == 0)
            return &registry->entries[i];
    }
    return nullptr;
}

} // namespace velquin::launcher
