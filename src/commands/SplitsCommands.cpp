#include "commands/SplitsCommands.h"

#include "commands/FolderLocking.h"
#include "shell/Session.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitsEventsTable.h"

namespace korvalin::commands {

std::string NoSplitEventText(const std::string& symbol, const std::string& date) {
    return "No split event of " + symbol + " on " + date + " in SplitsEvents.";
}

std::string NoTradingDayText(const std::string& symbol, const std::string& date) {
    return "Warning: " + symbol + " has no trading day on " + date +
           " in History; the update of the split coefficients ignores this event.";
}

SplitsEstimate EstimateSplits(Session& s, const SplitsRequest& request) {
    SplitsEstimate outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kEstimateSplitsCommandName, lock, outcome)) return outcome;
    outcome.figures = splits::EstimateSplits(s, request.historyDbPath);
    s.ui.Beep();
    return outcome;
}

SplitsUpdate UpdateSplits(Session& s, const SplitsRequest& request) {
    SplitsUpdate outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kUpdateSplitsCommandName, lock, outcome)) return outcome;
    outcome.rows = splits::UpdateSplitsCoefficients(s, request.historyDbPath);
    s.ui.Beep();
    return outcome;
}

Outcome RemoveSplits(Session& s, const SplitsRequest& request) {
    Outcome outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kRemoveSplitsCommandName, lock, outcome)) return outcome;
    splits::RemoveSplitsCoefficients(s, request.historyDbPath);
    s.ui.Beep();
    return outcome;
}

SplitsList ListSplits(Session& s, const SplitsRequest& request) {
    SplitsList outcome;
    splits::BuildSplitsList(s, request.historyDbPath);
    outcome.text = s.SplitsListText;
    return outcome;
}

SplitsEventEdit SetSplitsEvent(Session& s, const SplitsEventRequest& request) {
    SplitsEventEdit outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kEditSplitsCommandName, lock, outcome)) return outcome;
    const auto r =
        splits::SetSplitsEvent(request.historyDbPath, request.symbol, request.date, request.factor, s.Regional);
    if (r.refused) outcome.Refuse(r.message);
    outcome.rows = r.rows;
    outcome.tradingDay = r.tradingDay;
    return outcome;
}

SplitsEventEdit DeleteSplitsEvent(Session& s, const SplitsEventRequest& request) {
    SplitsEventEdit outcome;
    std::optional<FolderLock> lock;
    if (!LockDataFolder(FolderOf(request.historyDbPath), kEditSplitsCommandName, lock, outcome)) return outcome;
    const auto r = splits::DeleteSplitsEvent(request.historyDbPath, request.symbol, request.date, s.Regional);
    if (r.refused)
        outcome.Refuse(r.message);
    else if (r.rows == 0)
        outcome.Refuse(NoSplitEventText(request.symbol, request.date));
    outcome.rows = r.rows;
    return outcome;
}

}  // namespace korvalin::commands
