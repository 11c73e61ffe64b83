/*
 * Keeps the user's choice of data in the session and derives from it the folder, database, results
 * and report paths. The dialog procedures record either an ImportPath or a HistoryDbPath and empty
 * the other, so an earlier choice can't linger beside a new one. DerivePaths then takes whichever
 * is set, checks the file and lets SetDataFolderPaths build the rest from its folder.
 */
#include "history/DataSource.h"

#include <unistd.h>

#include <filesystem>

#include "history/HistorySchema.h"
#include "shell/ChooseFile.h"
#include "shell/MainMenu.h"
#include "shell/ProgramFiles.h"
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
    // Taken before HistoryDbPath is emptied below, since that path may be the source itself; an
    // import path wins when both are set.
    const std::string source = !s.ImportPath.empty() ? s.ImportPath : s.HistoryDbPath;
    s.HistoryDbPath.clear();
    s.ImportExtension.clear();
    std::error_code ec;
    // With the error code a failed check counts as "no such file" instead of throwing, and the
    // paths emptied above stay empty.
    if (source.empty() || !std::filesystem::is_regular_file(source, ec)) {
        s.PathError = 1;
        return;
    }
    const std::string name = std::filesystem::path(source).filename().string();
    // Cutting off the name keeps the trailing separator that the later concatenations rely on:
    // "/data/prices.csv" gives "/data/". A bare file name gives an empty folder, hence relative
    // paths.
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
    // Choosing the same option again must not lose the file already picked.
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

namespace {
// The user's copy of the shipped sample `shipped`, made afresh (written beside and renamed,
// so that a reader of an earlier copy keeps whole lines); empty after a warning.
std::string CopyDemonstrationSample(Session& s, const std::string& shipped) {
    namespace fs = std::filesystem;
    const std::string dir = UserDemoDir();
    const std::string copy = dir + kDemoSampleFile;
    // The part file lies in the same folder, so the rename stays within one file system and
    // replaces the old copy in one step.
    const std::string part = copy + ".part";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Each step runs only if the ones before succeeded, so ec still holds the first failure when
    // the warning is built.
    if (!ec) fs::copy_file(shipped, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, copy, ec);
    if (!ec) return copy;
    // A separate code for the cleanup, as remove() would overwrite the reason shown in the
    // warning.
    std::error_code ignored;
    fs::remove(part, ignored);
    ShowWarning(s, kDemoSampleCopyFailedText + dir + " (" + ec.message() + ")");
    return {};
}
}  // namespace

void DataSourceDemonstrationSample(Session& s) {
    s.DataStructure = 1;
    s.HistoryDbPath.clear();
    s.ImportPath.clear();
    // The import writes History.mdb and RESULTS/ beside the file it reads: a build imports
    // the sample where it lies, an installed or read-only program a copy in the user's folder.
    const std::string beside = s.AppDir + kDemoSampleFile;
    std::error_code ec;
    if (!IsInstalledProgram(s.AppDir) && ::access(s.AppDir.c_str(), W_OK) == 0 &&
        std::filesystem::is_regular_file(beside, ec)) {
        s.ImportPath = beside;
        return;
    }
    const std::optional<std::string> shipped = FindProgramFile(s.AppDir, kDemoSampleFile);
    if (!shipped) {
        ShowWarning(s, kDemoSampleMissingText);
        return;
    }
    // Stays empty when the copy failed; the user has then been warned already.
    s.ImportPath = CopyDemonstrationSample(s, *shipped);
}

}  // namespace korvalin
