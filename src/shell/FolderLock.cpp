#include "shell/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "db/Error.h"

namespace korvalin {

namespace {

constexpr const char* kInUseStart = "Another Korvalin run is using the folder ";
constexpr const char* kInUseEnd = ". Try again once it has ended, please!";
constexpr const char* kUnknownCommand = "another command";
constexpr size_t kMostHolderBytes = 512;

// "pid\ncommand\n" as the holder wrote it; what is missing stays empty.
void ReadHolder(int fd, long& pid, std::string& command) {
    char buffer[kMostHolderBytes];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    const std::string text(buffer, static_cast<size_t>(n));
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos) return;
    pid = std::strtol(text.substr(0, lineEnd).c_str(), nullptr, 10);
    const size_t commandEnd = text.find('\n', lineEnd + 1);
    if (commandEnd != std::string::npos) command = text.substr(lineEnd + 1, commandEnd - lineEnd - 1);
}

void WriteHolder(int fd, const std::string& command) {
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n" + command + "\n";
    // The holder's name is for the message only: the lock holds without it.
    if (::ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

FolderLock FolderLock::Take(const std::string& folder, const std::string& command) {
    FolderLock lock;
    // Named alike however the caller wrote it ("data/" or "data"), for the message.
    lock.folder_ = folder;
    while (lock.folder_.size() > 1 && lock.folder_.back() == '/') lock.folder_.pop_back();
    const std::string path = (std::filesystem::path(folder) / kFolderLockFile).string();
    // No link is followed (a planted link would have us truncate its target), and no child
    // process (the browser) inherits the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw FileError(err::PathFileAccess, path, std::strerror(errno));
    int locked;
    do locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int failure = errno;
        if (failure == EWOULDBLOCK) ReadHolder(fd, lock.holderPid_, lock.holderCommand_);
        ::close(fd);
        if (failure != EWOULDBLOCK) throw FileError(err::PathFileAccess, path, std::strerror(failure));
        if (lock.holderCommand_.empty()) lock.holderCommand_ = kUnknownCommand;
        return lock;
    }
    WriteHolder(fd, command);
    lock.fd_ = fd;
    lock.holderCommand_ = command;
    lock.holderPid_ = static_cast<long>(::getpid());
    return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      holderCommand_(std::move(other.holderCommand_)),
      holderPid_(other.holderPid_) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        folder_ = std::move(other.folder_);
        holderCommand_ = std::move(other.holderCommand_);
        holderPid_ = other.holderPid_;
    }
    return *this;
}

FolderLock::~FolderLock() {
    // Closing the only descriptor releases the flock; the file stays for the next run (deleting
    // it would let a third run lock a new file while the second still holds the old one).
    if (fd_ >= 0) ::close(fd_);
}

std::string FolderInUseText(const FolderLock& refused) {
    std::string text = kInUseStart + refused.folder() + " (" + refused.holderCommand();
    if (refused.holderPid() > 0) text += ", process " + std::to_string(refused.holderPid());
    return text + ")" + kInUseEnd;
}

}  // namespace korvalin
