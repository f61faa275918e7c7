// A fresh folder for one test, removed with everything in it when the test ends.
#ifndef VELQUIN_TESTS_SUPPORT_TEMP_DIR_H
#define VELQUIN_TESTS_SUPPORT_TEMP_DIR_H

#include <map>
#include <set>
#include <string>

namespace testpdf {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whole contents of a file; empty when it cannot be read.
std::string readFile(const std::string &path);
bool writeFile(const std::string &path, const std::string &data);
// Whether an entry whose name starts with `prefix` is anywhere below the folder.
bool nameBelow(const std::string &folder, const std::string &prefix);
// Every file below a folder with its bytes, by its path relative to the folder.
std::map<std::string, std::string> filesBelow(const std::string &folder);
// Names of the entries directly in a folder, sorted; throws when it cannot be read.
std::set<std::string> namesIn(const std::string &folder);
// The same names joined by single spaces, to compare a whole folder in one check.
std::string listing(const std::string &folder);

// A path in single quotes, for the command lines of tests (our own scratch paths hold no quote).
std::string quoted(const std::string &path);

// Runs a shell command, returns its exit status and (optionally) its standard output.
int runCommand(const std::string &command, std::string *output = nullptr);

// The prefix that runs a command as the user nobody.
extern const char *const kAsNobody;
// Whether kAsNobody + program works here: the tests run as root, and nobody may run the program
// (a build below a folder only root may enter cannot be).
bool nobodyCanRun(const std::string &program);

} // namespace testpdf

#endif
