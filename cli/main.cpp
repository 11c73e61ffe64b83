// korvalin-cli: the batch front end. It runs the same commands as the windows.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"

namespace {

std::string ProgramDir() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::filesystem::current_path().string();
    buffer[n] = '\0';
    return std::filesystem::path(buffer).parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    return korvalin::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, ProgramDir(),
                              ::isatty(STDERR_FILENO) != 0);
}
