#pragma once
// The request to cancel the long operation that runs: set by the windows' "Cancel" button or
// by a signal handler, checked at every progress step. One flag for the process, since a
// signal handler can reach nothing else; setting and reading it is async-signal-safe.
#include <chrono>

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

// A front end's way to see a request that arrives only through its own events (the windows'
// button) while one long statement runs. Long statements ask for a cancel every few thousand
// engine steps; on the thread that installed the poll, that ask first calls the poll, at most
// once per kCancelPollInterval (a clock read in between), never nested, and never while the
// connection is inside db::Uninterruptible (the engine asks nothing there). An exception from
// the poll is dropped: it must not leave the engine's callback. Installs `poll` (nullptr: none)
// for the calling thread and returns the poll installed before.
using CancelPoll = void (*)();
inline constexpr std::chrono::milliseconds kCancelPollInterval{100};
CancelPoll SetCancelPoll(CancelPoll poll) noexcept;

}  // namespace korvalin
