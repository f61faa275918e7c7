// `velquin htm` as a user runs it, end to end on the sample document: every page file complete,
// every img src a file in Images that decodes, copied JPEGs equal to what pdfimages -j extracts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "temp_dir.h"

using ::testing::HasSubstr;

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;
const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";
const std::string kHeaderStart = "<html xmlns=\"http://www.w3.org/1999/xhtml\" >\r\n";
const std::string kFooter = "</body>\r\n</html>\r\n";

// Checks one HTML file: one or more complete documents; each img src decodes. Returns the
// image names it refers to.
std::set<std::string> checkHtml(const std::string &path, const std::string &folder)
{
    const std::string html = readFile(path);
    EXPECT_EQ(html.substr(0, kHeaderStart.size()), kHeaderStart) << path;
    EXPECT_GE(html.size(), kFooter.size());
    EXPECT_EQ(html.substr(html.size() - kFooter.size()), kFooter) << path;
    std::set<std::string> names;
    for (size_t at = 0; (at = html.find("<img src=\"Images/", at)) != std::string::npos;) {
        at += 17;
        const std::string name = html.substr(at, html.find('"', at) - at);
        names.insert(name);
        EXPECT_EQ(runCommand("identify " + quoted(folder + "/Images/" + name) + " >/dev/null 2>&1"), 0) << name;
    }
    return names;
}

TEST(CliHtm, SampleInEveryLayout)
{
    TempDir dir;
    ASSERT_EQ(runCommand("pdfimages -j " + quoted(kSample) + " " + quoted(dir.file("pi"))), 0);
    const std::string pdfJpeg = readFile(dir.file("pi-000.jpg"));
    ASSERT_FALSE(pdfJpeg.empty());

    // Positioned, one file.
    ASSERT_EQ(runCommand(kCli + " htm " + quoted(kSample) + " " + quoted(dir.file("one.html"))), 0);
    std::set<std::string> used = checkHtml(dir.file("one.html"), dir.path());
    EXPECT_EQ(used, (std::set<std::string>{"$PDF1.JPG", "$PDF2.BMP"}));
    EXPECT_EQ(namesIn(dir.file("Images")), used);
    EXPECT_EQ(readFile(dir.file("Images/$PDF1.JPG")), pdfJpeg); // placed upright: the PDF's bytes

    // Flowing and positioned per page, into folders of their own.
    for (const std::string mode : {"--flow", "--per-page"}) {
        const std::string folder = dir.file(mode.substr(2));
        ASSERT_EQ(runCommand("mkdir " + quoted(folder)), 0);
        ASSERT_EQ(runCommand(kCli + " htm " + mode + " --pages 4,1 " + quoted(kSample) + " " + quoted(folder + "/b.html")), 0);
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"Images", "b0001.html", "b0004.html"})) << mode;
        used = checkHtml(folder + "/b0001.html", folder);
        checkHtml(folder + "/b0004.html", folder);
        EXPECT_EQ(namesIn(folder + "/Images"), used) << mode;
        EXPECT_EQ(readFile(folder + "/Images/$PDF1.JPG"), pdfJpeg) << mode;
    }
}

TEST(CliHtm, FailuresAreOneLine)
{
    TempDir dir;
    std::string out;
    for (const char *mode : {"", " --flow", " --per-page"}) {
        EXPECT_EQ(runCommand(kCli + " htm" + mode + " " + quoted(kSample) + " " + quoted(dir.file("no/x.html")) + " 2>&1", &out), 1);
        EXPECT_EQ(out, "velquin: cannot write " + dir.file("no/x.html") + ": the folder " + dir.file("no") + " does not exist\n") << mode;
    }
    EXPECT_EQ(runCommand(kCli + " htm --pages 9 " + quoted(kSample) + " " + quoted(dir.file("x.html")) + " 2>&1", &out), 2);
    EXPECT_THAT(out, HasSubstr("names no page"));
    EXPECT_EQ(runCommand(kCli + " htm " + quoted(kSample) + " 2>/dev/null"), 2);
    // Page files whose names would be longer than the file system takes.
    const std::string longName = dir.file(std::string(250, 'n') + ".html");
    EXPECT_EQ(runCommand(kCli + " htm --flow " + quoted(kSample) + " " + quoted(longName) + " 2>&1", &out), 1);
    EXPECT_EQ(out, "velquin: the page files named after " + longName + " would have names too long for the file system\n");
    // A full disk.
    const std::string full = dir.file("full.html");
    ASSERT_EQ(runCommand("ln -s /dev/full " + quoted(full)), 0);
    EXPECT_EQ(runCommand(kCli + " htm " + quoted(kSample) + " " + quoted(full) + " 2>&1", &out), 1);
    EXPECT_EQ(out, "velquin: cannot write " + full + " or the Images folder beside it\n");
}

} // namespace
