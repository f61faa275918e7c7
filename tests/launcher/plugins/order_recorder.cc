// A plug-in library that records when it is loaded and unloaded: "load NAME" and
// "unload NAME", NAME being the file it was loaded from.
#include "plug_log.h"

namespace {

struct Recorder {
    Recorder() { plug_log("load " + own_file_name(this)); }
    ~Recorder() { plug_log("unload " + own_file_name(this)); }
} recorder;

} // namespace
