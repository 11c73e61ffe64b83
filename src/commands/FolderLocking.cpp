#include "commands/FolderLocking.h"

#include <filesystem>

namespace korvalin::commands {

bool LockDataFolder(const std::string& folder, const char* command, std::optional<FolderLock>& lock, Outcome& outcome) {
    std::error_code ec;
    // A path given without a folder ("History.mdb", "quotes.csv") lies in the current folder,
    // which its derived paths name as empty: that folder is locked, under its full name.
    const std::string where = folder.empty() || folder == "." ? std::filesystem::current_path(ec).string() : folder;
    if (where.empty() || !std::filesystem::is_directory(where, ec)) return true;
    FolderLock taken = FolderLock::Take(where, command);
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
