#pragma once
// The two tiers of failure handling at the top of an operation.
//
// Guarded operations (building the history tables, the analysis run) turn any failure into
// a fatal end: the report to show, after which the front end ends the program with exit
// status 2. Every other command is unguarded: its failure is shown with number and
// description, and the program keeps running. Nothing here ends the process.
#include <functional>
#include <optional>
#include <string>

namespace korvalin {

class Error;
class UserInterface;
struct Session;

// How a guarded operation ended the session. The log is closed already, without its end
// line; the front end shows `text` and ends the program with kExitFatal.
struct FatalEnd {
    long position = 0;  // the ErrorPosition of the failure
    long number = 0;
    std::string description;
    std::string text;  // what the box shows
    // The error handler's report (a failure report box); false for an end the operation
    // announces with a message of its own (a plain message box).
    bool errorReport = true;
};

// "Korvalin error handler:" LF CR "Position: " pos "  Error: " number "   " description.
std::string FatalErrorText(long position, long number, const std::string& description);

// The fatal error report of a failure at the session's ErrorPosition: closes the log
// without its end line and returns what the front end shows before it ends the program.
FatalEnd ReportFatalError(Session& s, long number, const std::string& description);
FatalEnd ReportFatalError(Session& s, const Error& e);

// Runs a guarded operation: a failure gives its fatal end; nothing when it succeeded.
[[nodiscard]] std::optional<FatalEnd> RunGuarded(Session& s, const std::function<void()>& operation);

// Shows the box of a fatal end (a failure report, or the operation's own message).
void ShowFatalEnd(UserInterface& ui, const FatalEnd& end);

// The text shown for an unguarded failure.
std::string RunTimeErrorText(long number, const std::string& description);

// Runs an unguarded command: a failure is shown as a run-time error and false is returned.
bool RunUnguarded(Session& s, const std::function<void()>& command);

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitFatal = 2;
// A command cancelled at the user's request (Ctrl-C, SIGTERM), as shells report an interrupt.
inline constexpr int kExitCancelled = 130;

}  // namespace korvalin
