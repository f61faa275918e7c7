// Named memory shared within and between processes (OpenFileMapping, MapViewOfFile,
// UnmapViewOfFile), as POSIX shared-memory objects. Names start with "/".
#ifndef VELQUIN_PLATFORM_NAMED_MAPPING_H
#define VELQUIN_PLATFORM_NAMED_MAPPING_H

#include <cstddef>
#include <string>

namespace velquin::platform {

// A read-only view of a whole existing named mapping; unmapped when destroyed.
class MappedView {
public:
    MappedView() = default;
    MappedView(const MappedView &) = delete;
    MappedView &operator=(const MappedView &) = delete;
    ~MappedView();

    // Maps the named object whole. False when there is none, when it is empty, or when it is
    // not trusted: it must belong to this process's effective user and must not be writable
    // by anyone else, since whoever can write it decides what the reader sees.
    bool open(const std::string &name);
    void close();

    const void *data() const { return data_; }
    size_t size() const { return size_; }

private:
    void *data_ = nullptr;
    size_t size_ = 0;
};

// Removes the name (the memory stays for those who map it). False when there was none or it
// could not be removed.
bool remove_named_mapping(const std::string &name);

} // namespace velquin::platform

#endif
