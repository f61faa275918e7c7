// velquin COMMAND [OPTIONS] INPUT.pdf [OUTPUT]
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"

namespace {

// Options that every command takes.
const cli::OptionSpec kCommonOptions[] = {
    {"password", true},
    {"rc", true},
    {"no-rc", false},
};

void printUsage(FILE *out)
{
    std::fprintf(out, "usage: velquin COMMAND [OPTIONS] INPUT.pdf [OUTPUT]\n\ncommands:\n");
    for (const cli::Command &c : cli::commands())
        std::fprintf(out, "  %-8s %s\n", c.name, c.usage);
    std::fprintf(out, "\nevery command takes --password PW (the document's owner password) and --rc DIR\n"
                      "(the language-support folder for Chinese, Japanese and Korean text; default\n"
                      "/usr/share/poppler when poppler-data is installed, none with --no-rc).\n");
}

const cli::OptionSpec *findOption(const cli::Command &cmd, const std::string &name)
{
    for (const cli::OptionSpec &o : kCommonOptions)
        if (name == o.name)
            return &o;
    for (const cli::OptionSpec &o : cmd.options)
        if (name == o.name)
            return &o;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        printUsage(stderr);
        return cli::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        printUsage(stdout);
        return cli::kExitOk;
    }
    const cli::Command *cmd = nullptr;
    for (const cli::Command &c : cli::commands())
        if (name == c.name)
            cmd = &c;
    if (!cmd) {
        cli::complain("unknown command '" + name + "' (try velquin --help)");
        return cli::kExitUsage;
    }

    cli::Invocation inv;
    inv.command = name;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const std::string opt = arg.substr(2);
            const cli::OptionSpec *spec = findOption(*cmd, opt);
            if (!spec) {
                cli::complain("unknown option '" + arg + "' for " + name);
                return cli::kExitUsage;
            }
            if (spec->takesValue) {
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
    if (inv.args.size() < cmd->minArgs || inv.args.size() > cmd->maxArgs) {
        cli::complain(std::string("usage: velquin ") + cmd->name + " " + cmd->usage);
        return cli::kExitUsage;
    }
    return cmd->run(inv);
}
