// File and folder services: the small set the engine needs, with POSIX underneath.
#ifndef VELQUIN_PLATFORM_FILE_SYSTEM_H
#define VELQUIN_PLATFORM_FILE_SYSTEM_H

#include <cstdio>
#include <string>
#include <vector>

namespace velquin::platform {

// Longest path, in bytes, that the engine's fixed path buffers hold (260 with the zero).
constexpr size_t kMaxPath = 259;

// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string folder_of(const std::string &path);

// Whether anything exists under the path (_access with mode 0).
bool path_exists(const std::string &path);

// Whether the path names a folder (PathIsDirectory).
bool is_directory(const std::string &path);

// Creates one folder level (CreateDirectory); false when it exists already or cannot be made.
bool make_directory(const std::string &path);

// Copies what is left to read from one descriptor to another; false on a read or write error
// (errno says which).
bool copy_contents(int in, int out);

// Copies a regular file (CopyFile). With fail_if_exists, an existing target is an error.
bool copy_file(const std::string &from, const std::string &to, bool fail_if_exists);

// Deletes a file, not a folder (DeleteFile).
bool delete_file(const std::string &path);

// Makes the entry writable by its owner again (SetFileAttributes with the normal attribute).
bool set_normal_attributes(const std::string &path);

// Removes an empty folder (RemoveDirectory).
bool remove_directory(const std::string &path);

// Flushes and closes a file written through stdio; false when anything written to it was lost
// (a write, flush or close error, such as a full disk). The file is closed either way.
bool close_written_file(std::FILE *file);

struct DirectoryEntry {
    std::string name; // without the folder
    bool is_directory;
};

// The entries of a folder, "." and ".." included, as the platform lists them; empty when the
// folder cannot be read.
std::vector<DirectoryEntry> list_directory(const std::string &path);

} // namespace velquin::platform

#endif
