// Runs that write no document say why in one line: a command never writes over the document
// it reads, and the RTF command tells a document without pages from pages it cannot read and
// from an output it cannot write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf_builder.h"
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
        const char *input; // where the sample is copied
        const char *args; // after the command and the input
        const char *command;
        const char *named; // the output named in the message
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

TEST(CliRtf, RunsThatWriteNoDocumentFailWithTheirReason)
{
    TempDir dir;
    ASSERT_TRUE(PdfBuilder().write(dir.file("none.pdf")));
    PdfBuilder broken; // its only page is no page object: poppler cannot load it
    broken.set(broken.addPage({}), "42");
    ASSERT_TRUE(broken.write(dir.file("broken.pdf")));
    const std::string out = dir.file("out.rtf");
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {quoted(dir.file("none.pdf")) + " " + quoted(out), dir.file("none.pdf") + " has no pages"},
        {quoted(dir.file("broken.pdf")) + " " + quoted(out), "page 1 cannot be read; nothing written"},
        {quoted(kSample) + " " + quoted(dir.file("no/out.rtf")),
         "cannot write " + dir.file("no/out.rtf") + ": the folder " + dir.file("no") + " does not exist"},
        {quoted(kSample) + " /dev/full --pages 1", "cannot write /dev/full"},
    };
    for (const auto &c : cases) {
        std::string err;
        EXPECT_EQ(runCommand(kCli + " rtf " + c.args + " 2>&1 >/dev/null", &err), 1) << c.args;
        EXPECT_EQ(err, "velquin: " + c.message + "\n") << c.args;
    }
    EXPECT_EQ(readFile(out), "") << "no file is left behind";
    ASSERT_EQ(runCommand(kCli + " rtf " + quoted(kSample) + " " + quoted(out) + " --pages 2"), 0);
    EXPECT_EQ(readFile(out).substr(0, 6), "{\\rtf1");
}
