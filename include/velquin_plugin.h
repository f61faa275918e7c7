/*
 * velquin_plugin.h - what passes between the Velquin launcher and its plug-in libraries.
 *
 * The launcher (the program the user starts) loads every file whose name ends in ".so", in
 * any letter case, from the folders "dll/" and then "PlugDll/" beside its executable, in the
 * order of their names (letter case ignored). It then looks up the user-interface module
 * "Quenmoor" in a registry that one of those libraries publishes, creates and initialises
 * it, runs it with the application icon and the product title "Velquin", releases it, and
 * unloads the libraries, the last loaded first. It exits with 0 and prints nothing, whatever
 * fails. At most 256 libraries are loaded; further ones are not opened at all.
 *
 * Publishing the registry. While it is being loaded (a constructor function, or a C++
 * object of static storage duration), the publishing library creates the POSIX shared-memory
 * object named "/" + the process id in decimal + PLUG_MAPPING_SUFFIX, for example
 * "/4242Plug3.0", of at least one pointer's size, and stores in its first pointer-sized word
 * the address of its PlugManager. The manager and the registry live in the library's own
 * memory and must stay valid until the library is unloaded; the launcher reads them only
 * after both folders are loaded. The launcher accepts the object only when it belongs to the
 * launcher's own user and cannot be written by anyone else (create it with
 * O_CREAT | O_EXCL | O_RDWR and mode 0600). Shared-memory names outlive their process on
 * this platform: remove the name with shm_unlink when the library is unloaded. (The launcher
 * removes a name left over from an earlier process of the same id before it loads anything.)
 *
 * The module. A registry entry's factory creates a PlugModule: any object whose first field
 * points to a table of operations (PlugModuleOps). Each operation takes the module's address
 * first. On 64-bit platforms, a C++ class whose first five virtual functions are
 * InitInstance, an unused one, Release, an unused one and Run, in that order, with no virtual
 * destructor declared before them, has this layout (the vtable pointer is the first field;
 * on 32-bit x86 the functions would also need the stdcall attribute). An exception thrown by the
 * factory, InitInstance, Release or Run is caught by the launcher; the module is then treated
 * as not created (factory, InitInstance: a module whose InitInstance throws is not released,
 * so it cleans up before it throws) or as finished (Run: Release is still called).
 *
 * Plain C99; nothing of libvelquin.so is needed to write a plug-in.
 */
#ifndef VELQUIN_PLUGIN_H
#define VELQUIN_PLUGIN_H

#include <stdint.h>

/* The operations' calling convention: stdcall on 32-bit x86, the platform's own elsewhere. */
#if defined(__i386__) && !defined(__x86_64__)
#define VELQUIN_PLUG_CALL __attribute__((stdcall))
#else
#define VELQUIN_PLUG_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The shared-memory name is "/" + decimal process id + this suffix. */
#define PLUG_MAPPING_SUFFIX "Plug3.0"
/* Entries of a registry, and bytes of an entry's name (zero included). */
#define PLUG_REGISTRY_ENTRIES 256
#define PLUG_NAME_SIZE 32
/* The name under which the launcher looks up its user-interface module. */
#define PLUG_UI_MODULE_NAME "Quenmoor"
/* The product title handed to Run. */
#define PLUG_PRODUCT_TITLE "Velquin"

typedef struct PlugModule PlugModule;

/*
 * The application icon handed to Run: width x height pixels, 0xAARRGGBB (not premultiplied),
 * top row first. Owned by the launcher, valid until the launcher exits; may be null.
 */
typedef struct PlugIcon {
    int32_t width;
    int32_t height;
    const uint32_t *pixels;
} PlugIcon;

/* The table of operations a module's first field points to (slots 0 to 4). */
typedef struct PlugModuleOps {
    /* Slot 0: non-zero in the low byte when the module is ready to run. */
    int(VELQUIN_PLUG_CALL *InitInstance)(PlugModule *self);
    /* Slot 1: not called by the launcher. */
    void (*unused1)(void);
    /* Slot 2: the module destroys itself; the result, if any, is ignored. Called once. */
    void(VELQUIN_PLUG_CALL *Release)(PlugModule *self);
    /* Slot 3: not called by the launcher. */
    void (*unused3)(void);
    /* Slot 4: runs the user interface and returns when it has finished. */
    void(VELQUIN_PLUG_CALL *Run)(PlugModule *self, const PlugIcon *icon, const char *title);
} PlugModuleOps;

struct PlugModule {
    const PlugModuleOps *ops;
};

/* Creates a module and returns its address, or null. */
typedef PlugModule *(VELQUIN_PLUG_CALL *PlugFactory)(void);

/* 32 + pointer-size bytes (40 on 64-bit platforms). */
typedef struct PlugEntry {
    /* The module name, ending with a zero byte (at most 31 characters); compared exactly,
       letter case included. An entry without a zero in its 32 bytes matches no name. */
    char name[PLUG_NAME_SIZE];
    PlugFactory factory;
} PlugEntry;

/* The entries in use are entries[0] to entries[count - 1]; a count below 0 is taken as 0,
   one above 256 as 256. Of two entries with the same name, the lower index is used. */
typedef struct PlugRegistry {
    PlugEntry entries[PLUG_REGISTRY_ENTRIES];
    int32_t count;
} PlugRegistry;

/* The object the mapping points to. */
typedef struct PlugManager {
    void *reserved; /* the library's own; the launcher ignores it */
    PlugRegistry *registry;
} PlugManager;

#ifdef __cplusplus
}
#endif

#endif
