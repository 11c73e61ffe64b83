#include "commands/VerificationCommands.h"

#include "shell/MainMenu.h"

namespace korvalin::commands {

VerificationRun VerifyPortfolioPicking(Session& s, const VerificationOptions& options) {
    VerificationReport report = korvalin::VerifyPortfolioPicking(s, options);
    VerificationRun run;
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
        case End::Fatal:
            run.End(std::move(*report.fatal));
            break;
    }
    return run;
}

}  // namespace korvalin::commands
