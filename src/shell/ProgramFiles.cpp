#include "shell/ProgramFiles.h"

#include <filesystem>
#include <system_error>

namespace korvalin {

std::optional<std::string> FindProgramFile(const std::string& appDir, const std::string& name) {
    namespace fs = std::filesystem;
    for (const std::string& candidate : {appDir + name, appDir + kInstalledDataDir + name}) {
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        const fs::path absolute = fs::absolute(candidate, ec);
        return (ec ? fs::path(candidate) : absolute).lexically_normal().string();
    }
    return std::nullopt;
}

}  // namespace korvalin
