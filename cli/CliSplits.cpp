// korvalin-cli splits: the commands of the stock splits submenu, and the editing of
// SplitsEvents from a script (for example from a reliable list of splits).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CliCommands.h"
#include "CliUsage.h"
#include "commands/SplitsCommands.h"
#include "shell/Failures.h"
#include "shell/Session.h"

namespace korvalin::cli {

namespace {

int Usage(CliContext& ctx) {
    return RefuseCall(ctx.err, "splits");
}

}  // namespace

// The call is checked in full before the file system is touched: flags, action name, flag against
// action, argument count, then PATH. Only then does one branch per action run its command on the
// named database. A malformed call ends in Usage, which adds the synopsis; a well-formed call that
// fails returns the status of its outcome without it.
int RunSplitsCommand(CliContext& ctx) {
    auto& args = ctx.args;
    constexpr const char* kWho = "korvalin-cli splits";
    // TakeFlag gives a negative value for a wrong use, 0 when the flag is absent and a positive
    // value when it is given. Both flags are taken before the checks below, which find the
    // arguments by position.
    const int skipBad = TakeFlag(ctx.err, kWho, args, "--skip-bad");
    if (skipBad < 0) return Usage(ctx);
    const int force = TakeFlag(ctx.err, kWho, args, "--force");
    if (force < 0) return Usage(ctx);
    // The upper bound stays open because the count depends on the action; it is checked against
    // the action's own names further down.
    if (!CheckArguments(ctx.err, kWho, args, 1, SIZE_MAX, "estimate|update|remove|list|set|delete|import|export"))
        return Usage(ctx);
    // Each action with the arguments after it.
    const std::vector<std::pair<std::string, std::vector<const char*>>> actions = {
        {"estimate", {"PATH"}},
        {"update", {"PATH"}},
        {"remove", {"PATH"}},
        {"list", {"PATH"}},
        {"set", {"PATH", "SYMBOL", "DATE", "FACTOR"}},
        {"delete", {"PATH", "SYMBOL", "DATE"}},
        {"import", {"PATH", "LIST.csv"}},
        {"export", {"PATH", "LIST.csv"}}};
    const std::string action = args[0];
    const auto known = std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.first == action; });
    if (known == actions.end()) {
        ctx.err << kWho << ": unknown action '" << action << "'\n";
        return Usage(ctx);
    }
    // A flag that the action doesn't use is refused rather than ignored, so a script learns that
    // it had no effect.
    if (force > 0 && action != "set") {
        ctx.err << kWho << ": --force goes with splits set\n";
        return Usage(ctx);
    }
    const auto& names = known->second;
    if (skipBad > 0 && action != "import") {
        ctx.err << kWho << ' ' << action << ": unknown option '--skip-bad'\n";
        return Usage(ctx);
    }
    // The list of export is optional: without it the list goes to standard output.
    const size_t required = action == "export" ? 1 : names.size();
    // args also holds the action word, hence the + 1. For "set PATH ACME" there are 3 arguments
    // and 5 are needed, so the loop starts at index 2 and reports "DATE FACTOR missing".
    if (args.size() < required + 1) {
        std::string missing;
        for (size_t i = args.size() - 1; i < required; ++i)
            missing += std::string(missing.empty() ? "" : " ") + names[i];
        ctx.err << kWho << ' ' << action << ": " << missing << " missing\n";
        return Usage(ctx);
    }
    // The limit is the full name list, not the required count, so export passes with one or two
    // arguments. The first surplus argument is the one named.
    if (args.size() > names.size() + 1) {
        ctx.err << kWho << ' ' << action << ": unexpected argument '" << args[names.size() + 1] << "'\n";
        return Usage(ctx);
    }
    if (args[1].empty()) {
        ctx.err << kWho << ' ' << action << ": PATH is empty\n";
        return Usage(ctx);
    }
    // The commands work on the database named (a folder names its History.mdb); the
    // session's selection is not changed.
    const std::string path = HistoryDbOf(args[1]);
    // With an error_code the check doesn't throw: a path that can't be examined gives false and is
    // refused like a missing file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        ctx.err << "korvalin-cli splits: no History.mdb at " << path << '\n';
        return kExitRefused;
    }
    Session& s = ctx.session;
    const commands::SplitsRequest request{path};

    if (action == "estimate") {
        const auto r = commands::EstimateSplits(s, request);
        if (!r.done()) return ShowOutcome(ctx, r);
        ctx.out << "Split estimation: " << r.figures.events << " split events, " << r.figures.pseudoSplits
                << " pseudo splits logged, " << r.figures.rows << " rows.\n";
        return kExitDone;
    }
    if (action == "update") {
        const auto r = commands::UpdateSplits(s, request);
        if (!r.done()) return ShowOutcome(ctx, r);
        ctx.out << "Split coefficients updated from SplitsEvents, " << r.rows << " rows.\n";
        return kExitDone;
    }
    if (action == "remove") {
        if (const auto r = commands::RemoveSplits(s, request); !r.done()) return ShowOutcome(ctx, r);
        ctx.out << "Split coefficients removed: every coefficient is 1.\n";
        return kExitDone;
    }
    if (action == "list") {
        const auto r = commands::ListSplits(s, request);
        ctx.out << r.text;
        ctx.out.flush();
        return kExitDone;
    }
    if (action == "set") {
        const auto r = commands::SetSplitsEvent(s, {path, args[2], args[3], args[4], force > 0});
        if (!r.done()) {
            // The status is kept before the hint is added, so the advice about --force changes
            // only the text, not the exit status.
            const int status = ShowOutcome(ctx, r);
            if (r.unknownStock)
                ctx.err << kWho << " set: --force stores it all the same (for a stock of a later import)\n";
            return status;
        }
        ctx.out << "SplitsEvents: " << args[2] << ' ' << args[3] << " factor " << args[4] << " (" << r.rows << " row"
                << (r.rows == 1 ? "" : "s") << ").\n";
        // Stored for a later import, but today the update would pass it over unsaid.
        if (!r.tradingDay) {
            // The row stays stored, yet the status is that of a refusal, so a script that reads
            // only the status still notices.
            ctx.err << commands::NoTradingDayText(args[2], args[3]) << '\n';
            return kExitRefused;
        }
        return kExitDone;
    }
    if (action == "import") {
        if (args[2].empty()) {
            ctx.err << kWho << " import: LIST.csv is empty\n";
            return Usage(ctx);
        }
        const auto r = commands::ImportSplitsEventsList(s, {path, args[2], skipBad > 0});
        if (r.ended()) return ShowOutcome(ctx, r);
        // An empty list of refused lines means the import as a whole was refused, so there is no
        // count to report. With refused lines the code goes on and prints the count and the
        // warning.
        if (r.refused() && r.figures.refused.empty()) return ShowOutcome(ctx, r);  // the folder in use
        ctx.out << "SplitsEvents: " << r.figures.written << " event" << (r.figures.written == 1 ? "" : "s")
                << " imported from " << EscapeControlCharacters(args[2]) << ".\n";
        // Flushed before the warning goes to the other stream, so the count comes first when both
        // reach one terminal.
        ctx.out.flush();
        if (r.refused()) ctx.err << EscapeControlCharacters(r.warning) << '\n';
        return r.done() ? kExitDone : kExitRefused;
    }
    if (action == "export") {
        // An empty list name stands for standard output, so an explicit "" acts like a left-out
        // argument here, while import refuses it.
        const std::string list = args.size() > 2 ? args[2] : std::string();
        const auto r = commands::ExportSplitsEventsList(s, {path, list});
        if (!r.done()) return ShowOutcome(ctx, r);
        if (list.empty()) {
            // A data file's control characters must not reach the terminal; a named file keeps them.
            ctx.out << EscapeControlCharacters(r.text);
        } else {
            ctx.out << "SplitsEvents: " << r.events << " event" << (r.events == 1 ? "" : "s") << " exported to "
                    << EscapeControlCharacters(list) << ".\n";
        }
        ctx.out.flush();
        return kExitDone;
    }
    // Only delete is left at this point. An action added to the table needs its own branch above,
    // or it would run as a delete. The factor field stays empty because an event is found by
    // symbol and date.
    const auto r = commands::DeleteSplitsEvent(s, {path, args[2], args[3], {}});
    if (!r.done()) return ShowOutcome(ctx, r);
    ctx.out << "SplitsEvents: " << r.rows << " row" << (r.rows == 1 ? "" : "s") << " deleted.\n";
    return kExitDone;
}

}  // namespace korvalin::cli
