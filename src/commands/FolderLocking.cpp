#include "commands/FolderLocking.h"

#include <filesystem>

namespace korvalin::commands {

bool LockDataFolder(const std::string& folder, const char* command, std::optional<FolderLock>& lock, Outcome& outcome) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return true;
    FolderLock taken = FolderLock::Take(folder, command);
    if (!taken.held()) {
        outcome.Refuse(FolderInUseText(taken));
        return false;
    }
    lock = std::move(taken);
    return true;
}

std::string FolderOf(const std::string& historyDbPath) {
    const std::filesystem::path parent = std::filesystem::path(historyDbPath).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace korvalin::commands
