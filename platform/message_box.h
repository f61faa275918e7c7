// The message box (MessageBoxA with no owner, the default caption and an OK button): the text
// goes to the handler the caller installed with VqSetMessageBoxHandler, by default one line on
// stderr.
#ifndef VELQUIN_PLATFORM_MESSAGE_BOX_H
#define VELQUIN_PLATFORM_MESSAGE_BOX_H

#include <string>

#include "velquin.h"

namespace velquin::platform {

// Installs the handler that receives the texts (VqSetMessageBoxHandler); null restores stderr.
void set_message_box_handler(VqMessageBoxHandler handler, void *userData);

// Shows a UTF-8 text and returns when the handler returns.
void show_message_box(const std::string &text);

} // namespace velquin::platform

#endif
