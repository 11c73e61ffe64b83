// korvalin-cli verify: the portfolio picking strategy verification of a History.mdb over
// moving windows, with the update step the input box would be answered with.
#include <ostream>
#include <string>

#include "CliCommands.h"
#include "CliUsage.h"
#include "commands/SelectionCommands.h"
#include "commands/VerificationCommands.h"
#include "shell/Failures.h"
#include "shell/Format.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

// The order is that of run.compounded, whose index picks the name. The table must hold a name for
// each figure the verification returns.
constexpr const char* kGroupNames[] = {"Category1", "Portfolio1", "Portfolio2", "Portfolio3"};

}  // namespace

int RunVerifyCommand(CliContext& ctx) {
    auto& args = ctx.args;
    Session& s = ctx.session;
    constexpr const char* kWho = "korvalin-cli verify";
    std::string step;
    int haveStep = 0;
    // The option is taken first, and || keeps that order, so the step and its value are gone when
    // exactly one argument is demanded. A negative haveStep is a wrong use, 0 means not given.
    if ((haveStep = TakeOption(ctx.err, kWho, args, "--step", step)) < 0 ||
        !CheckArguments(ctx.err, kWho, args, 1, 1, "PATH"))
        return RefuseCall(ctx.err, "verify");
    const std::string path = HistoryDbOf(args[0]);
    // Unlike the splits commands, this changes the session's selection, because the verification
    // is given only the session and no path.
    if (!commands::SelectHistoryDatabase(s, path).done()) {
        ctx.err << kWho << ": no History.mdb at " << (s.HistoryDbPath.empty() ? path : s.HistoryDbPath) << '\n';
        return kExitRefused;
    }
    // The step answers the input box; without it the box's default is taken.
    if (haveStep > 0) ctx.ui.QueueInput(step);

    VerificationOptions options;
    options.lineWritten = [&ctx](const std::string& line) {
        ctx.out << line << '\n';
        // Flushed line by line, so progress shows during a long run even when the output goes to a
        // pipe.
        ctx.out.flush();
    };
    const commands::VerificationRun run = commands::VerifyPortfolioPicking(s, options);
    // These two outcomes leave at once, without the closing message. A refusal goes on to it and
    // keeps its own status.
    if (run.ended() || run.cancelled()) return ShowOutcome(ctx, run);
    int status = kExitDone;
    if (run.refused()) {
        status = ShowOutcome(ctx, run);
        if (!run.message.empty()) s.ui.MessageBox(run.message, kAppTitle);
    } else {
        ctx.out << "Verification file: " << run.filePath << '\n'
                << "Compounded profit in % over " << SignPlaceText(run.holdingDays) << " holding days ("
                << run.periodTitle << "):\n";
        for (size_t k = 0; k < run.compounded.size(); ++k)
            ctx.out << "  " << kGroupNames[k] << ": " << FormatFixed(run.compounded[k], 2, s.Regional) << '\n';
    }
    s.ui.MessageBox(kVerificationDoneText, kAppTitle);
    return status;
}

}  // namespace korvalin::cli
