/*
 * Raises an ArithmeticError at the calculation that would otherwise hand on an infinity or NaN.
 */
#include "shell/Errors.h"

#include <cmath>

namespace korvalin {

double CheckedDivide(double numerator, double denominator, const char* what) {
    // Tested first, so 0/0 is a division by zero, not an overflow.
    if (denominator == 0.0) throw ArithmeticError(err::DivisionByZero, what ? what : "");
    const double q = numerator / denominator;
    if (!std::isfinite(q)) throw ArithmeticError(err::Overflow, what ? what : "");
    return q;
}

float CheckedSingle(double value, const char* what) {
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) throw ArithmeticError(err::Overflow, what ? what : "");
    return f;
}

}  // namespace korvalin
