// korvalin-cli view: the results report of a History.mdb opened in the internet browser, as
// "View results" opens it; korvalin-cli help --open: the help page, opened the same way.
#include <algorithm>
#include <ostream>
#include <string>

#include "CliCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewingCommands.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

constexpr const char* kViewUsage =
    "Usage: korvalin-cli view PATH [--browser PROGRAM]\n"
    "PATH is a History.mdb or the data folder that holds it; its RESULTS/Korvalin.htm opens in\n"
    "the browser (xdg-open, else the one remembered in Torvane.ini). PROGRAM answers the manual\n"
    "search for a browser when neither is found, and is remembered.\n";
constexpr const char* kHelpUsage = "Usage: korvalin-cli help [--open [--browser PROGRAM]]\n";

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
    if (!TakeBrowserOption(ctx, kWho) || !CheckArguments(ctx.err, kWho, ctx.args, 1, 1, "PATH")) {
        ctx.err << kViewUsage;
        return kExitRefused;
    }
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
    const auto open = std::find(args.begin(), std::find(args.begin(), args.end(), "--"), "--open");
    const bool opening = open != args.end() && *open == "--open";
    if (opening) args.erase(open);
    if (!opening || !TakeBrowserOption(ctx, kWho) || !CheckArguments(ctx.err, kWho, args, 0, 0, "")) {
        ctx.err << kHelpUsage;
        return kExitRefused;
    }
    const commands::Outcome outcome = commands::OpenHelp(ctx.session);
    if (!outcome.done()) return ShowOutcome(ctx, outcome);
    ctx.out << "Help: opened with " << ctx.session.BrowserPath << '\n';
    return kExitDone;
}

}  // namespace korvalin::cli
