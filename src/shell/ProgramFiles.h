#pragma once
// The files the program ships beside its executables (the demonstration sample, the help
// page, the chart font). An installed program keeps them in <prefix>/share/korvalin/ instead,
// which lies at ../share/korvalin/ from its bin/ folder.
#include <optional>
#include <string>

namespace korvalin {

inline constexpr const char* kInstalledDataDir = "../share/korvalin/";

// The shipped file `name`: beside the program (`appDir`, ending with the separator), else in
// the installed data folder; as an absolute path. Nothing when neither holds it.
std::optional<std::string> FindProgramFile(const std::string& appDir, const std::string& name);

}  // namespace korvalin
