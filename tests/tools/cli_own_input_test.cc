// Every command refuses, in one line, to write over the document it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

using namespace testpdf;
namespace fs = std::filesystem;

namespace {

const std::string kCli = VELQUIN_CLI;
const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";

} // namespace

TEST(CliOwnInput, RefusedWithOneLineAndTheInputKept)
{
    const struct {
        const char *input;  // where the sample is copied
        const char *args;   // after the command and the input
        const char *command;
        const char *named;  // the output named in the message
    } cases[] = {
        {"p/0001.png", "p", "png", "p/0001.png"},
        {"t/scan.tif", "t --multipage --prefix scan", "tif", "t/scan.tif"},
        {"out0003.html", "out.html --per-page", "htm", "out0003.html"},
        {"out.html", "out.html", "htm", "out.html"},
        {"book.txt", "./book.txt", "txt", "./book.txt"},
        {"book.rtf", "book.rtf --pages 1", "rtf", "book.rtf"},
    };
    const std::string sample = readFile(kSample);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        fs::create_directories(fs::path(dir.file(c.input)).parent_path());
        ASSERT_TRUE(writeFile(dir.file(c.input), sample));
        std::string err;
        const std::string cmd = "cd '" + dir.path() + "' && " + kCli + " " + c.command + " " + c.input + " " + c.args + " 2>&1 >/dev/null";
        EXPECT_EQ(runCommand(cmd, &err), 1);
        EXPECT_EQ(err, std::string("velquin: ") + c.named + " is the input document " + c.input + ": nothing written\n");
        EXPECT_EQ(readFile(dir.file(c.input)), sample);
    }
}
