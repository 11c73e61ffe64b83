/*
 * Opens the report or the help page in an external browser. ShowResults and ShowHelp first make
 * sure that their page exists, then pass it to OpenInBrowser, which lets LoadBrowserPath fill the
 * session's BrowserPath before the start. A browser chosen by hand goes through SettingsLine into
 * the settings file and comes back through SettingsFirstField on a later look-up, so those two
 * must agree on the quoting.
 */
#include "viewing/ResultsViewing.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "shell/ProgramFiles.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "shell/TextCodec.h"
#include "shell/TextFile.h"

namespace korvalin {

namespace fs = std::filesystem;

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    // With the error_code overload a missing or inaccessible path gives false instead of an
    // exception; a directory gives false too.
    return !path.empty() && fs::is_regular_file(path, ec);
}

// An absolute path: the browser runs in another folder, and a relative report path would
// name another file there (or, beginning with "-", read as one of its options).
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text the settings file gets for a path, so that its first field reads the path back.
std::string SettingsLine(const std::string& path) {
    const bool needsQuotes = path.find(',') != std::string::npos || (!path.empty() && IsBlank(path.front()));
    return needsQuotes ? '"' + path + '"' : path;
}

// Looks the browser up and starts it on the page in workingDir, which becomes the program's
// current folder too when `enter` (the next file dialog then starts there).
BrowserStart OpenInBrowser(Session& s, const std::string& page, const std::string& workingDir,
                           const std::string& defaultBrowser, bool enter) {
    if (!LoadBrowserPath(s, defaultBrowser)) return {false, kBrowserNotFoundText};
    // The folder changes only once a browser is known. A failure to change it is ignored, since
    // the report's path is absolute and does not depend on it.
    if (enter) {
        std::error_code ec;
        fs::current_path(workingDir, ec);
    }
    if (!s.ui.StartDetached(s.BrowserPath, {page}, workingDir)) return {false, kBrowserNotStartedText + s.BrowserPath};
    return {true, {}};
}

}  // namespace

std::string DefaultBrowserLocation() {
    return QStandardPaths::findExecutable(QString::fromLatin1(kDefaultBrowserName)).toStdString();
}

std::string SettingsFilePath(const Session& s) {
    return SettingsFileDir(s.AppDir) + kSettingsFileName;
}

std::string SettingsFirstField(std::string_view bytes) {
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    size_t begin = 0;
    while (begin < line.size() && IsBlank(line[begin])) ++begin;
    // For a line that reads blank, "/opt/a,b",x the blank is skipped, the opening quote removed
    // and the text up to the closing quote kept, giving /opt/a,b. When the closing quote or the
    // comma is missing, find returns npos and the rest of the line is the field.
    std::string_view field = line.substr(begin);
    if (!field.empty() && field.front() == '"') {
        field.remove_prefix(1);
        field = field.substr(0, field.find('"'));
    } else {
        field = field.substr(0, field.find(','));
    }
    return Cp1252ToUtf8(field);
}

bool LoadBrowserPath(Session& s, const std::string& defaultBrowser) {
    s.BrowserPath = defaultBrowser;
    if (!IsFile(s.BrowserPath)) {
        s.BrowserPath.clear();
        const std::string settings = SettingsFilePath(s);
        if (IsFile(settings)) s.BrowserPath = SettingsFirstField(ReadFileBytes(settings));
    }
    // Tests the outcome of both sources above: a settings entry that names no file falls through
    // to the dialog, and a valid choice then replaces it.
    if (IsFile(s.BrowserPath)) return true;

    ShowWarning(s, kBrowserSearchText);
    s.BrowserPath = s.ui.ChooseFile(kBrowserDialogTitle, kBrowserFileFilter);
    s.ui.ProcessEvents();
    if (IsFile(s.BrowserPath)) {
        SaveBrowserPath(s);
        return true;
    }
    s.BrowserPath.clear();
    return false;
}

void SaveBrowserPath(const Session& s) {
    TextFileWriter file(SettingsFilePath(s));
    file.writeLine(SettingsLine(s.BrowserPath));
    file.close();
}

BrowserStart ShowResults(Session& s, const std::string& defaultBrowser) {
    if (!IsFile(s.ReportPath)) return {false, kResultsNotFoundText};
    return OpenInBrowser(s, AbsolutePath(s.ReportPath), AbsolutePath(s.ResultsDir), defaultBrowser, true);
}

std::optional<std::string> FindHelpFile(const std::string& appDir) { return FindProgramFile(appDir, kHelpFileName); }

BrowserStart ShowHelp(Session& s, const std::string& defaultBrowser) {
    const std::optional<std::string> help = FindHelpFile(s.AppDir);
    if (!help) return {false, kHelpNotFoundText};
    // Passing false keeps the program's current folder; only the browser starts in the help page's
    // folder.
    return OpenInBrowser(s, *help, fs::path(*help).parent_path().string(), defaultBrowser, false);
}

bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingDir) {
    // Each argument stays a list element of its own, so a path with blanks arrives as one
    // argument.
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list, QString::fromStdString(workingDir));
}

}  // namespace korvalin
