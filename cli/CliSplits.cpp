// korvalin-cli splits: the commands of the stock splits submenu, and the editing of
// SplitsEvents from a script (for example from a reliable list of splits).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CliCommands.h"
#include "import/HistorySchema.h"
#include "shell/Failures.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitEstimation.h"
#include "splits/SplitsEventsEdit.h"

namespace korvalin::cli {

namespace {

constexpr const char* kSplitsUsage =
    "Usage: korvalin-cli splits estimate|update|remove|list PATH\n"
    "       korvalin-cli splits set PATH SYMBOL DATE FACTOR\n"
    "       korvalin-cli splits delete PATH SYMBOL DATE\n"
    "PATH is a History.mdb or the data folder that holds it. DATE and FACTOR are read under the\n"
    "regional settings (--locale), DATE as the trade date column's type stores it.\n";

int Usage() {
    std::fputs(kSplitsUsage, stderr);
    return kExitRefused;
}

}  // namespace

int RunSplitsCommand(CliContext& ctx) {
    auto& args = ctx.args;
    constexpr const char* kWho = "korvalin-cli splits";
    if (!CheckArguments(kWho, args, 1, SIZE_MAX, "estimate|update|remove|list|set|delete")) return Usage();
    // Each action with the arguments after it.
    const std::vector<std::pair<std::string, std::vector<const char*>>> actions = {
        {"estimate", {"PATH"}}, {"update", {"PATH"}}, {"remove", {"PATH"}},
        {"list", {"PATH"}},     {"set", {"PATH", "SYMBOL", "DATE", "FACTOR"}}, {"delete", {"PATH", "SYMBOL", "DATE"}}};
    const std::string action = args[0];
    const auto known = std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.first == action; });
    if (known == actions.end()) {
        std::fprintf(stderr, "%s: unknown action '%s'\n", kWho, action.c_str());
        return Usage();
    }
    const auto& names = known->second;
    if (args.size() < names.size() + 1) {
        std::string missing;
        for (size_t i = args.size() - 1; i < names.size(); ++i) missing += std::string(missing.empty() ? "" : " ") + names[i];
        std::fprintf(stderr, "%s %s: %s missing\n", kWho, action.c_str(), missing.c_str());
        return Usage();
    }
    if (args.size() > names.size() + 1) {
        std::fprintf(stderr, "%s %s: unexpected argument '%s'\n", kWho, action.c_str(), args[names.size() + 1].c_str());
        return Usage();
    }
    if (args[1].empty()) {
        std::fprintf(stderr, "%s %s: PATH is empty\n", kWho, action.c_str());
        return Usage();
    }
    Session& s = ctx.session;
    s.HistoryDbPath = HistoryDbOf(args[1]);
    s.HistoryDbFile = std::filesystem::path(s.HistoryDbPath).filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(s.HistoryDbPath, ec)) {
        std::fprintf(stderr, "korvalin-cli splits: no History.mdb at %s\n", s.HistoryDbPath.c_str());
        return kExitRefused;
    }

    if (action == "estimate" && args.size() == 2) {
        const auto r = splits::EstimateSplits(s, s.HistoryDbPath);
        std::printf("Split estimation: %ld split events, %ld pseudo splits logged, %ld rows.\n", r.events,
                    r.pseudoSplits, r.rows);
        s.ui.Beep();
        return kExitDone;
    }
    if (action == "update" && args.size() == 2) {
        const long rows = splits::UpdateSplitsCoefficients(s, s.HistoryDbPath);
        std::printf("Split coefficients updated from SplitsEvents, %ld rows.\n", rows);
        s.ui.Beep();
        return kExitDone;
    }
    if (action == "remove" && args.size() == 2) {
        splits::RemoveSplitsCoefficients(s, s.HistoryDbPath);
        std::printf("Split coefficients removed: every coefficient is 1.\n");
        s.ui.Beep();
        return kExitDone;
    }
    if (action == "list" && args.size() == 2) {
        splits::BuildSplitsList(s, s.HistoryDbPath);
        std::fwrite(s.SplitsListText.data(), 1, s.SplitsListText.size(), stdout);
        std::fflush(stdout);
        return kExitDone;
    }
    if (action == "set" && args.size() == 5) {
        const auto r = splits::SetSplitsEvent(s.HistoryDbPath, args[2], args[3], args[4], s.Regional);
        if (r.refused) {
            ShowWarning(s, r.message);
            return kExitRefused;
        }
        std::printf("SplitsEvents: %s %s factor %s (%ld row%s).\n", args[2].c_str(), args[3].c_str(), args[4].c_str(),
                    r.rows, r.rows == 1 ? "" : "s");
        return kExitDone;
    }
    if (action == "delete" && args.size() == 4) {
        const auto r = splits::DeleteSplitsEvent(s.HistoryDbPath, args[2], args[3], s.Regional);
        if (r.refused || r.rows == 0) {
            ShowWarning(s, r.refused ? r.message : "No split event of " + args[2] + " on " + args[3] + " in SplitsEvents.");
            return kExitRefused;
        }
        std::printf("SplitsEvents: %ld row%s deleted.\n", r.rows, r.rows == 1 ? "" : "s");
        return kExitDone;
    }
    return Usage();
}

}  // namespace korvalin::cli
