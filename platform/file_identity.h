// Whether two paths name the same file, so that a conversion never writes over its own input.
#ifndef VELQUIN_PLATFORM_FILE_IDENTITY_H
#define VELQUIN_PLATFORM_FILE_IDENTITY_H

#include <cstdint>
#include <string>

namespace velquin::platform {

// True when both paths exist and name one file (links and other spellings included).
bool same_file(const std::string &a, const std::string &b);

// One existing file, whatever name reaches it: for checking many names against it.
class FileIdentity {
public:
    // Of the file `path` names; names nothing when it does not exist.
    explicit FileIdentity(const std::string &path);
    // Whether `path` exists and is this file.
    bool named_by(const std::string &path) const;

private:
    bool exists_ = false;
    uint64_t device_ = 0, inode_ = 0;
};

} // namespace velquin::platform

#endif
