#pragma once
// The advisory lock of a data folder: one Korvalin command at a time writes there. Two runs
// on one folder (two analyses, an import under an analysis) built their tables into each
// other's files. The lock is flock() on a lock file in the folder, so it ends with the
// command or with the process, however that ends.
#include <optional>
#include <string>

namespace korvalin {

// The lock file in the data folder; it holds the pid and the name of the command holding it.
inline constexpr const char* kFolderLockFile = ".korvalin.lock";

class FolderLock {
public:
    // Takes the lock of `folder` for `command` without waiting: held() is false when another
    // run holds it (holderCommand()/holderPid() then tell which, as far as it wrote them).
    // Throws FileError when the lock file cannot be opened (the folder is missing or read-only).
    static FolderLock Take(const std::string& folder, const std::string& command);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Releases the lock when held.
    ~FolderLock();

    bool held() const { return fd_ >= 0; }
    const std::string& folder() const { return folder_; }
    const std::string& holderCommand() const { return holderCommand_; }
    long holderPid() const { return holderPid_; }

private:
    FolderLock() = default;
    int fd_ = -1;
    std::string folder_;
    std::string holderCommand_;
    long holderPid_ = 0;
};

// The refusal of a command while another run holds the folder: "Another Korvalin run is using
// the folder F (C, process P). Try again once it has ended, please!"
std::string FolderInUseText(const FolderLock& refused);

}  // namespace korvalin
