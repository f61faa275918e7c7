// A temporary installation: a copy of the launcher with plug-in folders beside it, and a way
// to run it and read what the test plug-ins recorded.
#ifndef VELQUIN_TESTS_LAUNCHER_FOLDER_H
#define VELQUIN_TESTS_LAUNCHER_FOLDER_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velquin::test {

// A fresh temporary folder, removed with everything in it when destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; } // without a trailing "/"
    // Copies a file to path()/relative, making the folders on the way.
    void copy(const std::string &from, const std::string &relative) const;
    void write(const std::string &relative, const std::string &text) const;

private:
    std::string path_;
};

// The lines of a file, empty when it does not exist.
std::vector<std::string> read_lines(const std::string &path);

struct LauncherRun {
    int exit_status = -1; // -1 when the launcher did not exit normally (a signal)
    std::string output; // stdout and stderr together
    std::vector<std::string> log;
};

class LauncherFolder : public TempFolder {
public:
    LauncherFolder(); // copies the launcher into the folder

    // Runs the launcher with these variables added to the environment. `before_exec` runs in
    // the new process just before the launcher replaces it (same process id).
    LauncherRun run(const std::vector<std::pair<std::string, std::string>> &environment = {},
                    const std::function<void()> &before_exec = {}) const;
};

// The test plug-in libraries.
inline const char *const kPublisher = VELQUIN_plug_publisher;
inline const char *const kRecorder = VELQUIN_plug_recorder;
inline const char *const kUnloadable = VELQUIN_plug_unloadable;

} // namespace velquin::test

#endif
