#pragma once
// Runs korvalin-cli in-process (cli::Run) with the C locale and captured output, and the
// built program itself as a separate process, without a shell.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace korvalin::test {

struct CliRun {
    int status;       // exit status; -1 when the program did not exit normally
    std::string out;  // standard output, and standard error when asked for (in the order written)
};

// The command line in a program folder of its own (the log goes there; the demonstration
// sample of the source tree lies there).
CliRun RunCli(const std::vector<std::string>& args, bool withStandardError = false);
// The command line with the given program folder.
CliRun RunCliIn(const std::string& programDir, const std::vector<std::string>& args, bool withStandardError = false);

// The built korvalin-cli (found through KORVALIN_BIN_DIR, which ctest sets), run as a process.
std::string CliPath();
// `whileRunning` is called with the process id on a thread of its own while the output is read
// (to signal the program in the middle of its work).
CliRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::function<void(pid_t)>& whileRunning = {});

}  // namespace korvalin::test
