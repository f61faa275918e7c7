// The test plug-ins' record: lines appended to the file named by $VQTEST_LOG.
#ifndef VELQUIN_TESTS_PLUG_LOG_H
#define VELQUIN_TESTS_PLUG_LOG_H

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

inline void plug_log(const std::string &line)
{
    const char *path = std::getenv("VQTEST_LOG");
    if (!path || !*path)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0) { }
    close(fd);
}

// The file name (without folder) this library was loaded from; `anchor` is any address in it.
inline std::string own_file_name(const void *anchor)
{
    Dl_info info;
    if (!dladdr(anchor, &info) || !info.dli_fname)
        return "?";
    const char *slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

#endif
