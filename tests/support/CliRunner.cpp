/*
 * Runs the command line in two ways and returns status and output in the same form. The in-process
 * way calls cli::Run with string streams; the other forks, executes the program and reads both its
 * output streams through one pipe until they close.
 */
#include "support/CliRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "Cli.h"
#include "support/TempDir.h"

namespace korvalin::test {

CliRun RunCli(const std::vector<std::string>& args, bool withStandardError) {
    TempDir program;
    if (const char* data = std::getenv("KORVALIN_TEST_DATA")) {
        std::error_code ec;
        // The error code overload keeps a failed link from throwing; the run then goes on without
        // the sample.
        std::filesystem::create_symlink(std::filesystem::path(data) / "DemoHist.txt", program.path() / "DemoHist.txt",
                                        ec);
    }
    return RunCliIn(program.path().string(), args, withStandardError);
}

CliRun RunCliIn(const std::string& programDir, const std::vector<std::string>& args, bool withStandardError) {
    std::vector<std::string> argv = {"--locale", "C"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    // Passing the same stream twice keeps both kinds of output in the order written; otherwise the
    // error text is dropped.
    const int status = cli::Run(argv, out, withStandardError ? out : err, programDir);
    return {status, out.str()};
}

std::string CliPath() {
    const char* bin = std::getenv("KORVALIN_BIN_DIR");
    return std::string(bin ? bin : ".") + "/korvalin-cli";
}

CliRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::function<void(pid_t)>& whileRunning) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers refer to the strings in argv, which must stay unchanged until execv.
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) return {-1, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(program.c_str(), raw.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::thread watcher;
    if (whileRunning) watcher = std::thread([&] { whileRunning(pid); });
    std::string out;
    char buffer[4096];
    // Reading comes before waitpid, since a child that fills the pipe would block and never exit.
    // The loop ends once no process holds the write end, which is why the parent closes its own
    // copy first.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (watcher.joinable()) watcher.join();
    // A program ended by a signal gives -1; one that execv could not start gives 127.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace korvalin::test
