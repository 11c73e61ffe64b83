// korvalin-cli: the batch front end. It runs the same commands as the windows.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "shell/Cancellation.h"
#include "shell/Failures.h"

namespace {

std::string ProgramDir() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::filesystem::current_path().string();
    buffer[n] = '\0';
    return std::filesystem::path(buffer).parent_path().string();
}

// The first Ctrl-C or SIGTERM asks the command to stop at its next progress step, where it
// puts its files back and says what it kept. A second one ends at once: that loses nothing,
// since History.mdb and the results are replaced by a rename only when whole; what is left is
// an unfinished History.mdb.korvalin-new or RESULTS.korvalin-new, which the next import or
// analysis removes.
void OnInterrupt(int) {
    if (korvalin::CancelRequested()) ::_exit(korvalin::kExitCancelled);
    korvalin::RequestCancel();
}

void CancelOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    CancelOnInterrupt();
    return korvalin::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, ProgramDir(),
                              ::isatty(STDERR_FILENO) != 0);
}
