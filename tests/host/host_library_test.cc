// A host's own libraries and definitions of poppler's functions with libvelquin loaded after
// them: the host's definition keeps its callers, and unloading the host's library before
// libvelquin (then libvelquin, or the process's exit) leaves the host running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

using ::testing::HasSubstr;

namespace {

TEST(HostLibrary, KeepsItsOwnDefinitionAndUnloadsBeforeTheEngine)
{
    for (const std::string closing : {"", "--close-engine"}) {
        SCOPED_TRACE(closing.empty() ? "the engine unloaded at exit" : "the engine unloaded by the host");
        std::string out;
        const int status = testpdf::runCommand(
            std::string("'") + PLUGIN_HOST + "' '" + HOST_POPPLER_PLUGIN + "' '" + VELQUIN_LIBRARY + "' " + closing + " 2>&1", &out);
        EXPECT_EQ(status, 0) << out;
        EXPECT_THAT(out, HasSubstr("own definition calls: 2\n"));
        EXPECT_THAT(out, HasSubstr("done: yes\n"));
    }
}

} // namespace
