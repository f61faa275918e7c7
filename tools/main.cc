// velquin COMMAND [OPTIONS] INPUT.pdf [OUTPUT]
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"
#include "stop_signals.h"

namespace {

// Options that every command takes.
const cli::OptionInfo kCommonOptions[] = {
    {"password", true, "PW", "the document's owner password (default: none)"},
    {"rc", true, "DIR",
     "the language-support folder for Chinese, Japanese and Korean text (default: /usr/share/poppler when poppler-data is installed)"},
    {"no-rc", false, "", "no language-support folder, not even the system's (default: off)"},
};

// Lists each command's name padded to eight columns with its usage, in the order commands() gives;
// main sends this to standard error when no command is given and to standard output when help is
// asked for.
void printUsage(FILE *out)
{
    std::fprintf(out, "usage: velquin COMMAND [OPTIONS] INPUT.pdf [OUTPUT]\n\ncommands:\n");
    for (const cli::Command &c : cli::commands())
        std::fprintf(out, "  %-8s %s\n", c.name, c.usage);
    std::fprintf(out,
                 "\nevery command takes --password PW (the document's owner password) and --rc DIR\n"
                 "(the language-support folder for Chinese, Japanese and Korean text; default\n"
                 "/usr/share/poppler when poppler-data is installed, none with --no-rc).\n"
                 "velquin help COMMAND (or velquin COMMAND --help) lists a command's options;\n"
                 "velquin --version prints the version.\n");
}

// Builds the left column as "--name VALUE", using "VALUE" when the value name is empty, padded to
// 18 columns; for example the pages option prints "--pages LIST" before its help text.
void printOption(FILE *out, const cli::OptionInfo &o)
{
    std::string left = std::string("--") + o.name;
    if (o.takesValue)
        left += std::string(" ") + (*o.valueName ? o.valueName : "VALUE");
    std::fprintf(out, "  %-18s %s\n", left.c_str(), o.help);
}

// The command's own options come first, then the common ones, then --help; an empty summary prints
// no line at all.
void printCommandHelp(FILE *out, const cli::Command &cmd)
{
    std::fprintf(out, "usage: velquin %s %s\n", cmd.name, cmd.usage);
    if (*cmd.summary)
        std::fprintf(out, "%s\n", cmd.summary);
    std::fprintf(out, "\noptions:\n");
    for (const cli::OptionInfo &o : cmd.options)
        printOption(out, o);
    for (const cli::OptionInfo &o : kCommonOptions)
        printOption(out, o);
    std::fprintf(out, "  %-18s %s\n", "--help", "this text");
}

// Exact, case-sensitive match on the name; null when none matches, which main reports as a usage
// error.
const cli::Command *findCommand(const std::string &name)
{
    for (const cli::Command &c : cli::commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

bool isHelp(const std::string &arg)
{
    return arg == "-h" || arg == "--help";
}

// Common options are searched before the command's own, so a command option sharing a common
// option's name would never be found.
const cli::OptionInfo *findOption(const cli::Command &cmd, const std::string &name)
{
    for (const cli::OptionInfo &o : kCommonOptions)
        if (name == o.name)
            return &o;
    for (const cli::OptionInfo &o : cmd.options)
        if (name == o.name)
            return &o;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // No command at all is a usage error, with the usage on standard error.
    if (argc < 2) {
        printUsage(stderr);
        return cli::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--version" || name == "-v") {
        std::printf("velquin %s\n", VELQUIN_VERSION_STRING);
        return cli::kExitOk;
    }
    // "-h", "--help" and a bare "help" print the general usage; "help COMMAND" prints that
    // command's help instead, and arguments after it are ignored.
    if (isHelp(name) || name == "help") {
        if (name != "help" || argc < 3) {
            printUsage(stdout);
            return cli::kExitOk;
        }
        const cli::Command *topic = findCommand(argv[2]);
        if (!topic) {
            cli::complain(std::string("unknown command '") + argv[2] + "' (try velquin --help)");
            return cli::kExitUsage;
        }
        printCommandHelp(stdout, *topic);
        return cli::kExitOk;
    }
    const cli::Command *cmd = findCommand(name);
    if (!cmd) {
        cli::complain("unknown command '" + name + "' (try velquin --help)");
        return cli::kExitUsage;
    }
    // A help flag anywhere after the command wins before any parsing, so "velquin txt --bogus
    // --help" prints help rather than an unknown-option error.
    for (int i = 2; i < argc; ++i)
        if (isHelp(argv[i])) {
            printCommandHelp(stdout, *cmd);
            return cli::kExitOk;
        }

    cli::Invocation inv;
    inv.command = name;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only arguments longer than two characters that start with "--" are options; "-", "--"
        // and single-dash words stay positional, so "-" can name standard output.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const std::string opt = arg.substr(2);
            const cli::OptionInfo *info = findOption(*cmd, opt);
            if (!info) {
                cli::complain("unknown option '" + arg + "' for " + name);
                return cli::kExitUsage;
            }
            // A value option takes the next argument whatever it looks like, so "--pages --append"
            // sets pages to "--append"; a repeated option keeps its last value.
            if (info->takesValue) {
                if (i + 1 >= argc) {
                    cli::complain("option '" + arg + "' needs a value");
                    return cli::kExitUsage;
                }
                inv.options[opt] = argv[++i];
            } else {
                inv.options[opt] = "";
            }
        } else {
            inv.args.push_back(arg);
        }
    }
    // The positional count is checked against the command's bounds only after every option has
    // been taken out.
    if (inv.args.size() < cmd->minArgs || inv.args.size() > cmd->maxArgs) {
        cli::complain(std::string("usage: velquin ") + cmd->name + " " + cmd->usage);
        return cli::kExitUsage;
    }
    // An empty positional argument is refused before the command runs.
    for (const std::string &arg : inv.args)
        if (arg.empty()) {
            cli::complain(std::string("an empty name names no file: usage: velquin ") + cmd->name + " " + cmd->usage);
            return cli::kExitUsage;
        }
    // Signals are watched only once parsing has succeeded, so help and usage errors return without
    // it.
    cli::watchStopSignals();
    const int status = cmd->run(inv);
    cli::endIfTerminated();
    return status;
}
