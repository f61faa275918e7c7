// Run-time binding of the cabinet library: missing library, forwarding, and the unload rule,
// against test doubles built with the tests.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "rtfwriter/rtf_cabinet.h"
#include "scoped_env.h"

namespace {

// Hands VELQUIN_CABINET_LIBRARY and a path to ScopedEnv. Each test constructs one before its first
// cab_ call to choose the library that call binds to.
class CabinetLibrary : public testpdf::ScopedEnv {
public:
    explicit CabinetLibrary(const char *path) : ScopedEnv("VELQUIN_CABINET_LIBRARY", path) { }
};

// RTLD_NOLOAD only finds a library that is already loaded, without loading it. A found handle adds
// a reference, so it is closed at once to leave the reference count as it was.
bool loaded(const char *path)
{
    void *handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

intptr_t notify(int type, void *user)
{
    return type + *static_cast<int *>(user);
}

// Passes null for all seven callbacks, which FDICreate in the test library ignores; only cpu_type
// and error matter.
CabContext create(int cpu_type, int *error)
{
    return cab_create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, cpu_type, error);
}

TEST(Cabinet, WithoutTheLibraryEverythingIsZero)
{
    // With a path that cannot load, every call returns 0 or null and leaves info unwritten.
    CabinetLibrary library("/nonexistent/libcabinet.so");
    int error = 0;
    EXPECT_EQ(create(1, &error), nullptr);
    intptr_t info = 0;
    EXPECT_EQ(cab_is_cabinet(nullptr, 42, &info), 0);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(cab_copy(nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(cab_destroy(nullptr), 0);
}

TEST(Cabinet, ForwardsAndUnloadsAfterASuccessfulDestroy)
{
    CabinetLibrary library(CABINET_DOUBLE);
    // The library must not be loaded until the first create.
    ASSERT_FALSE(loaded(CABINET_DOUBLE));
    int error = 0;
    CabContext context = create(1, &error);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(loaded(CABINET_DOUBLE));
    intptr_t info = 0;
    // FDIIsCabinet writes file * 2 into info, so 42 gives 84. It returns 1 only for file 42 on the
    // context it handed out.
    EXPECT_EQ(cab_is_cabinet(context, 42, &info), 1);
    EXPECT_EQ(info, 84);
    EXPECT_EQ(cab_is_cabinet(context, 5, &info), 0);
    int user = 10;
    char name[] = "a.cab";
    char path[] = "/cabs/";
    // FDICopy checks that the name starts with 'a' and the path with '/', then returns
    // notify(flags, user), here 3 + 10 = 13.
    EXPECT_EQ(cab_copy(context, name, path, 3, notify, nullptr, &user), 13);
    // A destroy that returns 1 unloads the library, and afterwards calls on that context are no
    // longer forwarded.
    EXPECT_EQ(cab_destroy(context), 1);
    EXPECT_FALSE(loaded(CABINET_DOUBLE));
    // Unbound again: nothing reaches the unloaded library.
    EXPECT_EQ(cab_is_cabinet(context, 42, &info), 0);
    EXPECT_EQ(cab_destroy(context), 0);
}

TEST(Cabinet, AFailedDestroyKeepsTheLibraryLoaded)
{
    CabinetLibrary library(CABINET_DOUBLE);
    int error = 0;
    // cpu_type 2 makes FDIDestroy return 0. The binding must then keep the library loaded and the
    // context usable.
    CabContext context = create(2, &error);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(cab_destroy(context), 0);
    EXPECT_TRUE(loaded(CABINET_DOUBLE));
    intptr_t info = 0;
    EXPECT_EQ(cab_is_cabinet(context, 42, &info), 1); // still bound
    // A context that destroys cleanly unloads; dlopen counts the two loads.
    CabContext second = create(1, &error);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cab_destroy(second), 1);
    EXPECT_TRUE(loaded(CABINET_DOUBLE));
    // This RTLD_NOLOAD lookup adds one reference of its own, which the first dlclose drops.
    void *handle = dlopen(CABINET_DOUBLE, RTLD_NOW | RTLD_NOLOAD);
    dlclose(handle);
    dlclose(handle); // the first create's load, left by the failed destroy
    EXPECT_FALSE(loaded(CABINET_DOUBLE));
}

TEST(Cabinet, CreateFailuresUnload)
{
    int error = 0;
    {
        CabinetLibrary library(CABINET_DOUBLE);
        // cpu_type 99 makes FDICreate refuse and store 7 in error. The binding must pass that
        // error through and leave nothing loaded.
        EXPECT_EQ(create(99, &error), nullptr);
        EXPECT_EQ(error, 7);
        EXPECT_FALSE(loaded(CABINET_DOUBLE));
        EXPECT_EQ(cab_destroy(nullptr), 0);
    }
    // With the library at CABINET_PARTIAL, create returns null and leaves nothing loaded, and
    // later calls return 0.
    CabinetLibrary partial(CABINET_PARTIAL);
    EXPECT_EQ(create(1, &error), nullptr);
    EXPECT_FALSE(loaded(CABINET_PARTIAL));
    intptr_t info = 0;
    EXPECT_EQ(cab_is_cabinet(nullptr, 42, &info), 0);
}

} // namespace
