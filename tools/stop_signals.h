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
// The empty file a run made to hold the lock on a new name, which such a signal removes too.
void setCreatedFile(const std::string &path);

// Between these, the output is put in place: a signal ends the process only once it is.
void beginPuttingInPlace();
void endPuttingInPlace();

// After a run that a terminating signal ended: the process ends by that signal, as it would
// have without the handler. Returns when there was none.
void endIfTerminated();

} // namespace cli

#endif
