#include "commands/VerificationCommands.h"
#include "gui/Form12.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::gui {

// Runs the verification as a long operation (the input box included), shows the chart of
// the compounded profits and closes with its message in every case but a fatal end.
void VerifyPortfolioPickingAction(MenuContext& ctx) {
    Session& s = ctx.session;
    VerificationOptions options;
    options.keptCaption = ctx.menu.windowTitle().toStdString();
    commands::VerificationRun run;
    if (!ctx.menu.RunLongOperation([&] { run = commands::VerifyPortfolioPicking(s, options); }, &run,
                                   kVerificationStatusName))
        return;
    if (run.ended()) return;  // the program ends
    Form12* chart = nullptr;
    // A refusal with a message of its own (a wrong entry) shows it on the status line too.
    if (ctx.menu.Conclude(run, kVerificationStatusName, true)) {
        ctx.menu.ShowStatus(VerificationStatusText(run.step, run.filePath, s.Regional));
        const GroupProfits& c = run.compounded;
        chart = ShowVerificationChart(ctx.menu, run.periodTitle, c[0], c[1], c[2], c[3]);
    } else if (run.cancelled()) {
        return;  // the box said how far it came
    } else if (!run.message.empty()) {
        ctx.menu.ShowStatus(RefusedStatusText(kVerificationStatusName, run.message));
        s.ui.MessageBox(run.message, kAppTitle);
    }
    s.ui.MessageBox(kVerificationDoneText, kAppTitle);
    // The closing box hands the focus back to the main menu; the chart is what the user
    // asked for, so it comes to the front again.
    if (chart) {
        chart->raise();
        chart->activateWindow();
    }
}

}  // namespace korvalin::gui
