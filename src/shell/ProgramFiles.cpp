/*
 * Finds shipped files and picks the folders for the program's own files. Both depend on whether
 * the installed data folder exists relative to the program folder. Paths are joined as plain text,
 * so a program folder passed in must end with the separator.
 */
#include "shell/ProgramFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace korvalin {

namespace {
namespace fs = std::filesystem;

// $<variable>/Korvalin/ when the variable is set to an absolute path (the XDG rule: a
// relative one is ignored), else $HOME/<homeRelative>/Korvalin/, else a folder in /tmp.
std::string UserFolder(const char* variable, const char* homeRelative) {
    std::string base;
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/" + homeRelative;
    else {
        std::error_code ec;
        base = fs::temp_directory_path(ec).string();
        // Keeps base from being empty, which the call of back() below relies on.
        if (ec || base.empty()) base = "/tmp";
    }
    if (base.back() != '/') base += '/';
    return base + kUserFolderName + "/";
}

std::string Created(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);  // a failure shows when the file in it is opened
    return dir;
}

// The installed test comes first: an installed program keeps out of its own folder even when the
// user could write there.
bool IsWritableProgramFolder(const std::string& appDir) {
    return !IsInstalledProgram(appDir) && ::access(appDir.c_str(), W_OK) == 0;
}
}  // namespace

std::optional<std::string> FindProgramFile(const std::string& appDir, const std::string& name) {
    // The order matters: a file beside the program wins over the installed one.
    for (const std::string& candidate : {appDir + name, appDir + kInstalledDataDir + name}) {
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        const fs::path absolute = fs::absolute(candidate, ec);
        // Folds the "..": /usr/bin/../share/korvalin/x becomes /usr/share/korvalin/x. This works
        // on the text alone, so symbolic links are not resolved.
        return (ec ? fs::path(candidate) : absolute).lexically_normal().string();
    }
    return std::nullopt;
}

bool IsInstalledProgram(const std::string& appDir) {
    std::error_code ec;
    return fs::is_directory(appDir + kInstalledDataDir, ec);
}

std::string UserDataDir() {
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserConfigDir() {
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserDemoDir() {
    return UserDataDir() + kUserDemoFolderName + "/";
}

std::string LogFileDir(const std::string& appDir) {
    // Created runs only when this branch is taken, so a program that logs beside itself makes no
    // user folder.
    return IsWritableProgramFolder(appDir) ? appDir : Created(UserDataDir());
}

std::string SettingsFileDir(const std::string& appDir) {
    // Same choice as for the log, but the fallback is the configuration folder.
    return IsWritableProgramFolder(appDir) ? appDir : Created(UserConfigDir());
}

}  // namespace korvalin
