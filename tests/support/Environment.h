#pragma once
// Environment variables set (or unset) for one test and restored at its end.
#include <map>
#include <optional>
#include <string>

namespace korvalin::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` to `value`, or unsets it for nullopt, until the end of this object.
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> saved_;  // the values before the first Set
};

}  // namespace korvalin::test
