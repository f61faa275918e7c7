// A FILE that closes itself: held by the code that opened it, so that an early return or an
// exception cannot leave it open. release() hands it on, e.g. to check fclose's result.
#ifndef VELQUIN_PLATFORM_OWNED_FILE_H
#define VELQUIN_PLATFORM_OWNED_FILE_H

#include <cstdio>
#include <memory>

namespace velquin::platform {

struct CloseFile {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, CloseFile>;

} // namespace velquin::platform

#endif
