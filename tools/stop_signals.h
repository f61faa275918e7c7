// How a run ends early. Ctrl-C during a conversion stops it and keeps what it converted;
// SIGTERM and SIGHUP end it as a failure does: the staged output is removed and the earlier
// output stays. Outside a conversion any of the three removes the staged output at once and
// ends the process by the signal.
#ifndef VELQUIN_TOOLS_STOP_SIGNALS_H
#define VELQUIN_TOOLS_STOP_SIGNALS_H

#include <string>

namespace cli {

// Installs the handlers; once, before anything is made.
void watchStopSignals();

// Between these, a signal asks the conversion to stop rather than ending the process.
void beginConversion();
void endConversion();

// Whether Ctrl-C was pressed during a conversion.
bool interruptRequested();
// SIGTERM or SIGHUP received during a conversion, or 0.
int terminatingSignal();
// Whether the conversion is to stop, for either reason.
inline bool stopRequested()
{
    return interruptRequested() || terminatingSignal() != 0;
}

// The staged file a signal outside a conversion removes; empty for none.
void setStagedFile(const std::string &path);

// After a run that a terminating signal ended: the process ends by that signal, as it would
// have without the handler. Returns when there was none.
void endIfTerminated();

} // namespace cli

#endif
