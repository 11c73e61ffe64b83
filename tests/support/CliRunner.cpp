#include "support/CliRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace korvalin::test {

std::string CliPath() {
    const char* bin = std::getenv("KORVALIN_BIN_DIR");
    return std::string(bin ? bin : ".") + "/korvalin-cli";
}

bool CliAvailable() { return std::getenv("KORVALIN_BIN_DIR") != nullptr && ::access(CliPath().c_str(), X_OK) == 0; }

CliRun RunCli(const std::vector<std::string>& args, bool withStandardError) {
    return RunCliAt(CliPath(), args, withStandardError);
}

CliRun RunCliAt(const std::string& program, const std::vector<std::string>& args, bool withStandardError) {
    std::vector<std::string> argv = {program, "--locale", "C"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) return {-1, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        if (withStandardError) {
            ::dup2(fds[1], STDERR_FILENO);
        } else {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
        }
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(program.c_str(), raw.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace korvalin::test
