// bench_export: the export of the results' Relative table as CSV, on the results of the
// benchmark history with every day displayed (3000 stocks x 2520 trading days: 7.56 M rows),
// with the point and with the decimal comma. Each run is a child process of its own, so its
// peak memory is its own.
//
//   bench_export [--work DIR]
//
// The results are those bench_analysis leaves in DIR/RESULTS-portfolio (default DIR
// /tmp/korvalin-bench); when they are missing its portfolio run makes them (the History.mdb
// must be there: bench_analysis builds it).
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "commands/ExportCommands.h"
#include "shell/Session.h"

namespace fs = std::filesystem;
using namespace korvalin;
using korvalin::bench::Seconds;

namespace {

int RunOne(const std::string& work, char decimal) {
    bench::BenchUserInterface ui;
    Session s(ui, RegionalSettings{});
    SetDataFolderPaths(s, work + "/");
    s.HistoryDbPath = s.DataDir + "History.mdb";
    s.ResultsDir = s.DataDir + "RESULTS-portfolio/";
    s.ResultsDbPath = s.ResultsDir + "Results.mdb";
    commands::ExportRequest request;
    request.tables = {"Relative"};
    request.folder = work + "/export-csv";
    request.format.decimal = decimal;
    request.format.separator = decimal == ',' ? ';' : ',';
    const auto start = bench::Clock::now();
    const commands::ExportOutcome outcome = commands::ExportTables(s, request);
    const double seconds = Seconds(start);
    if (!outcome.done() || outcome.tables.size() != 1) {
        std::fprintf(stderr, "export refused: %s\n", outcome.warning.c_str());
        return 1;
    }
    const auto& t = outcome.tables[0];
    std::printf("Relative, decimal '%c': %lld rows, %.0f MB of CSV in %.2f s, peak memory %.0f MB\n", decimal,
                static_cast<long long>(t.rows), static_cast<double>(fs::file_size(t.path)) / (1024.0 * 1024.0), seconds,
                bench::PeakMemoryMb());
    fs::remove_all(request.folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string work = "/tmp/korvalin-bench", run;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--work" && i + 1 < argc)
            work = argv[++i];
        else if (a == "--run" && i + 1 < argc)
            run = argv[++i];
    }
    try {
        if (!run.empty()) return RunOne(work, run[0]);
        if (!fs::exists(work + "/RESULTS-portfolio/Results.mdb")) {
            const std::string analysis = (fs::path(bench::ProgramDir()) / "bench_analysis").string();
            if (bench::Spawn({analysis, "--work", work, "--run", "portfolio"}) != 0) {
                std::fprintf(stderr, "could not make the results with %s\n", analysis.c_str());
                return 1;
            }
        }
        const std::string self = fs::canonical("/proc/self/exe").string();
        for (const char* decimal : {".", ","})
            if (bench::Spawn({self, "--work", work, "--run", decimal}) != 0) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 1;
    }
    return 0;
}
