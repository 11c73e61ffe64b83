#pragma once
// The request to cancel the long operation that runs: set by the windows' "Cancel" button or
// by a signal handler, checked at every progress step. One flag for the process, since a
// signal handler can reach nothing else; setting and reading it is async-signal-safe.
#include "db/Error.h"

namespace korvalin {

// Asks the running operation to stop at its next progress step. Async-signal-safe.
void RequestCancel() noexcept;
// True once a cancel was requested and not cleared since.
bool CancelRequested() noexcept;
// Forgets a request (a front end before it starts a command).
void ClearCancelRequest() noexcept;

// Thrown at the progress step that finds a cancel requested, and by a statement the request
// stopped inside the engine (one type, so that both end the same way). It is no failure: the
// guards pass it on, and the command that was cancelled turns it into a cancelled outcome
// after its files were put back as they were.
using Cancelled = db::Interrupted;

// Throws Cancelled when a cancel was requested.
void ThrowIfCancelRequested();

}  // namespace korvalin
