#pragma once
// A cancel requested during a command's long work (the windows' "Cancel" button, Ctrl-C on
// the command line) stops it at its next progress step; the command then says what the files
// hold, since each work puts them back as they were before it throws.
#include <functional>

#include "commands/Outcome.h"

namespace korvalin {
struct Session;
}

namespace korvalin::commands {

inline constexpr const char* kImportCancelledText =
    "The import was cancelled: the previous History.mdb is kept as it was.";
inline constexpr const char* kSplitsCancelledText = "The command was cancelled: History.mdb is kept as it was.";
inline constexpr const char* kAnalysisCancelledText =
    "The analysis was cancelled: the previous results are kept as they were.";
inline constexpr const char* kNothingChangedText = "The command was cancelled: nothing was changed.";

// Runs the work; a cancel at one of its progress steps clears the bar and makes the outcome
// cancelled with `kept`. True when the work ran to its end.
bool RunCancellable(Session& s, Outcome& outcome, const char* kept, const std::function<void()>& work);

// "The verification was cancelled after N of M iterations: FILE and the iteration folders
// keep the iterations finished."
std::string VerificationCancelledText(size_t finished, int iterations, const std::string& filePath);

}  // namespace korvalin::commands
