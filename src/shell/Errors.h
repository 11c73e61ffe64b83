#pragma once
// The arithmetic failures and checked arithmetic. The failure numbers, their standard
// descriptions and FileError live with the rest of the hierarchy in db/Error.h, since the
// database layer raises file failures as well.
#include <string>

#include "db/Error.h"

namespace korvalin {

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
