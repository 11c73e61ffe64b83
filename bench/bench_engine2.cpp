// The correlations and trend groups of a 3000-stock market over 252 analysed days, the
// densest case included (limit 0), on trend curves of generated series: a market factor,
// twelve sector factors and each stock's own walk. Prints the time of each step, the rows
// and groups it made and the peak memory.
//
//   bench_engine2 [--stocks N] [--days N] [--limit X]...
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/Correlations.h"
#include "analysis/TrendApproximation.h"
#include "analysis/TrendGroups.h"
#include "db/Database.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"

namespace {

using namespace korvalin;
using Clock = std::chrono::steady_clock;

class QuietUserInterface : public UserInterface {
public:
    void MessageBox(const std::string&, const std::string&) override {}
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string ChooseFile(const std::string&, const std::string&) override { return {}; }
    void Beep() override {}
    void SetCaption(const std::string&) override {}
    void SetProgress(float) override {}
    void SetBusy(bool) override {}
    void ProcessEvents() override {}
    [[noreturn]] void EndProgram(int status) override { std::exit(status); }
};

// A fixed pseudo-random sequence (splitmix64), the same on every machine.
struct Random {
    std::uint64_t state;
    double Uniform() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
    }
    double Normal() {
        double u = Uniform();
        while (u <= 0.0) u = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * Uniform());
    }
};

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    int stocks = 3000, days = 252;
    std::vector<float> limits;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--stocks") stocks = std::atoi(argv[i + 1]);
        else if (a == "--days") days = std::atoi(argv[i + 1]);
        else if (a == "--limit") limits.push_back(std::strtof(argv[i + 1], nullptr));
    }
    if (limits.empty()) limits = {0.7071068f, 0.0f};

    QuietUserInterface ui;
    Session s(ui, RegionalSettings{});
    AnalysisWindows& w = s.Analysis.Windows;
    w.DisplayFrom = 1;
    w.DisplayTo = days;
    w.DayCount = days;
    w.AnalyzeFrom = 1;
    w.AnalyzeTo = days;
    WorkingMatrices& m = s.Analysis.Matrices;
    AllocateMatrices(m, stocks, days);
    m.StockCount = stocks;

    // Relative prices (100 on the first day) of walks made of a market, a sector and an own part.
    Random rng{20240102};
    const int sectors = 12;
    std::vector<std::vector<double>> factor(sectors + 1, std::vector<double>(days + 1, 0.0));
    for (auto& f : factor)
        for (int d = 2; d <= days; ++d) f[d] = f[d - 1] + 0.01 * rng.Normal();
    for (int i = 1; i <= stocks; ++i) {
        const int sector = 1 + i % sectors;
        double own = 0.0;
        for (int d = 1; d <= days; ++d) {
            if (d > 1) own += 0.012 * rng.Normal();
            const double logPrice = 0.6 * factor[0][d] + 1.0 * factor[sector][d] + own;
            m.SeriesMatrix(d, m.StockColumnBase + i) = static_cast<float>(100.0 * std::exp(logPrice));
        }
    }
    const int terms = std::min(50, static_cast<int>(std::nearbyint(days / 5.0)));
    auto start = Clock::now();
    BuildTrendBasis(s, kTrendBasisColumn, terms);
    ReplaceSeriesByTrend(s, 0.0002f, 1);
    std::printf("stocks %d, analysed days %d, trend curves (%d polynomials): %.3f s\n", stocks, days, terms,
                Seconds(start));

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvalin-bench-engine2";
    std::filesystem::create_directories(folder);
    for (float limit : limits) {
        s.ResultsDbPath = (folder / "Results.mdb").string();
        std::filesystem::remove(s.ResultsDbPath);
        db::Database::Create(s.ResultsDbPath, {.journal = false}).close();

        start = Clock::now();
        const CorrelationRows rows = BuildCorrelations(s, s.ResultsDbPath, "Correlations", limit);
        const double correlations = Seconds(start);
        start = Clock::now();
        BuildTrendGroups(s, s.ResultsDbPath, rows);
        const double groups = Seconds(start);

        db::Database db = db::Database::Open(s.ResultsDbPath);
        db::Result count = db.query("SELECT count(DISTINCT CASE WHEN GroupNum >= 1 THEN GroupNum END) AS G, "
                                   "sum(GroupNum = -1) AS O FROM Groups");
        const long groupCount = static_cast<long>(count.field("G").asDouble());
        const long orphans = static_cast<long>(count.field("O").asDouble());
        std::printf("limit %.7g: BuildCorrelations %.3f s (%zu rows), BuildTrendGroups %.3f s (%ld groups, %ld orphans),"
                    " together %.3f s; peak memory %ld MB\n",
                    static_cast<double>(limit), correlations, rows.size(), groups, groupCount, orphans,
                    correlations + groups, PeakMegabytes());
    }
    std::filesystem::remove_all(folder);
    return 0;
}
