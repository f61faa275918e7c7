/*
 * Holds one process-wide handler and its user data; show_message_box hands the text to it, or
 * prints it to stderr with a flush when none is installed.
 */
#include "platform/message_box.h"

#include <velquin.h>

#include <cstdio>

namespace velquin::platform {

namespace {

struct InstalledHandler {
    VqMessageBoxHandler handler = nullptr;
    void *userData = nullptr;
};

InstalledHandler installed;

} // namespace

void set_message_box_handler(VqMessageBoxHandler handler, void *userData)
{
    installed = {handler, userData};
}

void show_message_box(const std::string &text)
{
    if (installed.handler) {
        installed.handler(text.c_str(), installed.userData);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace velquin::platform
