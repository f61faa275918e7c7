// The file a name leads to through symbolic links, followed only where the kernel's
// protection for sticky world-writable folders (fs.protected_symlinks) would follow them: a
// program that resolves a link itself and then renames over its target must not let another
// user's link in /tmp steer that rename.
#ifndef VELQUIN_PLATFORM_LINK_TARGET_H
#define VELQUIN_PLATFORM_LINK_TARGET_H

#include <string>

namespace velquin::platform {

enum class LinkFollowed {
    Followed, // *target is the name at the end of the links (`path` itself when it is none)
    Refused, // a link in a sticky world-writable folder, made by neither the folder's owner
    // nor the caller: *target is that folder
    Loop, // too many links
};

// Follows the links of `path`'s last component, hop by hop.
LinkFollowed follow_links(const std::string &path, std::string *target);

} // namespace velquin::platform

#endif
