// The manual page, as the build configures it, tells what the tool does: every command and
// option its help lists, no more, each under the command that takes it, with the numbers its
// help gives (ranges, defaults); every exit status the tool has; and groff reads it cleanly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

using ::testing::IsEmpty;

using namespace testpdf;

namespace {

const std::string kCli = VELQUIN_CLI;
const std::string kManual = VELQUIN_MANUAL;

using Names = std::set<std::string>;

std::string run(const std::string &args)
{
    std::string out;
    EXPECT_EQ(runCommand(kCli + " " + args, &out), 0) << args;
    return out;
}

// A line of roff as it reads: no macro name, font changes or quotes; "\-" is a hyphen.
std::string plain(std::string line)
{
    line = std::regex_replace(line, std::regex(R"(^\.[A-Za-z]+ ?)"), "");
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    return std::regex_replace(line, std::regex("\""), "");
}

Names matches(const std::string &text, const std::string &pattern, int group = 0)
{
    Names found;
    const std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        found.insert((*it)[group]);
    return found;
}

Names optionsIn(const std::string &text)
{
    return matches(text, "--([a-z][a-z-]*)", 1);
}

Names numbersIn(const std::string &text)
{
    return matches(text, "[0-9]+");
}

// One tagged paragraph (.TP) of the manual.
struct Entry {
    std::string section, tag, text;
    int depth; // 1 inside a command's .RS block
};

std::vector<Entry> entriesOf(const std::string &roff)
{
    std::vector<Entry> entries;
    std::string section;
    int depth = 0;
    bool tagNext = false;
    std::istringstream in(roff);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0) {
            section = plain(line);
            depth = 0;
        } else if (line == ".RS") {
            ++depth;
        } else if (line == ".RE") {
            --depth;
        } else if (line == ".TP") {
            tagNext = true;
        } else if (tagNext) {
            entries.push_back({section, plain(line), "", depth});
            tagNext = false;
        } else if (!entries.empty() && entries.back().section == section && std::regex_search(line, std::regex(R"(^([^.]|\.[BIR]+ ))"))) {
            entries.back().text += plain(line) + " ";
        }
    }
    return entries;
}

// The commands a COMMANDS entry describes: "bmp, png, ... tif INPUT.pdf OUTDIR".
Names commandsOf(const std::string &tag)
{
    Names names;
    std::istringstream words(tag);
    for (std::string word; words >> word && std::regex_match(word, std::regex("[a-z]+,?"));)
        names.insert(word.substr(0, word.find(',')));
    return names;
}

// What `velquin help COMMAND` lists: each option with its text.
std::map<std::string, std::string> helpOptions(const std::string &command)
{
    std::map<std::string, std::string> options;
    const std::string help = run("help " + command);
    const std::regex option("\n  --([a-z-]+)(?: [A-Z]+)? +([^\n]*)");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
        options[(*it)[1]] = (*it)[2];
    return options;
}

TEST(CliManual, DocumentsWhatTheHelpListsUnderTheCommandThatTakesIt)
{
    const std::string usage = run("--help");
    const Names commands = matches(usage, "\n  ([a-z]+) ", 1);
    ASSERT_GE(commands.size(), 13u);

    // The options every command takes are listed once, besides those `velquin --help` names.
    std::map<std::string, std::map<std::string, std::string>> help;
    for (const std::string &command : commands)
        help[command] = helpOptions(command);
    Names common;
    for (const auto &[name, text] : help.begin()->second)
        if (std::all_of(help.begin(), help.end(), [&](const auto &h) { return h.second.count(name) != 0; }))
            common.insert(name);
    const auto takes = [&](const std::string &command, const std::string &option) {
        return help[command].count(option) != 0 && common.count(option) == 0;
    };
    for (const std::string &option : optionsIn(usage))
        if (!std::any_of(commands.begin(), commands.end(), [&](const std::string &c) { return takes(c, option); }))
            common.insert(option);

    Names described{"help"}, commonDescribed;
    const std::vector<Entry> entries = entriesOf(readFile(kManual));
    Names block;
    for (const Entry &e : entries) {
        if (e.section == "COMMANDS" && e.depth == 0) {
            block = commandsOf(e.tag);
            EXPECT_FALSE(block.empty()) << e.tag;
            described.insert(block.begin(), block.end());
        } else if (e.section == "COMMANDS") {
            // "(jpg) JPEG quality ..." is one command's option; any other, every command's of the block.
            std::smatch only;
            const Names owners = std::regex_search(e.text, only, std::regex(R"(^\(([a-z]+)\))")) ? Names{only[1]} : block;
            for (const std::string &option : optionsIn(e.tag)) {
                SCOPED_TRACE(e.tag);
                Names takers;
                for (const std::string &command : block)
                    if (takes(command, option)) {
                        takers.insert(command);
                        // The help's ranges, defaults and examples are the manual's.
                        for (const std::string &number : numbersIn(help[command][option]))
                            EXPECT_EQ(numbersIn(e.text).count(number), 1u)
                                << "velquin help " << command << " gives " << number << " for --" << option << ", the manual: " << e.text;
                    }
                EXPECT_EQ(takers, owners) << "the commands that take --" << option;
                for (const std::string &command : takers)
                    help[command].erase(option);
            }
        } else if (e.section == "OPTIONS") {
            for (const std::string &option : optionsIn(e.tag))
                commonDescribed.insert(option);
        }
    }
    Names expected = commands;
    expected.insert("help");
    EXPECT_EQ(described, expected);
    EXPECT_EQ(commonDescribed, common);
    for (const auto &[command, options] : help)
        for (const auto &[option, text] : options)
            EXPECT_TRUE(common.count(option)) << "velquin.1 does not document --" << option << " under " << command;
}

TEST(CliManual, ListsEveryExitStatusOfTheTool)
{
    const Names defined =
        matches(readFile(std::string(VELQUIN_SOURCE_DIR) + "/tools/cli.h"), "constexpr int kExit[A-Za-z]+ = ([0-9]+);", 1);
    ASSERT_GE(defined.size(), 4u);
    Names listed;
    for (const Entry &e : entriesOf(readFile(kManual)))
        if (e.section == "EXIT STATUS")
            listed.insert(e.tag);
    EXPECT_EQ(listed, defined);
}

TEST(CliManual, GroffReadsItWithoutAWarning)
{
    std::string warnings;
    EXPECT_EQ(runCommand("groff -man -Tutf8 -ww -z '" + kManual + "' 2>&1", &warnings), 0);
    EXPECT_THAT(warnings, IsEmpty());
}

} // namespace
