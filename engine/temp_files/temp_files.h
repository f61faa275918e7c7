// The engine's short-lived files, in its own sub-folder of the temporary folder.
#ifndef VELQUIN_ENGINE_TEMP_FILES_TEMP_FILES_H
#define VELQUIN_ENGINE_TEMP_FILES_TEMP_FILES_H

#include <cstdio>

class GooString;

namespace velquin {

// Size of the buffer that make_temp_file fills: a path of at most 259 bytes and its zero.
constexpr int kTempPathBuffer = 260;

// The engine's temporary folder is "ORV-" and the user's id in the temporary folder, private
// to the user (0700, owned by them, never a link).

// Creates a unique empty file "ORV..." in the engine's temporary folder (made when missing)
// and writes its path into `path` (at least kTempPathBuffer bytes). False when no file could
// be made, also when the folder is not the user's own; the buffer then holds nothing
// meaningful. Removing the file is the caller's job.
bool make_temp_file(char *path);

// Makes a temporary file and opens it with fopen `mode`; with an extension, the file opened
// is the temporary path plus the extension (the empty file stays beside it). On success the
// caller owns the name and the stream; on failure nothing is handed back.
bool openTempFile(GooString **name, FILE **file, const char *mode, const char *ext);

// Removes the engine's temporary folder tree, read-only entries included, without following
// any link: a link inside goes and what it names stays; a link (or a folder of another user)
// at the folder's own name is left alone. Always true.
bool remove_temp_folder();

} // namespace velquin

#endif
