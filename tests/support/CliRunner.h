#pragma once
// Runs the built korvalin-cli (found through KORVALIN_BIN_DIR, which ctest sets) as a
// separate process with the C locale, without a shell.
#include <string>
#include <vector>

namespace korvalin::test {

struct CliRun {
    int status;       // exit status; -1 when the program did not exit normally
    std::string out;  // standard output, and standard error when asked for
};

// True when the tests run through ctest and the executable can be found.
bool CliAvailable();
CliRun RunCli(const std::vector<std::string>& args, bool withStandardError = false);
// The built korvalin-cli, and RunCli with a copy of it elsewhere (another program folder).
std::string CliPath();
CliRun RunCliAt(const std::string& program, const std::vector<std::string>& args, bool withStandardError = false);

}  // namespace korvalin::test
