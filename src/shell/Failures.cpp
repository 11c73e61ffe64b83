#include "shell/Failures.h"

#include <new>

#include "shell/Cancellation.h"
#include "shell/Errors.h"
#include "shell/Session.h"

namespace korvalin {

namespace {
std::string SignedText(long value) {
    return (value >= 0 ? " " : "") + std::to_string(value);
}

// Runs f; on a failure gives its number and description and returns false.
bool RunCatching(const std::function<void()>& f, long& number, std::string& description) {
    try {
        f();
        return true;
    } catch (const Cancelled&) {
        // A cancel is no failure: the command that was cancelled concludes it.
        throw;
    } catch (const Error& e) {
        number = e.number();
        description = e.description();
    } catch (const std::bad_alloc&) {
        number = err::OutOfMemory;
        description = StandardErrorDescription(err::OutOfMemory);
    } catch (const std::exception& e) {
        number = err::InternalError;
        description = e.what();
    }
    return false;
}
}  // namespace

std::string FatalErrorText(long position, long number, const std::string& description) {
    return std::string("Korvalin error handler:") + "\n\r" + "Position: " + SignedText(position) +
           "  Error: " + SignedText(number) + "   " + description;
}

FatalEnd ReportFatalError(Session& s, long number, const std::string& description) {
    // The program ends after the box: nothing more may reach the log, its end line least.
    s.LogFile.CloseAbruptly();
    return FatalEnd{s.ErrorPosition, number, description, FatalErrorText(s.ErrorPosition, number, description)};
}

FatalEnd ReportFatalError(Session& s, const Error& e) {
    return ReportFatalError(s, e.number(), e.description());
}

std::optional<FatalEnd> RunGuarded(Session& s, const std::function<void()>& operation) {
    // The failure is reported after the stack has unwound, so every open database has
    // committed what the operation wrote before the failure.
    long number = 0;
    std::string description;
    if (RunCatching(operation, number, description)) return std::nullopt;
    return ReportFatalError(s, number, description);
}

void ShowFatalEnd(UserInterface& ui, const FatalEnd& end) {
    if (end.errorReport)
        ui.ErrorBox(end.text, kAppTitle);
    else
        ui.MessageBox(end.text, kAppTitle);
}

std::string RunTimeErrorText(long number, const std::string& description) {
    return "Run-time error '" + std::to_string(number) + "':\n\n" + description;
}

bool RunUnguarded(Session& s, const std::function<void()>& command) {
    long number = 0;
    std::string description;
    if (RunCatching(command, number, description)) return true;
    s.ui.SetBusy(false);
    s.ui.ErrorBox(RunTimeErrorText(number, description), kAppTitle);
    return false;
}

}  // namespace korvalin
