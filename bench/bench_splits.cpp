// The split commands on the benchmark history (by default 3000 stocks x 2520 days with
// about 300 planted splits, written by make_bench_history): times EstimateSplits,
// BuildSplitsList, RemoveSplitsCoefficients and UpdateSplitsCoefficients, and counts the
// planted splits found with their factors.
//
//   bench_splits [--csv PATH --splits PATH] [--keep FOLDER] [--db History.mdb]
//
// Without --csv the history is generated into a temporary folder first. History.mdb is
// made from it by the import, outside the timed part; --db uses a History.mdb made before.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "db/Database.h"
#include "import/ColumnAnalysis.h"
#include "history/DataSource.h"
#include "import/ImportPipeline.h"
#include "shell/Session.h"
#include "splits/SplitCoefficients.h"
#include "splits/SplitEstimation.h"

using korvalin::bench::ProgramDir;
// Messages of the commands go to standard error.
struct SilentUserInterface : korvalin::bench::BenchUserInterface {
    SilentUserInterface() : BenchUserInterface(true) {}
};

namespace {

using namespace korvalin;
using Clock = std::chrono::steady_clock;

// Runs the callable once and returns its elapsed wall time in seconds. Results leave through
// variables the lambda captures by reference, and an exception passes straight through, so a step
// that fails prints no figure.
template <class F>
double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string csv, splitsCsv, keep, givenDb;
    // Options are read as name and value pairs. The bound i + 1 < argc guarantees a value behind
    // each name; an unknown pair is skipped, and so is a lone last argument.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--csv") csv = argv[i + 1];
        else if (a == "--splits") splitsCsv = argv[i + 1];
        else if (a == "--keep") keep = argv[i + 1];
        else if (a == "--db") givenDb = argv[i + 1];
    }
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        keep.empty() ? std::filesystem::temp_directory_path() / ("korvalin-bench-splits-" + std::to_string(getpid()))
                     : std::filesystem::path(keep);
    std::filesystem::create_directories(folder);
    try {
        // Generating replaces a path given with --splits too, since the planted list must belong
        // to the history just made. With --db alone no list is set, and the comparison at the end
        // is left out.
        if (csv.empty() && givenDb.empty()) {
            csv = (folder / "BenchHist.csv").string();
            splitsCsv = (folder / "BenchSplits.csv").string();
            const std::string command = ProgramDir() + "/make_bench_history --out '" + csv + "' --splits-out '" + splitsCsv + "'";
            const double s = Seconds([&] {
                // A nonzero exit status becomes an exception, so the handler at the end of main
                // reports it and the program returns 1.
                if (std::system(command.c_str()) != 0) throw std::runtime_error("make_bench_history failed");
            });
            std::printf("generate history:          %6.2f s\n", s);
        }
        // The import makes History.mdb beside the imported file.
        const std::string dbPath =
            givenDb.empty() ? (std::filesystem::absolute(csv).parent_path() / "History.mdb").string() : givenDb;
        SilentUserInterface ui;
        Session session(ui, RegionalSettings{});
        session.LogFile.Begin((folder / "TorvaneLog.txt").string());
        if (givenDb.empty()) {
            ImportSummary summary;
            const double build = Seconds([&] {
                // The structure and the import path are set before DerivePaths, and the analysis
                // and the import then work on the session's paths.
                session.DataStructure = 1;
                session.ImportPath = std::filesystem::absolute(csv).string();
                DerivePaths(session);
                const ColumnAnalysis analysis = AnalyzeImportFile(session, session.ImportPath);
                const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, analysis.ColumnTypes, session.Regional);
                if (!mapping) throw std::runtime_error("the columns of " + csv + " were refused");
                summary = RunImport(session, *mapping);
            });
            // The path is compared as well because dbPath was worked out here separately: had the
            // import written elsewhere, the steps below would time another file.
            if (!summary.completed || session.HistoryDbPath != dbPath)
                throw std::runtime_error("the import of " + csv + " did not complete");
            std::printf("import:                    %6.2f s (%ld lines, not part of the figures below)\n", build,
                        summary.linesRead);
        }
        splits::SplitEstimate estimate;
        // From here each step works on dbPath itself, not on a copy, a database given with --db
        // included. The order matters: the first update follows the removal, the second meets
        // coefficients already there.
        const double tEstimate = Seconds([&] { estimate = splits::EstimateSplits(session, dbPath); });
        std::printf("EstimateSplits:            %6.2f s (%ld events, %ld pseudo splits)\n", tEstimate, estimate.events,
                    estimate.pseudoSplits);
        long entries = 0;
        const double tList = Seconds([&] { entries = splits::BuildSplitsList(session, dbPath); });
        std::printf("BuildSplitsList:           %6.2f s (%ld entries)\n", tList, entries);
        const double tRemove = Seconds([&] { splits::RemoveSplitsCoefficients(session, dbPath); });
        std::printf("RemoveSplitsCoefficients:  %6.2f s\n", tRemove);
        const double tUpdate = Seconds([&] { splits::UpdateSplitsCoefficients(session, dbPath); });
        std::printf("UpdateSplitsCoefficients:  %6.2f s\n", tUpdate);
        const double tUpdate2 = Seconds([&] { splits::UpdateSplitsCoefficients(session, dbPath); });
        std::printf("UpdateSplitsCoefficients:  %6.2f s (again, coefficients in place)\n", tUpdate2);

        if (!splitsCsv.empty()) {
            // Both sets hold whole lines of symbol, date and factor, compared as text, so a split
            // at the right date with another factor is no hit. Repeated lines count once.
            std::set<std::string> planted, found;
            std::ifstream in(splitsCsv);
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) planted.insert(line);
            db::Database db = db::Database::Open(dbPath);
            auto r = db.query("SELECT Symbol, TradeDate, SplitsCoef FROM SplitsEvents");
            for (; !r.eof(); r.moveNext())
                found.insert(r.field(0).asText() + "," + r.field(1).asText() + "," + r.field(2).asText());
            long hit = 0;
            // With 300 planted, 310 found and 290 hits, 10 planted splits were missed and 20
            // events match no planted line.
            for (const auto& p : planted) hit += found.count(p) ? 1 : 0;
            std::printf("planted splits found with their factor: %ld of %zu (%zu events in all)\n", hit, planted.size(),
                        found.size());
        }
        session.LogFile.End();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_splits: %s\n", e.what());
        return 1;
    }
    // Reached only on success: after an exception the folder stays, with its log. The session has
    // ended with the try block, so nothing of it still uses the folder. A History.mdb made beside
    // a file given with --csv is kept unless that file lies in this folder.
    if (keep.empty()) std::filesystem::remove_all(folder);
    return 0;
}
