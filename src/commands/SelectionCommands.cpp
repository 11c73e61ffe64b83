/*
 * Decides whether a menu command may act and puts the chosen data into the Session. The checks
 * only read the session and answer with a refusal or a default Outcome. Each selection sets
 * DataStructure, fills one of ImportPath and HistoryDbPath, clears the other and calls
 * DerivePaths, whose verdict is read from PathError. A folder selection first settles on one
 * extension, then hands the folder's first file to SelectImportData.
 */
#include "commands/SelectionCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "history/DataSource.h"
#include "import/ImportPipeline.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::commands {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFilesWithoutExtensionText = "without an extension";

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
// accented names can be where char is signed.
std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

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
    // Both ends count: days 100 to 129 are 30 days, enough for a MinWindowDays of 30.
    if (upperDateNum - lowerDateNum + 1 >= s.MinWindowDays) return {};
    return Refused(NotEnoughTradingDaysText(s.MinWindowDays));
}

Outcome SelectImportData(Session& s, const ImportSelection& selection) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(selection.path, ec);
    s.DataStructure = selection.structure;
    // lexically_normal resolves "." and ".." in the text alone: "/data/../in/a.txt" becomes
    // "/in/a.txt". If no absolute path can be made, the path stays as given.
    s.ImportPath = ec ? selection.path : absolute.lexically_normal().string();
    // Must come before DerivePaths, so that no earlier history selection takes part in deriving
    // the paths.
    s.HistoryDbPath.clear();
    DerivePaths(s);
    return s.PathError != 0 ? Refused() : Outcome{};
}

std::string FilesPattern(const std::string& extension) {
    return extension.empty() ? std::string(kFilesWithoutExtensionText) : "*." + extension;
}

std::string NoFolderFilesText(const std::string& folder, const std::optional<std::string>& extension) {
    // No extension given and an empty one differ: the first asks for files of any kind, the second
    // for files without an extension.
    if (!extension) return folder + " holds no files to import.";
    return folder + " holds no files " + FilesPattern(*extension) + " to import.";
}

ImportFolderChoice SelectImportFolder(Session& s, const ImportFolderSelection& selection) {
    ImportFolderChoice choice;
    std::error_code ec;
    if (selection.folder.empty() || !fs::is_directory(selection.folder, ec)) {
        choice.Refuse();
        return choice;
    }
    fs::path absolute = fs::absolute(selection.folder, ec).lexically_normal();
    std::string folder = (ec ? fs::path(selection.folder) : absolute).string();
    // File names are appended directly to the folder below, so it must end in a slash; the root
    // "/" already does.
    if (folder.empty() || folder.back() != '/') folder += '/';
    // The import's own listing decides which files count, with the paths it reads them by.
    s.DataStructure = 2;
    s.ImportPath.clear();
    SetDataFolderPaths(s, folder);
    // Each call leaves ImportExtension at the extension it asked about. That is why the winner is
    // listed once more after the candidates were tried.
    const auto filesOf = [&s](const std::string& extension) {
        s.ImportExtension = extension;
        return ImportDirectoryFiles(s);
    };
    std::vector<std::string> files;
    if (selection.extension) {
        choice.extension = *selection.extension;
        files = filesOf(choice.extension);
    } else {
        // Each extension (in lower case, as the import compares them) with its number of
        // files: an upper bound of the files the import takes, which may leave some out.
        std::map<std::string, size_t> counts;
        // An error ends the walk without an exception, and the counts gathered so far are used.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            const std::string name = it->path().filename().string();
            if (name.front() == '.' || !it->is_regular_file(typeError)) continue;
            // The last dot decides: "a.b.TXT" counts as "txt", while "README" and "name." count
            // under the empty extension.
            const auto dot = name.rfind('.');
            ++counts[dot == std::string::npos ? std::string() : LowerCase(name.substr(dot + 1))];
        }
        std::vector<std::pair<std::string, size_t>> candidates(counts.begin(), counts.end());
        const auto preferred = [](const std::string& e) { return e == "txt" || e == "csv"; };
        // More files win, then txt and csv, then name order: with 5 dat and 5 txt files, txt comes
        // first.
        const auto before = [&](const auto& a, const auto& b) {
            if (a.second != b.second) return a.second > b.second;
            if (preferred(a.first) != preferred(b.first)) return preferred(a.first);
            return a.first < b.first;
        };
        std::stable_sort(candidates.begin(), candidates.end(), before);
        // The true counts, in the order of the bounds, until no bound can beat the best.
        std::optional<std::pair<std::string, size_t>> best;
        for (const auto& [extension, bound] : candidates) {
            // With bounds csv 10, txt 8 and dat 3, of which the import takes 7 csv files, txt is
            // still asked because 8 is not below 7; if it takes all 8 it wins, and dat ends the
            // loop. An equal bound is asked too, since it may win the tie.
            if (best && bound < best->second) break;
            const std::pair<std::string, size_t> taken{extension, filesOf(extension).size()};
            if (taken.second > 0 && (!best || before(taken, *best))) best = taken;
        }
        if (best) {
            choice.extension = best->first;
            files = filesOf(best->first);
        }
    }
    if (files.empty()) {
        // Nothing stays selected, as after a path that names no file.
        s.HistoryDbPath.clear();
        DerivePaths(s);
        choice.Refuse(NoFolderFilesText(folder.substr(0, folder.size() - 1), selection.extension));
        return choice;
    }
    choice.files = files.size();
    // Derives the final paths from the first file, in place of those set for the listing. A
    // refusal here carries no text, but the extension and the count stay filled in.
    if (SelectImportData(s, {2, folder + files.front()}).refused()) choice.Refuse();
    return choice;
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
