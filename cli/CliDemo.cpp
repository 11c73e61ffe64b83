#include <cstdlib>
#include <ostream>
#include <string>

#include "CliCommands.h"
#include "CliUsage.h"
#include "commands/SplitsCommands.h"
#include "shell/Failures.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

// The split step: estimates the splits of the imported history, as the submenu's
// "Estimate splits events " does; the estimation sets the coefficients the analysis uses.
int DemoSplitsStep(CliContext& ctx) {
    const auto r = commands::EstimateSplits(ctx.session, {ctx.session.HistoryDbPath});
    if (!r.done()) return ShowOutcome(ctx, r);
    ctx.out << "Split estimation: " << r.figures.events << " split events, " << r.figures.pseudoSplits
            << " pseudo splits logged.\n";
    return kExitDone;
}

}  // namespace

// The whole run on the demonstration sample, in a working folder outside the source tree:
// the import, the split estimation and the analysis, each step as its command does it.
int RunDemoCommand(CliContext& ctx) {
    if (!CheckArguments(ctx.err, "korvalin-cli demo", ctx.args, 0, 1, "FOLDER")) return RefuseCall(ctx.err, "demo");
    std::string folder;
    if (!ctx.args.empty())
        folder = ctx.args[0];
    else if (const char* home = std::getenv("HOME"))
        folder = std::string(home) + "/korvalin-demo";
    else
        folder = "korvalin-demo";

    // The import of the demonstration sample into `folder`; it prints where History.mdb is
    // and leaves session.HistoryDbPath set to it.
    std::string historyDbPath;
    if (const int status = DemoImportStep(ctx, folder, historyDbPath); status != kExitDone) return status;

    // The split estimation, right after the import.
    if (const int status = DemoSplitsStep(ctx); status != kExitDone) return status;

    // The analysis command on the imported history, with the parameters the
    // dialog opens with (future profit demonstration).
    CliContext analyze{ctx.session, ctx.ui, {historyDbPath}, ctx.out, ctx.err};
    return RunAnalyzeCommand(analyze);
}

}  // namespace korvalin::cli
