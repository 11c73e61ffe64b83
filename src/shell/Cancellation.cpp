#include "shell/Cancellation.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "db/Database.h"

namespace korvalin {

namespace {
// A lock-free atomic is safe to store from a signal handler; a mutex or anything that
// allocates would not be.
std::atomic<bool> cancelRequest{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The poll and its thread: statements run on worker threads too, and the windows' events may
// run only on theirs. The clock and the nesting flag belong to that thread alone.
std::atomic<CancelPoll> cancelPoll{nullptr};
std::atomic<std::thread::id> pollThread{};
std::chrono::steady_clock::time_point lastPoll;
bool polling = false;

void PollIfDue() noexcept {
    const CancelPoll poll = cancelPoll.load(std::memory_order_acquire);
    // The thread first: the flag and the clock are that thread's alone.
    if (!poll || std::this_thread::get_id() != pollThread.load(std::memory_order_relaxed) || polling) return;
    if (std::chrono::steady_clock::now() - lastPoll < kCancelPollInterval) return;
    polling = true;
    try {
        poll();
    } catch (...) {
        // Unwinding through the engine would corrupt the statement; the request is all that counts.
    }
    polling = false;
    // Measured from the poll's end, so that slow events still leave the statement its time.
    lastPoll = std::chrono::steady_clock::now();
}

bool StatementCancelRequested() {
    PollIfDue();
    return CancelRequested();
}

// Long single statements ask the same request, so that a cancel stops them too: set up once,
// before any connection is opened, since every operation's progress steps need this module.
[[maybe_unused]] const bool statementsAskForCancel = [] {
    db::SetInterruptCheck(&StatementCancelRequested);
    return true;
}();
}  // namespace

void RequestCancel() noexcept {
    cancelRequest.store(true, std::memory_order_relaxed);
}

bool CancelRequested() noexcept {
    return cancelRequest.load(std::memory_order_relaxed);
}

void ClearCancelRequest() noexcept {
    cancelRequest.store(false, std::memory_order_relaxed);
}

void ThrowIfCancelRequested() {
    if (CancelRequested()) throw Cancelled();
}

CancelPoll SetCancelPoll(CancelPoll poll) noexcept {
    pollThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    lastPoll = std::chrono::steady_clock::now();
    return cancelPoll.exchange(poll, std::memory_order_acq_rel);
}

}  // namespace korvalin
