// The launcher: loads the plug-in libraries beside the executable, runs the user-interface
// module that their registry names, and unloads everything. It shows nothing and always
// exits with 0; the command line is not used.
#include "launcher/plug_dlls.h"
#include "launcher/plug_module.h"
#include "launcher/plug_registry.h"
#include "platform/icon.h"
#include "platform/named_mapping.h"

int main()
{
    using namespace velquin;
    using namespace velquin::launcher;

    // A name left by an earlier process with this id points into memory that is not ours;
    // only a library loaded below can publish a valid registry for this process.
    platform::remove_named_mapping(PlugMappingName(PLUG_MAPPING_SUFFIX));

    PlugHandleTable table;
    LoadPlugDlls(table, "dll/", false);
    LoadPlugDlls(table, "PlugDll/", false);

    PlugModule *module = CreatePlugModule(PLUG_UI_MODULE_NAME);
    const PlugIcon *icon = platform::load_icon(platform::kApplicationIcon);
    if (module)
        RunAndRelease(module, icon, PLUG_PRODUCT_TITLE);

    UnloadPlugDlls(table);
    return 0;
}
