/*
 * Builds throwaway installations for launcher tests. TempFolder makes a unique folder with mkdtemp
 * and removes the whole tree on destruction, while copy and write fill it, creating subfolders as
 * needed. LauncherFolder adds a copy of the launcher. run forks, sends the child's stdout and
 * stderr to an output file, changes to "/" and execs the launcher with a rebuilt environment that
 * carries VQTEST_LOG; the parent waits, then reads the output and the log back. Each run deletes
 * the previous log and truncates the output, so both hold only that run.
 */
#include "launcher_folder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace velquin::test {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "vqlauncherXXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the folder's actual path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempFolder::copy(const std::string &from, const std::string &relative) const
{
    const fs::path to = fs::path(path_) / relative;
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void TempFolder::write(const std::string &relative, const std::string &text) const
{
    const fs::path to = fs::path(path_) / relative;
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << text;
}

std::vector<std::string> read_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

LauncherFolder::LauncherFolder()
{
    copy(VELQUIN_LAUNCHER, "launcher");
}

LauncherRun LauncherFolder::run(const std::vector<std::pair<std::string, std::string>> &environment,
                                const std::function<void()> &before_exec) const
{
    const std::string log = path() + "/log";
    const std::string output = path() + "/output";
    std::remove(log.c_str());
    std::vector<std::string> variables;
    for (char **e = environ; *e; ++e) {
        // Inherited VQTEST_ variables are dropped, so only those named in `environment` (and the
        // log path) reach the launcher.
        if (std::string(*e).rfind("VQTEST_", 0) != 0)
            variables.push_back(*e);
    }
    variables.push_back("VQTEST_LOG=" + log);
    for (const auto &[name, value] : environment)
        variables.push_back(name + "=" + value);
    // envp points into the strings of variables, which stay alive and unchanged until execve has
    // copied them.
    std::vector<char *> envp;
    for (std::string &v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = path() + "/launcher";
    char *argv[] = {program.data(), nullptr};

    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        // Started elsewhere, so that nothing is found relative to the working folder.
        if (chdir("/") != 0)
            _exit(126);
        if (before_exec)
            before_exec();
        execve(program.c_str(), argv, envp.data());
        // Exit codes 127 (exec failed) and 126 (chdir failed) let a test tell setup failures from
        // the launcher's own status.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    LauncherRun result;
    // A launcher killed by a signal reports -1 rather than a made-up exit code.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    result.log = read_lines(log);
    return result;
}

} // namespace velquin::test
