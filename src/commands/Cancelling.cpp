/*
 * Turns the Cancelled exception thrown from long work into an ordinary outcome, so that a command
 * can branch on a bool, and words the text of a cancelled verification.
 */
#include "commands/Cancelling.h"

#include <string>

#include "shell/Cancellation.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin::commands {

namespace {
constexpr const char* kVerificationCancelledStart = "The verification was cancelled after ";
constexpr const char* kVerificationCancelledOf = " of ";
constexpr const char* kVerificationCancelledIterations = " iterations: ";
constexpr const char* kVerificationCancelledEnd = " and the iteration folders keep the iterations finished.";
}  // namespace

bool RunCancellable(Session& s, Outcome& outcome, const char* kept, const std::function<void()>& work) {
    try {
        work();
        // True says only that nothing was cancelled: the work may have set the outcome itself, as
        // RunAnalysis does with End.
        return true;
    } catch (const Cancelled&) {
        // Exceptions other than Cancelled pass through to the caller.
        ProgressEnd(s);
        outcome.Cancel(kept);
        return false;
    }
}

std::string VerificationCancelledText(size_t finished, int iterations, const std::string& filePath) {
    return kVerificationCancelledStart + std::to_string(finished) + kVerificationCancelledOf +
           std::to_string(iterations) + kVerificationCancelledIterations + filePath + kVerificationCancelledEnd;
}

}  // namespace korvalin::commands
