// The command-line caller as a user runs it: `velquin pages`, usage errors and failed opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>

#include "temp_dir.h"

using ::testing::HasSubstr;

using namespace testpdf;

namespace {

// VELQUIN_CLI and VELQUIN_SOURCE_DIR must be defined as string macros when compiling; the tool is
// run through the shell by this path.
const std::string kCli = VELQUIN_CLI;
const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";

// What `velquin pages` should print, computed from pdfinfo's media boxes and rotations.
std::string expectedFromPdfinfo(const std::string &pdf)
{
    std::string info;
    // -f 1 -l 100000 asks pdfinfo for per-page lines of every page up to 100000, and -box adds the
    // MediaBox lines parsed below; a nonzero exit returns text that cannot equal the tool's
    // output, so the comparison fails showing it.
    if (runCommand("pdfinfo -box -f 1 -l 100000 '" + pdf + "'", &info) != 0)
        return "pdfinfo failed";
    std::smatch m;
    std::regex pagesRe("Pages: +([0-9]+)");
    if (!std::regex_search(info, m, pagesRe))
        return "no page count";
    const int pages = std::stoi(m[1]);
    std::string out = "pages: " + std::to_string(pages) + "\n";
    for (int i = 1; i <= pages; ++i) {
        // The page number is part of each pattern and must be followed by spaces and MediaBox or
        // rot, so page 1 cannot match the lines of page 12.
        std::regex boxRe("Page +" + std::to_string(i) + " MediaBox: +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+)");
        std::regex rotRe("Page +" + std::to_string(i) + " rot: +([-0-9]+)");
        std::smatch b, r;
        if (!std::regex_search(info, b, boxRe) || !std::regex_search(info, r, rotRe))
            return "page " + std::to_string(i) + " missing";
        double w = std::stod(b[3]) - std::stod(b[1]), h = std::stod(b[4]) - std::stod(b[2]);
        // Rotation is brought into 0..359 first, so -90 becomes ((-90 % 360) + 360) % 360 = 270
        // and swaps width and height as 90 does.
        const int rot = ((std::stoi(r[1]) % 360) + 360) % 360;
        if (rot == 90 || rot == 270)
            std::swap(w, h);
        // Sizes are truncated, not rounded: a 595.28 by 841.89 box prints as 595 x 841, which the
        // test checks for page 4.
        out += "page " + std::to_string(i) + ": " + std::to_string(int(std::trunc(w))) + " x " + std::to_string(int(std::trunc(h))) + "\n";
    }
    return out;
}

} // namespace

TEST(CliPages, MatchesPdfinfo)
{
    std::string out;
    ASSERT_EQ(runCommand(kCli + " pages '" + kSample + "'", &out), 0);
    EXPECT_EQ(out, expectedFromPdfinfo(kSample));
    EXPECT_THAT(out, HasSubstr("page 3: 792 x 612")) << "the rotated page swaps";
    EXPECT_THAT(out, HasSubstr("page 4: 595 x 841")) << "truncated A4 media box";
}

TEST(CliPages, ExitStatusAndOneLineMessages)
{
    TempDir dir;
    writeFile(dir.file("not.pdf"), "plain text");
    const std::string locked = dir.file("locked.pdf");
    // qpdf writes a 256-bit encrypted copy with user password user and owner password owner; the
    // cases expect only the owner password to open it, and the user password to be a usage error.
    ASSERT_EQ(runCommand("qpdf --encrypt user owner 256 -- '" + kSample + "' '" + locked + "'"), 0);
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"", 2},
        {"frobnicate x.pdf", 2},
        {"pages", 2},
        {"pages --nope '" + kSample + "'", 2},
        {"pages '" + kSample + "' extra", 2},
        {"pages --password", 2},
        {"pages '" + dir.file("missing.pdf") + "'", 1},
        {"pages '" + dir.file("not.pdf") + "'", 1},
        {"pages '" + dir.path() + "'", 1},
        {"pages '" + locked + "'", 1},
        {"pages --password user '" + locked + "'", 2}, // not the owner password
        {"pages --password owner '" + locked + "'", 0},
        {"--help", 0},
    };
    for (const auto &c : cases) {
        std::string err;
        // Redirections apply left to right: stderr is pointed at the captured output first, then
        // stdout goes to /dev/null, so err holds only the messages.
        const int status = runCommand(kCli + " " + c.args + " 2>&1 >/dev/null", &err);
        EXPECT_EQ(status, c.status) << c.args << "\n" << err;
        // Exit 1 marks a document that could not be opened, whose message must be one line with
        // its only newline at the end; exit 2 marks usage errors, which only have to say
        // something.
        if (c.status == 1) {
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line for a failed open: " << err;
        } else if (c.status == 2) {
            EXPECT_FALSE(err.empty());
        }
    }
}
