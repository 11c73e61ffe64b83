#pragma once
// The program's failure numbers and the two failure kinds beside the engine's DbError.
// Numbers below 1000 are those of the classic run-time library, so that a user who reads
// "Error 53" finds the usual meaning; engine failures carry their own range (db/Error.h).
#include <string>

#include "db/Error.h"

namespace korvalin {

namespace err {
inline constexpr long InvalidArgument = 5;    // invalid procedure call or argument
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
// Engine failures raised by the database layer itself (db/Error.h): 3010 table exists,
// 3021 no current record, 3024 file not found, 3204 database exists, 3265 unknown field,
// 3421 data type conversion; SQLite's result codes come as SqliteErrorBase + code.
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

// An arithmetic failure: division by zero, overflow, a result that is not a number.
class ArithmeticError : public Error {
public:
    explicit ArithmeticError(long number = err::DivisionByZero, const std::string& detail = {})
        : Error(number, StandardErrorDescription(number) + (detail.empty() ? "" : " (" + detail + ")")) {}
};

// Divides, failing as an arithmetic error instead of producing an infinity or NaN: a
// division by zero for a zero denominator, an overflow for a result out of range.
double CheckedDivide(double numerator, double denominator, const char* what = nullptr);
// The value as a 32-bit float; an overflow when it is out of that range (or not a number)
// instead of an infinity that would surface steps later as a misleading failure.
float CheckedSingle(double value, const char* what = nullptr);

}  // namespace korvalin
