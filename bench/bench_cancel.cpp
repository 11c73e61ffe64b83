// bench_cancel: how soon the long commands stop after a cancel, on the benchmark history.
// For each command it prints the longest time between two moments the window events run
// (the windows' "Cancel" is seen only then) over a whole run, and the time from a cancel
// requested at several moments of a run until the command has returned: at displays of the
// bar, and at moments of the run's time from another thread (as a signal or a click comes,
// inside a single long statement too).
//
//   bench_cancel [--history PATH] [--work DIR] [--csv PATH] [--statements-uninterrupted]
//
// --statements-uninterrupted runs without the statements' interrupt check, for comparison.
// The History.mdb (default /tmp/korvalin-bench/History.mdb) is copied into DIR (default
// /tmp/korvalin-cancel-bench) and worked on there; --csv adds the import of that file.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "charts/ChartRenderer.h"
#include "commands/AnalysisCommands.h"
#include "commands/ImportCommands.h"
#include "commands/SplitsCommands.h"
#include "db/Database.h"
#include "history/DataSource.h"
#include "import/ColumnAnalysis.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "shell/Cancellation.h"
#include "shell/Session.h"

using namespace korvalin;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Records when the events run and requests the cancel at the n-th display of the bar.
struct TimingInterface : bench::BenchUserInterface {
    TimingInterface() : BenchUserInterface(false) {}
    void SetProgress(float) override {
        if (++displays == cancelAt) {
            RequestCancel();
            requested = Clock::now();
        }
    }
    void ProcessEvents() override {
        const auto now = Clock::now();
        if (last != Clock::time_point{})
            longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    size_t displays = 0, cancelAt = 0;
    Clock::time_point requested{}, last{};
    double longestGap = 0.0;
};

struct Figures {
    double seconds = 0, longestGap = 0, slowestStop = 0, slowestTimedStop = 0;
    size_t displays = 0;
};

// A whole run, then runs cancelled at 1/8, 2/8, ... of its displays.
Figures Measure(TimingInterface& ui, const std::function<commands::Outcome()>& command) {
    Figures f;
    ui = TimingInterface();
    auto start = Clock::now();
    if (const commands::Outcome whole = command(); !whole.done())
        std::fprintf(stderr, "the whole run did not end done (status %d): %s%s\n", static_cast<int>(whole.status),
                     whole.warning.c_str(), whole.fatal ? whole.fatal->text.c_str() : "");
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.longestGap = ui.longestGap;
    f.displays = ui.displays;
    for (int eighth = 1; eighth < 8; ++eighth) {
        ui = TimingInterface();
        ui.cancelAt = std::max<size_t>(1, f.displays * static_cast<size_t>(eighth) / 8);
        const commands::Outcome outcome = command();
        const double stop = std::chrono::duration<double>(Clock::now() - ui.requested).count();
        if (!outcome.cancelled()) std::fprintf(stderr, "the run cancelled at %zu was not cancelled\n", ui.cancelAt);
        f.slowestStop = std::max(f.slowestStop, stop);
        ClearCancelRequest();
    }
    // Requests at 1/16, 3/16, ... 15/16 of the whole run's time, from a thread.
    for (int sixteenth = 1; sixteenth < 16; sixteenth += 2) {
        ui = TimingInterface();
        const auto delay = std::chrono::duration<double>(f.seconds * sixteenth / 16.0);
        Clock::time_point requested{};
        std::thread requester([&] {
            std::this_thread::sleep_for(delay);
            requested = Clock::now();
            RequestCancel();
        });
        const commands::Outcome outcome = command();
        const auto returned = Clock::now();
        requester.join();
        if (outcome.cancelled())
            f.slowestTimedStop =
                std::max(f.slowestTimedStop, std::chrono::duration<double>(returned - requested).count());
        else
            std::fprintf(stderr, "the run ended before the request after %.3f s\n", delay.count());
        ClearCancelRequest();
    }
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf(
        "%-22s whole run %6.2f s, %5zu displays, longest time without events %.3f s, slowest stop %.3f s "
        "(at displays), %.3f s (at moments)\n",
        name, f.seconds, f.displays, f.longestGap, f.slowestStop, f.slowestTimedStop);
}

}  // namespace

int main(int argc, char** argv) {
    std::string history = "/tmp/korvalin-bench/History.mdb", work = "/tmp/korvalin-cancel-bench", csv;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--statements-uninterrupted") db::SetInterruptCheck(nullptr);
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--history") history = argv[i + 1];
        if (option == "--work") work = argv[i + 1];
        if (option == "--csv") csv = argv[i + 1];
    }
    const std::unique_ptr<QGuiApplication> painting = StartChartPainting(argc, argv);
    fs::create_directories(work);
    const std::string copy = work + "/History.mdb";
    fs::copy_file(history, copy, fs::copy_options::overwrite_existing);

    TimingInterface ui;
    Session s(ui, RegionalSettings{});
    s.LogFile.Begin(work + "/TorvaneLog.txt");
    bench::SetUpMarketRun(s, copy, "RESULTS");
    ProcessingParameters dialog(s);
    const double upper = static_cast<double>(s.Analysis.Calendar.upperDateNum);
    dialog.SetMarketAnalysis();
    dialog.SetDays(upper - 251, upper, upper - 251, upper);

    Print("calendar", Measure(ui, [&] { return commands::PrepareAnalysis(s); }));
    Print("analysis (market, 252)", Measure(ui, [&] { return commands::RunAnalysis(s, {dialog, {}, nullptr, {}}); }));
    Print("splits list", Measure(ui, [&] { return commands::ListSplits(s, {copy}); }));
    Print("split estimation", Measure(ui, [&] { return commands::EstimateSplits(s, {copy}); }));
    Print("split update", Measure(ui, [&] { return commands::UpdateSplits(s, {copy}); }));
    Print("split removal", Measure(ui, [&] { return commands::RemoveSplits(s, {copy}); }));
    if (!csv.empty()) {
        s.DataStructure = 1;
        s.ImportPath = fs::absolute(csv).string();
        s.HistoryDbPath.clear();
        DerivePaths(s);
        s.HistoryDbPath = copy;
        s.DataDir = work + "/";
        const ColumnAnalysis analysis = AnalyzeImportFile(s, s.ImportPath);
        const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, analysis.ColumnTypes, s.Regional);
        Print("import", Measure(ui, [&] { return commands::ImportWithColumns(s, {*mapping, {}}); }));
    }
    return 0;
}
