// korvalin-cli view: the results report of a History.mdb opened in the internet browser, as
// "View results" opens it; korvalin-cli help --open: the help page, opened the same way.
#include <ostream>
#include <string>

#include "CliCommands.h"
#include "CliUsage.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewingCommands.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

// Takes the --browser option; its program is the answer of the file dialog of the manual
// search. False when refused.
bool TakeBrowserOption(CliContext& ctx, const char* who) {
    std::string browser;
    const int given = TakeOption(ctx.err, who, ctx.args, "--browser", browser);
    if (given > 0) ctx.ui.QueueFile(browser);
    return given >= 0;
}

}  // namespace

int RunViewCommand(CliContext& ctx) {
    constexpr const char* kWho = "korvalin-cli view";
    if (!TakeBrowserOption(ctx, kWho) || !CheckArguments(ctx.err, kWho, ctx.args, 1, 1, "PATH"))
        return RefuseCall(ctx.err, "view");
    Session& s = ctx.session;
    const std::string path = HistoryDbOf(ctx.args[0]);
    if (!commands::SelectHistoryDatabase(s, path).done()) {
        ctx.err << kWho << ": no History.mdb at " << (s.HistoryDbPath.empty() ? path : s.HistoryDbPath) << '\n';
        return kExitRefused;
    }
    const commands::Outcome outcome = commands::ViewResults(s);
    if (!outcome.done()) return ShowOutcome(ctx, outcome);
    ctx.out << "Report: " << s.ReportPath << " opened with " << s.BrowserPath << '\n';
    return kExitDone;
}

int RunHelpCommand(CliContext& ctx) {
    constexpr const char* kWho = "korvalin-cli help";
    auto& args = ctx.args;
    const int opening = TakeFlag(ctx.err, kWho, args, "--open");
    if (opening < 0 || !TakeBrowserOption(ctx, kWho) || !CheckArguments(ctx.err, kWho, args, 0, 0, ""))
        return RefuseCall(ctx.err, "help");
    // Plain "help" and "help COMMAND" print a usage before a session starts; what is left
    // here without --open is a --browser alone.
    if (opening == 0) {
        ctx.err << kWho << ": --browser goes with --open\n";
        return RefuseCall(ctx.err, "help");
    }
    const commands::Outcome outcome = commands::OpenHelp(ctx.session);
    if (!outcome.done()) return ShowOutcome(ctx, outcome);
    ctx.out << "Help: opened with " << ctx.session.BrowserPath << '\n';
    return kExitDone;
}

}  // namespace korvalin::cli
