/*
 * Looks a module up in this process's registry, creates and initialises it, then runs and releases
 * it, catching every exception so none reaches the launcher.
 */
#include "launcher/plug_module.h"

#include "launcher/plug_registry.h"

namespace velquin::launcher {

PlugModule *CreatePlugModule(const char *name)
{
    try {
        const PlugEntry *entry = FindPlugEntry(OpenPlugRegistry(PLUG_MAPPING_SUFFIX), name);
        if (!entry || !entry->factory)
            return nullptr;
        PlugModule *module = entry->factory();
        if (!module)
            return nullptr;
        // Only the low byte carries the answer: a C++ bool leaves the rest undefined.
        if ((module->ops->InitInstance(module) & 0xFF) != 0)
            return module;
        // Initialisation refused: the module is released here, because the caller only ever gets
        // null.
        module->ops->Release(module);
    } catch (...) { }
    return nullptr;
}

void RunAndRelease(PlugModule *module, const PlugIcon *icon, const char *title)
{
    try {
        module->ops->Run(module, icon, title);
    } catch (...) { }
    // A separate try, so Release still runs after Run threw.
    try {
        module->ops->Release(module);
    } catch (...) { }
}

} // namespace velquin::launcher
