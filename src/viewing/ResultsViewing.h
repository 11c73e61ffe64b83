#pragma once
// Results viewing and help: the report and the help page are opened in an external
// internet browser, found at the desktop's opener or remembered from a manual choice in
// the settings file "Torvane.ini".
//
// Look-up order: the default browser location wins; only when no program is there is the
// settings file read; only when that names no existing file is the user asked, and the
// answer is remembered.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

struct Session;

inline constexpr const char* kSettingsFileName = "Torvane.ini";
// The desktop's opener stands for the default browser; it hands the page to the user's own.
inline constexpr const char* kDefaultBrowserName = "xdg-open";
inline constexpr const char* kHelpFileName = "KorvalinHelp.htm";

inline constexpr const char* kResultsNotFoundText = "Results not found!";
inline constexpr const char* kBrowserSearchText = "Internet browser not found - manual search is following.";
inline constexpr const char* kBrowserNotFoundText = "Internet browser not found!";
inline constexpr const char* kBrowserDialogTitle = "Select internet browser supporting *.bmp images (iexplore.exe)!";
// Programs on this platform carry no ".exe": the dialog shows every file.
inline constexpr const char* kBrowserFileFilter = "All files (*.*)|*.*";
inline constexpr const char* kHelpNotFoundText = "Help file not found!";
inline constexpr const char* kBrowserNotStartedText = "The internet browser could not be started: ";

// What became of a request to open a page: started, or the warning to show (empty when
// the user was told already).
struct BrowserStart {
    bool started = false;
    std::string warning;
};

// The default browser location: the path of xdg-open found on PATH, empty when none.
std::string DefaultBrowserLocation();

// The settings file: in AppDir for a writable build, else in the user's configuration folder.
std::string SettingsFilePath(const Session& s);
// The first field of the settings file's first line: leading blanks skipped, ended by the
// first comma or the line's end, a field in double quotes read without them.
std::string SettingsFirstField(std::string_view bytes);

// Sets BrowserPath: the default location when a file is there, else the settings file's
// browser when a file is there, else the user's choice in the file dialog (after the
// warning), which is then saved. False, with BrowserPath empty, when none is found.
bool LoadBrowserPath(Session& s, const std::string& defaultBrowser);
// Writes BrowserPath as the only line of the settings file, replacing it (in double quotes
// when it holds a comma or begins with a blank, so that it reads back as it was); throws
// FileError when it cannot.
void SaveBrowserPath(const Session& s);

// Opens ReportPath in the browser, without waiting; the current folder becomes ResultsDir.
BrowserStart ShowResults(Session& s, const std::string& defaultBrowser);

// The help page: beside the program (AppDir), else in the installed data folder.
std::optional<std::string> FindHelpFile(const std::string& appDir);
// Opens the help page in the browser, as the report is opened.
BrowserStart ShowHelp(Session& s, const std::string& defaultBrowser);

// QProcess::startDetached: the program with its arguments as they are, no shell between.
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingDir);

}  // namespace korvalin
