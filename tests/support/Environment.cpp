/*
 * Remembers a variable's state before changing it and puts every remembered state back on
 * destruction.
 */
#include "support/Environment.h"

#include <cstdlib>

namespace korvalin::test {

namespace {
void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}
}  // namespace

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) Apply(name, value);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first Set of a name saves: after A, then B, then C, A returns. A nullopt marks a
    // variable that was unset, not empty.
    if (!saved_.contains(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Apply(name, value);
}

}  // namespace korvalin::test
