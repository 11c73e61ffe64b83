#pragma once
// The one failure hierarchy of the program: every engine, file and arithmetic failure is
// an Error with a number and a description, caught only at the guarded operations and at
// the front ends' command boundary.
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

// A failure reported by the database engine or by this layer's own checks.
class DbError : public Error {
public:
    using Error::Error;
};

namespace db {
// Numbers of the failures this layer raises itself; SQLite's own result codes are
// offset by SqliteErrorBase so that they keep a range of their own.
inline constexpr long ErrTableExists = 3010;
inline constexpr long ErrNoCurrentRecord = 3021;
inline constexpr long ErrItemNotFound = 3265;
inline constexpr long ErrDataTypeConversion = 3421;
inline constexpr long SqliteErrorBase = 20000;
}  // namespace db

}  // namespace korvalin
