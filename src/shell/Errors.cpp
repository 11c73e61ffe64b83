#include "shell/Errors.h"

#include <cmath>

namespace korvalin {

std::string StandardErrorDescription(long number) {
    switch (number) {
        case err::InvalidArgument: return "Invalid procedure call or argument";
        case err::Overflow: return "Overflow";
        case err::OutOfMemory: return "Out of memory";
        case err::SubscriptOutOfRange: return "Subscript out of range";
        case err::DivisionByZero: return "Division by zero";
        case err::TypeMismatch: return "Type mismatch";
        case err::InternalError: return "Internal error";
        case err::BadFileName: return "Bad file name or number";
        case err::FileNotFound: return "File not found";
        case err::DeviceIoError: return "Device I/O error";
        case err::InputPastEnd: return "Input past end of file";
        case err::PathFileAccess: return "Path/File access error";
        case err::PathNotFound: return "Path not found";
        default: return {};
    }
}

std::string FileError::Describe(long number, const std::string& path, const std::string& what) {
    std::string text = StandardErrorDescription(number);
    if (!path.empty()) text += ": " + path;
    if (!what.empty()) text += " (" + what + ")";
    return text;
}

double CheckedDivide(double numerator, double denominator, const char* what) {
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
