#pragma once
// The C library's number format switched to a locale with a decimal comma for the life of
// the object, as QApplication leaves it under such a system locale; "C" again afterwards.
#include <string>

#include "support/TempDir.h"

namespace korvalin::test {

class CommaLocale {
public:
    // Takes an installed de_DE or fr_FR locale, else compiles de_DE into a temporary folder
    // with localedef (no root needed); active() tells whether either worked.
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    TempDir dir_;
    std::string name_;
};

}  // namespace korvalin::test
