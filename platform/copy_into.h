// Puts new content into a file itself (the same inode, so its other hard links, its owner and
// its mode stay), for files that cannot be replaced by a rename. The copy either completes or
// leaves the file's earlier content: the space is reserved first, and the earlier content is
// kept aside until the new one is whole.
#ifndef VELQUIN_PLATFORM_COPY_INTO_H
#define VELQUIN_PLATFORM_COPY_INTO_H

#include <sys/types.h>

#include <string>

namespace velquin::platform {

enum class CopiedInto {
    Whole, // `to` holds what `from` holds
    Unchanged, // the copy failed and `to` holds its earlier content
    Damaged, // the copy failed and so did putting the earlier content back: `to` holds part
    // of the new content, and *kept names a file with the earlier content
};

// Copies `from` into `to`. The first `shared` bytes, when `to` is still that long, are the
// same in both (an append) and are not written again. The earlier content is kept aside, in
// `from`'s folder, only for the bytes that are written over. errno tells why a copy failed.
CopiedInto copy_into(const std::string &from, const std::string &to, off_t shared, std::string *kept);

} // namespace velquin::platform

#endif
