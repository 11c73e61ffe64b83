#include "shell/Cancellation.h"

#include <atomic>

#include "db/Database.h"

namespace korvalin {

namespace {
// A lock-free atomic is safe to store from a signal handler; a mutex or anything that
// allocates would not be.
std::atomic<bool> cancelRequest{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Long single statements ask the same request, so that a cancel stops them too: set up once,
// before any connection is opened, since every operation's progress steps need this module.
[[maybe_unused]] const bool statementsAskForCancel = [] {
    db::SetInterruptCheck(&CancelRequested);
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

}  // namespace korvalin
