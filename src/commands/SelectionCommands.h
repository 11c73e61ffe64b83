#pragma once
// The selection of the historical data and the checks the main menu makes before a command
// acts. The windows select through the data selection dialog (history/DataSource.h); the
// command line names its data, and selects them here in the same way.
#include <optional>
#include <string>

#include "commands/Outcome.h"

namespace korvalin {
struct Session;
}

namespace korvalin::commands {

// "Import historical data" needs an import file (W1).
Outcome CheckImportSelected(const Session& s);
// "Perform  stock market analysis" needs a history database (W2).
Outcome CheckHistoryForAnalysis(const Session& s);
// "Show  stock splits submenu" and "View results" need a history database (W3).
Outcome CheckHistorySelected(const Session& s);
// At least MinWindowDays trading days from lowerDateNum to upperDateNum (W4).
Outcome CheckTradingDays(const Session& s, long lowerDateNum, long upperDateNum);

// Selects import data as the data selection dialog does: the structure (1 a text file, 2
// a directory of text files, 3 a database with History1) and one file, whose absolute path
// becomes ImportPath; the paths are derived from it. Refused (no warning) when the path
// names no file.
struct ImportSelection {
    int structure = 1;
    std::string path;
};
Outcome SelectImportData(Session& s, const ImportSelection& selection);

// Selects a folder of text files (structure 2) by its files with one extension, as choosing
// the first of them (in name order) in the data selection does: the sample, from which the
// paths and the extension are derived, and every file of the extension imported. Without an
// extension the most common one among the folder's files that the import would take; of
// equally common ones txt and csv (the selection's file filter) first, then in name order.
// Names beginning with "." are the system's, not data, and do not count. Refused with
// NoFolderFilesText when the folder holds no such file, without a warning when the path
// names no folder.
struct ImportFolderSelection {
    std::string folder;
    std::optional<std::string> extension;  // without the dot; empty: the files without one
};
struct ImportFolderChoice : Outcome {
    std::string extension;  // the extension given or chosen
    size_t files = 0;       // the files of the folder the import takes
};
ImportFolderChoice SelectImportFolder(Session& s, const ImportFolderSelection& selection);
// "FOLDER holds no files *.EXT to import." (no file at all to import without an extension given).
std::string NoFolderFilesText(const std::string& folder, const std::optional<std::string>& extension);
// "*.csv", or the words for the files without an extension.
std::string FilesPattern(const std::string& extension);

// Selects a History.mdb for the analysis as the dialog's database choice does: a file of
// another name stands for the History.mdb of its folder. Refused (no warning) when the path
// names no file or its folder holds no History.mdb; HistoryDbPath then tells which one.
Outcome SelectHistoryDatabase(Session& s, const std::string& path);

}  // namespace korvalin::commands
