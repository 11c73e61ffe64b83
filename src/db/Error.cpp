/*
 * Maps run-time error numbers to their standard texts and builds the descriptions of file failures
 * on top of them. A FileError passes its number, path and detail through Describe while its base
 * is still being constructed, so the finished text reaches both the exception and its description.
 */
#include "db/Error.h"

namespace korvalin {

std::string StandardErrorDescription(long number) {
    switch (number) {
        case err::InvalidArgument:
            return "Invalid procedure call or argument";
        case err::Overflow:
            return "Overflow";
        case err::OutOfMemory:
            return "Out of memory";
        case err::SubscriptOutOfRange:
            return "Subscript out of range";
        case err::DivisionByZero:
            return "Division by zero";
        case err::TypeMismatch:
            return "Type mismatch";
        case err::InternalError:
            return "Internal error";
        case err::BadFileName:
            return "Bad file name or number";
        case err::FileNotFound:
            return "File not found";
        case err::DeviceIoError:
            return "Device I/O error";
        case err::InputPastEnd:
            return "Input past end of file";
        case err::PathFileAccess:
            return "Path/File access error";
        case err::PathNotFound:
            return "Path not found";
        default:
            return {};
    }
}

// Parts that are empty drop out together with their punctuation: number 53 with path "a.csv" and
// detail "gone" gives "File not found: a.csv (gone)", and without the detail "File not found:
// a.csv".
std::string FileError::Describe(long number, const std::string& path, const std::string& what) {
    std::string text = StandardErrorDescription(number);
    if (!path.empty()) text += ": " + path;
    if (!what.empty()) text += " (" + what + ")";
    return text;
}

FileError FolderInPlaceOfFile(const std::string& path) {
    return FileError(err::PathFileAccess, path, kFolderInPlaceOfFileText);
}

}  // namespace korvalin
