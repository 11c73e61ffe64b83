#include "history/DataSource.h"

#include <filesystem>

#include "history/HistorySchema.h"
#include "shell/ChooseFile.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin {

void DerivePaths(Session& s) {
    s.DataDir.clear();
    s.HistoryDbName.clear();
    s.HistoryDbFile.clear();
    s.ResultsDir.clear();
    s.ResultsDbName.clear();
    s.ResultsDbFile.clear();
    s.ResultsDbPath.clear();
    s.ReportPath.clear();
    const std::string source = !s.ImportPath.empty() ? s.ImportPath : s.HistoryDbPath;
    s.HistoryDbPath.clear();
    s.ImportExtension.clear();
    std::error_code ec;
    if (source.empty() || !std::filesystem::is_regular_file(source, ec)) {
        s.PathError = 1;
        return;
    }
    const std::string name = std::filesystem::path(source).filename().string();
    const std::string folder = source.substr(0, source.size() - name.size());
    if (s.DataStructure == 2) {
        const auto dot = name.rfind('.');
        if (dot != std::string::npos) s.ImportExtension = name.substr(dot + 1);
    }
    SetDataFolderPaths(s, folder);
}

void SetDataFolderPaths(Session& s, const std::string& folder) {
    s.DataDir = folder;
    s.HistoryDbName = history::kHistoryDbName;
    s.HistoryDbFile = history::kHistoryDbFile;
    s.HistoryDbPath = s.DataDir + history::kHistoryDbFile;
    s.ResultsDir = s.DataDir + kResultsFolder + kFolderSeparator;
    s.ResultsDbName = kResultsDbName;
    s.ResultsDbFile = kResultsDbFile;
    s.ResultsDbPath = s.ResultsDir + kResultsDbFile;
    s.ReportPath = s.ResultsDir + kReportFile;
    s.PathError = 0;
}

void DataSourceDialogOpened(Session& s) {
    s.ImportPath.clear();
    s.HistoryDbPath.clear();
}

void DataSourceStructureChosen(Session& s, int structure) {
    if (s.DataStructure == structure) return;
    s.DataStructure = structure;
    s.ImportPath.clear();
    s.HistoryDbPath.clear();
}

void DataSourceBrowseImport(Session& s) {
    s.HistoryDbPath.clear();
    if (s.DataStructure == 3) s.ImportPath = ChooseFile(s, kBrowseImportDbTitle, kBrowseImportDbFilter);
    else s.ImportPath = ChooseFile(s, kBrowseTextTitle, kBrowseTextFilter);
}

void DataSourceBrowseDatabase(Session& s) {
    s.ImportPath.clear();
    s.DataStructure = 1;
    s.HistoryDbPath = ChooseFile(s, kBrowseDbTitle, kBrowseDbFilter);
}

void DataSourceDemonstrationSample(Session& s) {
    s.DataStructure = 1;
    s.ImportPath = s.AppDir + kDemoSampleFile;
    s.HistoryDbPath.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(s.ImportPath, ec)) {
        ShowWarning(s, kDemoSampleMissingText);
        s.ImportPath.clear();
    }
}

}  // namespace korvalin
