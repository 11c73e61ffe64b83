#pragma once
// The data folder's lock for the commands that write there (the import, the split commands
// that change History.mdb, the analysis, the verification). The commands that only read
// (the splits list, viewing) take none and run meanwhile.
#include <optional>
#include <string>

#include "commands/Outcome.h"
#include "shell/FolderLock.h"

namespace korvalin::commands {

// The names the lock file records, which a second run's refusal shows.
inline constexpr const char* kImportCommandName = "import of historical data";
inline constexpr const char* kAnalysisCommandName = "stock market analysis";
inline constexpr const char* kVerificationCommandName = "portfolio picking verification";
inline constexpr const char* kEstimateSplitsCommandName = "splits estimation";
inline constexpr const char* kUpdateSplitsCommandName = "splits coefficients update";
inline constexpr const char* kRemoveSplitsCommandName = "splits coefficients removal";
inline constexpr const char* kEditSplitsCommandName = "splits event edit";

// Takes the lock of `folder` for `command` into `lock`; false with `outcome` refused by
// FolderInUseText when another run holds it. An empty folder (or ".") is the current one. A
// folder that does not exist gets no lock (there is nothing in it to protect; the command
// then fails on its missing file as before). Throws FileError when the folder exists but no
// lock file can be made there.
bool LockDataFolder(const std::string& folder, const char* command, std::optional<FolderLock>& lock, Outcome& outcome);

// The data folder of a History.mdb path (its parent folder).
std::string FolderOf(const std::string& historyDbPath);

}  // namespace korvalin::commands
