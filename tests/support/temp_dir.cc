/*
 * Gives each test a private folder made with mkdtemp and removed recursively by the destructor,
 * plus helpers that read, write and list files there. Shell commands run through popen, and
 * runCommand reports their exit status. nobodyCanRun checks whether a program can be run as the
 * unprivileged user through the kAsNobody prefix.
 */
#include "temp_dir.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testpdf {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velquin-test-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so the string's buffer must be writable.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Errors go into `ec` instead of throwing, so the destructor never throws, and leftovers are
    // just left behind.
    std::error_code ec;
    // Tests make read-only entries on purpose; give write access back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string &path)
{
    // A missing file leaves the stream empty, so the result is "".
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool writeFile(const std::string &path, const std::string &data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

std::string quoted(const std::string &path)
{
    return "'" + path + "'";
}

int runCommand(const std::string &command, std::string *output)
{
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    std::string out;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    if (output)
        *output = out;
    // -1 covers both a popen failure and a child that did not exit normally, such as one killed by
    // a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool nameBelow(const std::string &folder, const std::string &prefix)
{
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

std::map<std::string, std::string> filesBelow(const std::string &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = readFile(entry.path().string());
    return files;
}

std::set<std::string> namesIn(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string listing(const std::string &folder)
{
    std::string out;
    for (const std::string &name : namesIn(folder))
        out += (out.empty() ? "" : " ") + name;
    return out;
}

// The trailing space lets a program name be appended directly.
const char *const kAsNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";

bool nobodyCanRun(const std::string &program)
{
    // Without root, setpriv cannot switch users, so the check fails early.
    return geteuid() == 0 && runCommand(kAsNobody + program + " --version >/dev/null 2>&1") == 0;
}

} // namespace testpdf
