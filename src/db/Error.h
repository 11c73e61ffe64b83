#pragma once
// The one failure hierarchy of the program: every engine, file and arithmetic failure is
// an Error with a number and a description, caught only at the guarded operations and at
// the front ends' command boundary.
#include <exception>
#include <stdexcept>
#include <string>

namespace korvalin {

class Error : public std::runtime_error {
public:
    Error(long number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}
    long number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

private:
    long number_;
    std::string description_;
};

// Numbers below 1000 are those of the classic run-time library, so that a user who reads
// "Error 53" finds the usual meaning; engine failures carry their own range (db below).
namespace err {
inline constexpr long InvalidArgument = 5;  // invalid procedure call or argument
inline constexpr long Overflow = 6;
inline constexpr long OutOfMemory = 7;
inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long DivisionByZero = 11;
inline constexpr long TypeMismatch = 13;
inline constexpr long InternalError = 51;
inline constexpr long BadFileName = 52;
inline constexpr long FileNotFound = 53;
inline constexpr long DeviceIoError = 57;
inline constexpr long InputPastEnd = 62;
inline constexpr long PathFileAccess = 75;
inline constexpr long PathNotFound = 76;
// Engine failures have their own numbers (db:: below); SQLite's result codes come as
// SqliteErrorBase + code.
}  // namespace err

// The standard description of a run-time error number ("" for numbers without one).
std::string StandardErrorDescription(long number);

// A failure of reading, writing, creating or deleting a file or folder.
class FileError : public Error {
public:
    FileError(long number, const std::string& path, const std::string& what = {})
        : Error(number, Describe(number, path, what)) {}

private:
    static std::string Describe(long number, const std::string& path, const std::string& what);
};

// What stands in a failure where a folder has the name of a file the program makes itself
// (a database's journal, a new history being built).
inline constexpr const char* kFolderInPlaceOfFileText =
    "this is a folder, where the program needs a file of its own; move or rename the folder, please";
// The failure (Path/File access error) naming the path of such a folder.
FileError FolderInPlaceOfFile(const std::string& path);

namespace db {
// Numbers of the failures this layer raises itself; SQLite's own result codes are
// offset by SqliteErrorBase so that they keep a range of their own.
inline constexpr long ErrTableExists = 3010;
inline constexpr long ErrNoCurrentRecord = 3021;
inline constexpr long ErrFileNotFound = 3024;
inline constexpr long ErrDatabaseExists = 3204;
inline constexpr long ErrItemNotFound = 3265;
inline constexpr long ErrDataTypeConversion = 3421;
inline constexpr long SqliteErrorBase = 20000;
// SQLite's primary result codes as this layer reports them (the engine's own numbers, so
// that no caller needs sqlite3.h to tell them apart).
inline constexpr long ErrSqlError = SqliteErrorBase + 1;
inline constexpr long ErrBusy = SqliteErrorBase + 5;    // another connection holds the database
inline constexpr long ErrLocked = SqliteErrorBase + 6;  // a table is locked within this connection
inline constexpr long ErrIoError = SqliteErrorBase + 10;
inline constexpr long ErrDiskFull = SqliteErrorBase + 13;
inline constexpr long ErrNotADatabase = SqliteErrorBase + 26;

// A statement stopped by the interrupt check (see SetInterruptCheck): a cancel was requested
// while it ran. It is no failure and so no Error; the command that was cancelled concludes it.
class Interrupted : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};
}  // namespace db

// A failure reported by the database engine or by this layer's own checks.
class DbError : public Error {
public:
    using Error::Error;
    // The database file is held by another connection (a writer or an exclusive lock).
    bool isBusy() const noexcept { return number() == db::ErrBusy; }
    // A table the statement needs is locked by another statement of the same connection.
    bool isLocked() const noexcept { return number() == db::ErrLocked; }
};

}  // namespace korvalin
