#pragma once
// What the benchmarks share: a user interface that answers nothing and shows messages on
// standard error, the clock, the peak memory and the folder of the executables.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "history/DataSource.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "shell/Failures.h"
#include "shell/Session.h"
#include "shell/UserInterface.h"

extern char** environ;

namespace korvalin::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The peak resident memory of this process image in MB (VmHWM: unlike ru_maxrss it does
// not carry a parent's peak over into a spawned program).
inline double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The folder of the running executable (the tools are built beside the benchmarks).
inline std::string ProgramDir() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    buffer[n] = '\0';
    return std::filesystem::path(buffer).parent_path().string();
}

// Runs a program (full path first) and waits for it; its exit status, or -1.
inline int Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Messages go to standard error (only when `verbose`); questions are cancelled; the end of
// the program shows the last message.
class BenchUserInterface : public UserInterface {
public:
    explicit BenchUserInterface(bool verbose = true) : verbose_(verbose) {}
    void MessageBox(const std::string& text, const std::string&) override {
        last_ = text;
        if (verbose_) std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string ChooseFile(const std::string&, const std::string&) override { return {}; }
    void Beep() override {}
    void SetCaption(const std::string&) override {}
    void SetProgress(float) override {}
    void SetBusy(bool) override {}
    void ProcessEvents() override {}
    bool StartDetached(const std::string&, const std::vector<std::string>&, const std::string&) override { return false; }
    const std::string& last() const { return last_; }

private:
    bool verbose_;
    std::string last_;
};

// A guarded operation that ended fatally ends the benchmark: its figures would mean nothing.
inline void EndOnFatal(const std::optional<FatalEnd>& end) {
    if (!end) return;
    std::fprintf(stderr, "the program ended (status %d): %s\n", kExitFatal, end->text.c_str());
    std::exit(kExitFatal);
}

// The benchmark's market run: the paths of the history's folder with the results in the
// folder `resultsFolder` of it, the calendar, and the market preset over the last 252
// trading days (with another correlation limit when one is given).
inline void SetUpMarketRun(Session& s, const std::string& history, const std::string& resultsFolder,
                           std::optional<double> correlation = std::nullopt) {
    SetDataFolderPaths(s, std::filesystem::path(history).parent_path().string() + "/");
    s.HistoryDbPath = history;
    s.ResultsDir = s.DataDir + resultsFolder + "/";
    s.ResultsDbPath = s.ResultsDir + s.ResultsDbFile;
    s.ReportPath = s.ResultsDir + "Korvalin.htm";
    LoadCalendar(s);
    ProcessingParameters dialog(s);
    const double upper = static_cast<double>(s.Analysis.Calendar.upperDateNum);
    dialog.SetMarketAnalysis();
    dialog.SetDays(upper - 251, upper, upper - 251, upper);
    if (correlation) dialog.SetCorrelation(*correlation);
    dialog.StoreWindows(s);
}

}  // namespace korvalin::bench
