// A stream that writes every line feed as CR LF: what text-mode files do where the engine was
// designed, kept so that documents written "in text mode" have the same bytes here.
#ifndef VELQUIN_PLATFORM_CRLF_STREAM_H
#define VELQUIN_PLATFORM_CRLF_STREAM_H

#include <cstdio>

namespace velquin::platform {

// Opens `path` with the fopen `mode` (text modes only: "a", "a+", "w", ...) behind a stream that
// turns "\n" into "\r\n" on the way out. Reads are not translated. Null when the file cannot be
// opened. Close with fclose.
std::FILE *open_text_mode_file(const char *path, const char *mode);

} // namespace velquin::platform

#endif
