#include "commands/AnalysisCommands.h"

#include "analysis/AnalyzeMarket.h"
#include "commands/Cancelling.h"
#include "commands/FolderLocking.h"
#include "commands/SelectionCommands.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"

namespace korvalin::commands {

const char* MoneyFilterCaption(int filter) {
    return kMoneyFilterCaptions[filter >= 1 && filter <= 3 ? filter : 1];
}

AnalysisPreparation PrepareAnalysis(Session& s) {
    AnalysisPreparation preparation;
    if (const Outcome selected = CheckHistoryForAnalysis(s); !selected.done()) {
        preparation.Take(selected);
        return preparation;
    }
    if (!RunCancellable(s, preparation, kNothingChangedText, [&] { LoadCalendar(s); })) return preparation;
    const TradingCalendar& c = s.Analysis.Calendar;
    preparation.calendar = c;
    if (c.HistoryEmpty)
        preparation.Refuse(kEmptyHistoryText);
    else
        preparation.Take(CheckTradingDays(s, c.lowerDateNum, c.upperDateNum));
    return preparation;
}

AnalysisRun RunAnalysis(Session& s, const AnalysisRequest& request) {
    AnalysisRun run;
    // Taken before the calendar is read again: an import in another run could be replacing it.
    std::optional<FolderLock> lock;
    if (!LockDataFolder(s.DataDir, kAnalysisCommandName, lock, run)) return run;
    if (request.chosenOnCalendar) {
        // The history may have been replaced or another one selected meanwhile: its
        // calendar is read again and must be the one the days were chosen on.
        bool unchanged = s.HistoryDbPath == request.chosenOnHistoryDbPath;
        if (unchanged) {
            if (!RunCancellable(s, run, kNothingChangedText, [&] { LoadCalendar(s); })) return run;
            unchanged = s.Analysis.Calendar == *request.chosenOnCalendar;
        }
        if (!unchanged) {
            run.Refuse(kHistoryChangedText);
            return run;
        }
    }
    // A results folder that is a link would have the run delete the files it leads to; the
    // refusal here keeps the program running (the driver refuses it as well, fatally).
    if (const auto refusal = ResultsFolderRefusal(s.ResultsDir)) {
        run.Refuse(*refusal);
        return run;
    }
    request.parameters.StoreWindows(s);
    if (request.starting) request.starting();
    AllocateMatrices(s.Analysis.Matrices, s.Analysis.Calendar.HistorySymbolCount, s.Analysis.Windows.DayCount);
    RunCancellable(s, run, kAnalysisCancelledText, [&] {
        if (auto fatal = AnalyzeMarket(s)) run.End(std::move(*fatal));
    });
    run.stockCount = s.Analysis.Matrices.StockCount;
    return run;
}

}  // namespace korvalin::commands
