/*
 * Wraps a stdio stream in a cookie stream whose write callback sends each line feed to the real
 * file as CR LF, while reads, seeks and close pass straight through. The returned stream owns the
 * real one: closing it runs closeThrough, which closes the file opened here.
 */
#include "platform/crlf_stream.h"

#include <sys/types.h>

#include <cstring>

namespace velquin::platform {

namespace {

// Writes the runs between line feeds unchanged and a CR LF pair in place of each feed. It reports
// the input size, not the longer output, because the stream counts caller bytes. Example: "a\nb"
// writes "a", "\r\n" and "b", then returns 3.
ssize_t writeTranslated(void *cookie, const char *buf, size_t size)
{
    auto *file = static_cast<std::FILE *>(cookie);
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] != '\n')
            continue;
        if (std::fwrite(buf + start, 1, i - start, file) != i - start || std::fputs("\r\n", file) == EOF)
            return -1;
        start = i + 1;
    }
    if (std::fwrite(buf + start, 1, size - start, file) != size - start)
        return -1;
    return static_cast<ssize_t>(size);
}

ssize_t readThrough(void *cookie, char *buf, size_t size)
{
    auto *file = static_cast<std::FILE *>(cookie);
    const size_t n = std::fread(buf, 1, size, file);
    return n == 0 && std::ferror(file) ? -1 : static_cast<ssize_t>(n);
}

int seekThrough(void *cookie, off64_t *offset, int whence)
{
    auto *file = static_cast<std::FILE *>(cookie);
    if (fseeko(file, *offset, whence) != 0)
        return -1;
    *offset = ftello(file);
    return 0;
}

int closeThrough(void *cookie)
{
    return std::fclose(static_cast<std::FILE *>(cookie));
}

} // namespace

std::FILE *open_text_mode_file(const char *path, const char *mode)
{
    if (!path || !mode)
        return nullptr;
    std::FILE *file = std::fopen(path, mode);
    if (!file)
        return nullptr;
    std::FILE *translated = fopencookie(file, mode, {readThrough, writeTranslated, seekThrough, closeThrough});
    // When the wrapper cannot be made, the real file is closed here, since nothing else holds it.
    if (!translated)
        std::fclose(file);
    return translated;
}

} // namespace velquin::platform
