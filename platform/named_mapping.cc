/*
 * Maps an existing POSIX shared-memory object whole and read-only, holding the address and length
 * in data_ and size_ until close() or the destructor unmaps them. remove_named_mapping only
 * unlinks the name.
 */
#include "platform/named_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velquin::platform {

MappedView::~MappedView()
{
    close();
}

bool MappedView::open(const std::string &name)
{
    // Any earlier view is dropped first, so a failed call leaves the view empty and the final test
    // reflects only this call.
    close();
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct stat st;
    const bool trusted = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (trusted && st.st_size > 0) {
        void *view = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (view != MAP_FAILED) {
            data_ = view;
            size_ = static_cast<size_t>(st.st_size);
        }
    }
    ::close(fd); // the view keeps the memory
    return data_ != nullptr;
}

void MappedView::close()
{
    if (data_)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

bool remove_named_mapping(const std::string &name)
{
    return shm_unlink(name.c_str()) == 0;
}

} // namespace velquin::platform
