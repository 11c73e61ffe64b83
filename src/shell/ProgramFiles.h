#pragma once
// The files the program ships beside its executables (the demonstration sample, the help
// page, the chart font), and the folders it writes its own files in (the session log, the
// settings file). An installed program keeps the shipped files in <prefix>/share/korvalin/,
// which lies at ../share/korvalin/ from its bin/ folder, and writes its own files in the
// user's folders: its program folder is shared by every user and often read-only.
#include <optional>
#include <string>

namespace korvalin {

inline constexpr const char* kInstalledDataDir = "../share/korvalin/";
// The name of the program's folder inside the user's data and configuration folders.
inline constexpr const char* kUserFolderName = "Korvalin";
// The folder of the user's data folder that takes the copy of the demonstration sample.
inline constexpr const char* kUserDemoFolderName = "Demo";

// The shipped file `name`: beside the program (`appDir`, ending with the separator), else in
// the installed data folder; as an absolute path. Nothing when neither holds it.
std::optional<std::string> FindProgramFile(const std::string& appDir, const std::string& name);

// True when the program in `appDir` is an installed one: its installed data folder exists.
bool IsInstalledProgram(const std::string& appDir);

// The user's data folder of the program: $XDG_DATA_HOME/Korvalin/, else
// ~/.local/share/Korvalin/, else one in the temporary folder. Ends with the separator;
// not created here.
std::string UserDataDir();
// The user's configuration folder of the program: $XDG_CONFIG_HOME/Korvalin/, else
// ~/.config/Korvalin/, else one in the temporary folder. Ends with the separator; not created.
std::string UserConfigDir();
// The folder that takes the user's copy of the demonstration sample: Demo/ in UserDataDir().
// Ends with the separator; not created.
std::string UserDemoDir();

// The folder of the session log: `appDir` for a program that is not installed and whose
// folder is writable (a build), else UserDataDir(), created when missing.
std::string LogFileDir(const std::string& appDir);
// The folder of the settings file: `appDir` for a program that is not installed and whose
// folder is writable, else UserConfigDir(), created when missing.
std::string SettingsFileDir(const std::string& appDir);

}  // namespace korvalin
