#include "commands/SelectionCommands.h"

#include <filesystem>

#include "history/DataSource.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::commands {

namespace fs = std::filesystem;

Outcome CheckImportSelected(const Session& s) {
    return s.ImportPath.empty() ? Refused(kW1Text) : Outcome{};
}

Outcome CheckHistoryForAnalysis(const Session& s) {
    return s.HistoryDbFile.empty() ? Refused(kW2Text) : Outcome{};
}

Outcome CheckHistorySelected(const Session& s) {
    return s.HistoryDbFile.empty() ? Refused(kW3Text) : Outcome{};
}

Outcome CheckTradingDays(const Session& s, long lowerDateNum, long upperDateNum) {
    if (upperDateNum - lowerDateNum + 1 >= s.MinWindowDays) return {};
    return Refused(NotEnoughTradingDaysText(s.MinWindowDays));
}

Outcome SelectImportData(Session& s, const ImportSelection& selection) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(selection.path, ec);
    s.DataStructure = selection.structure;
    s.ImportPath = ec ? selection.path : absolute.lexically_normal().string();
    s.HistoryDbPath.clear();
    DerivePaths(s);
    return s.PathError != 0 ? Refused() : Outcome{};
}

Outcome SelectHistoryDatabase(Session& s, const std::string& path) {
    s.DataStructure = 1;
    s.ImportPath.clear();
    s.HistoryDbPath = path;
    DerivePaths(s);
    if (s.PathError != 0) return Refused();
    // Another file names its folder, as in the data selection; the folder may hold none.
    std::error_code missing;
    if (!fs::is_regular_file(s.HistoryDbPath, missing)) return Refused();
    return {};
}

}  // namespace korvalin::commands
