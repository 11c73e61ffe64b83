#pragma once
// The two tiers of failure handling at the top of an operation.
//
// Guarded operations (building the history tables, the analysis run) end the program on
// any failure with the fatal error report. Every other command is unguarded: its failure
// is shown with number and description, and the program keeps running.
#include <functional>
#include <string>

namespace korvalin {

class Error;
struct Session;

// "Korvalin error handler:" LF CR "Position: " pos "  Error: " number "   " description.
std::string FatalErrorText(long position, long number, const std::string& description);

// Shows the fatal error report with the session's ErrorPosition, closes the log without
// its end line and ends the program with exit status 2.
[[noreturn]] void ReportFatalError(Session& s, long number, const std::string& description);
[[noreturn]] void ReportFatalError(Session& s, const Error& e);

// Runs a guarded operation: any failure goes to ReportFatalError.
void RunGuarded(Session& s, const std::function<void()>& operation);

// The text shown for an unguarded failure.
std::string RunTimeErrorText(long number, const std::string& description);

// Runs an unguarded command: a failure is shown as a run-time error and false is returned.
bool RunUnguarded(Session& s, const std::function<void()>& command);

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitFatal = 2;

}  // namespace korvalin
