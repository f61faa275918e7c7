// The registry of plug-in modules that a plug-in library publishes for this process.
#ifndef VELQUIN_LAUNCHER_PLUG_REGISTRY_H
#define VELQUIN_LAUNCHER_PLUG_REGISTRY_H

#include <string>

#include "velquin_plugin.h"

namespace velquin::launcher {

// "/" + this process's id in decimal + the suffix.
std::string PlugMappingName(const char *suffix);

// The registry published for this process under the suffix, or null (no mapping, one that is
// not this user's own, one smaller than a pointer, a null manager).
const PlugRegistry *OpenPlugRegistry(const char *suffix);

// The first entry of the registry whose name equals the given one exactly, or null. Reads
// only the first `count` entries (at most 256) and never more than an entry's 32 name bytes.
const PlugEntry *FindPlugEntry(const PlugRegistry *registry, const char *name);

} // namespace velquin::launcher

#endif
