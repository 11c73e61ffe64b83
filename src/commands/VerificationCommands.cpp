/*
 * Runs the portfolio verification under the data folder's lock and turns its report into the
 * outcome the front ends show. The report is filled inside a cancellable step; its results are
 * taken over first and its end is translated afterwards, so a refused or stopped run still carries
 * the lines and the file path it got to.
 */
#include "commands/VerificationCommands.h"

#include "commands/Cancelling.h"
#include "commands/FolderLocking.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::commands {

VerificationRun VerifyPortfolioPicking(Session& s, const VerificationOptions& options) {
    VerificationRun run;
    // Without a data source there is no folder to lock: the verification refuses by itself.
    std::optional<FolderLock> lock;
    if (!s.HistoryDbFile.empty() && !LockDataFolder(s.DataDir, kVerificationCommandName, lock, run)) return run;
    VerificationReport report;
    // When this returns false the report is not used, and the outcome stays as RunCancellable left
    // it.
    if (!RunCancellable(s, run, kNothingChangedText, [&] { report = korvalin::VerifyPortfolioPicking(s, options); }))
        return run;
    run.step = report.step;
    run.filePath = std::move(report.filePath);
    run.periodTitle = std::move(report.periodTitle);
    run.lines = std::move(report.lines);
    run.compounded = report.compounded;
    run.holdingDays = report.holdingDays;
    using End = VerificationReport::End;
    switch (report.end) {
        case End::Completed:
            break;
        case End::NoHistory:
            run.Refuse(kW3Text);
            break;
        case End::TooFewDays:
            run.Refuse();
            run.message = kVerificationTooFewDaysText;
            break;
        case End::WrongChoice:
            run.Refuse();
            run.message = kWrongChoiceText;
            break;
        case End::Cancelled:
            run.Refuse();
            break;
        case End::Stopped:
            // Reads the lines and the path from run, because those of the report have been moved
            // away above.
            run.Cancel(VerificationCancelledText(run.lines.size(), report.iterationCount, run.filePath));
            break;
        case End::Fatal:
            // Relies on the report holding a fatal error whenever its end is Fatal.
            run.End(std::move(*report.fatal));
            break;
    }
    return run;
}

}  // namespace korvalin::commands
