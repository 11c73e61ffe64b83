#pragma once
// The choice of the historical data (the select historical data dialog) and the paths
// derived from it. The dialog's events are procedures here, so that the window only reads
// its buttons and shows the session state.
#include <string>

namespace korvalin {

struct Session;

// Reads ImportPath, HistoryDbPath and DataStructure; sets DataDir, HistoryDbName,
// HistoryDbFile, HistoryDbPath, ResultsDir, ResultsDbName, ResultsDbFile, ResultsDbPath,
// ReportPath, ImportExtension and PathError. All stay empty (PathError 1) when the chosen
// path names no existing file. Creates no folder and no file.
void DerivePaths(Session& s);

// The paths of the data folder `folder` (ending with the separator): DataDir, the
// History.mdb names and path, the results folder, Results.mdb and the report; PathError 0.
void SetDataFolderPaths(Session& s, const std::string& folder);

// Dialog events.
void DataSourceDialogOpened(Session& s);         // empties ImportPath and HistoryDbPath
void DataSourceStructureChosen(Session& s, int structure);  // Option1..Option3
void DataSourceBrowseImport(Session& s);         // Command1
void DataSourceBrowseDatabase(Session& s);       // Command2
// Command4: the shipped sample as ImportPath; in a writable build the one beside the
// program, else a fresh copy in UserDemoDir() (an installed program's own is read-only).
void DataSourceDemonstrationSample(Session& s);

inline constexpr const char* kDemoSampleFile = "DemoHist.txt";
inline constexpr const char* kDemoSampleMissingText = "Demonstration sample file was not found!";
// Followed by the folder and the reason.
inline constexpr const char* kDemoSampleCopyFailedText = "The demonstration sample could not be copied to ";
inline constexpr const char* kBrowseTextTitle = "Select historical text data for importing.";
inline constexpr const char* kBrowseTextFilter = "Text files (*.txt; *.csv)|*.txt;*.csv;|All (*.*)|*.*";
inline constexpr const char* kBrowseImportDbTitle = "Select History.mdb database for importing.";
inline constexpr const char* kBrowseImportDbFilter = "History.mdb database (History.mdb)|History.mdb";
inline constexpr const char* kBrowseDbTitle = "Select History.mdb database";
inline constexpr const char* kBrowseDbFilter = "Database (History.mdb)|history.mdb";

inline constexpr const char* kResultsFolder = "RESULTS";
inline constexpr const char* kResultsDbName = "Results";
inline constexpr const char* kResultsDbFile = "Results.mdb";
inline constexpr const char* kReportFile = "Korvalin.htm";

}  // namespace korvalin
