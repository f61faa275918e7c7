// A host with its own definition of one poppler function (setErrorCallback) and a library of
// its own that calls poppler; it loads that library, then libvelquin, then unloads its library
// and, with --close-engine, libvelquin, and exits.
//
// usage: plugin_host PLUGIN LIBVELQUIN [--close-engine]
// Prints "key: value" lines on stdout for the test to read.
#include <Error.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

int ownDefinitionCalls = 0;

} // namespace

// The host's own definition: every caller in the process, the host's library included, binds
// to it, and libvelquin leaves it so.
void setErrorCallback(ErrorCallback)
{
    ++ownDefinitionCalls;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: plugin_host PLUGIN LIBVELQUIN [--close-engine]\n");
        return 2;
    }
    const bool closeEngine = argc > 3 && std::strcmp(argv[3], "--close-engine") == 0;
    void *plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::printf("dlopen: %s\n", dlerror());
        return 1;
    }
    const auto findsToUnicodeFile = reinterpret_cast<int (*)()>(dlsym(plugin, "plugin_finds_to_unicode_file"));
    const auto setsErrorCallback = reinterpret_cast<void (*)()>(dlsym(plugin, "plugin_sets_error_callback"));
    if (!findsToUnicodeFile || !setsErrorCallback)
        return 1;
    findsToUnicodeFile();
    setsErrorCallback();

    void *engine = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!engine) {
        std::printf("dlopen: %s\n", dlerror());
        return 1;
    }
    findsToUnicodeFile();
    setsErrorCallback();
    std::printf("own definition calls: %d\n", ownDefinitionCalls);
    std::fflush(stdout);

    dlclose(plugin);
    if (closeEngine)
        dlclose(engine);
    std::printf("done: yes\n");
    return 0;
}
