#pragma once
// How a command ended, for the front end to show: done (with the command's figures),
// refused (with the warning to show, or none when the front end words the refusal itself),
// cancelled at the user's request (with what was kept), or a fatal end (the report to show
// before the program ends with exit status 2).
//
// A command never shows its refusal or its fatal end: the front end does, so that the
// windows show the same box a console prints, and the program ends where the event loop
// or main() can end it.
#include <optional>
#include <string>
#include <utility>

#include "shell/Failures.h"

namespace korvalin::commands {

enum class Status { Done, Refused, Cancelled, Fatal };

struct Outcome {
    Status status = Status::Done;
    // Refused: the text of the warning box ("Warning message."); empty when the refusal has
    // no box of its own (an entry or a path the front end gathered, which it words itself).
    std::string warning;
    // Cancelled: what the files hold now ("The previous History.mdb is kept as it was.").
    std::string kept;
    std::optional<FatalEnd> fatal;  // set exactly when the status is Fatal

    bool done() const { return status == Status::Done; }
    bool refused() const { return status == Status::Refused; }
    bool cancelled() const { return status == Status::Cancelled; }
    bool ended() const { return status == Status::Fatal; }

    // Turns this outcome into a refusal or a fatal end (the figures stay as they are).
    void Refuse(std::string warningText = {}) {
        status = Status::Refused;
        warning = std::move(warningText);
    }
    void Cancel(std::string keptText) {
        status = Status::Cancelled;
        kept = std::move(keptText);
    }
    void End(FatalEnd end) {
        status = Status::Fatal;
        fatal = std::move(end);
    }
    // Takes over the status of another outcome (a step of this command that did not end done).
    void Take(const Outcome& other) {
        status = other.status;
        warning = other.warning;
        kept = other.kept;
        fatal = other.fatal;
    }
};

inline Outcome Refused(std::string warningText = {}) {
    Outcome o;
    o.Refuse(std::move(warningText));
    return o;
}

}  // namespace korvalin::commands
