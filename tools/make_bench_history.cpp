// make_bench_history: writes the benchmark history, by default 3000 stocks over 2520
// weekday trading days (7.56 million lines "SYMBOL,YYYY-MM-DD,price,volume"), every stock
// trading every day. Prices follow a market factor, a sector factor and a stock's own
// noise, so stocks of one sector move together; about one stock in ten gets a planted
// 2:1 or 3:2 split (the price drops by the factor, the volume rises by it). The output is
// the same for the same options on every machine.
//
//   make_bench_history [--stocks N] [--days N] [--sectors N] [--splits N] [--seed N]
//                      [--out PATH] [--splits-out PATH]
//
// --splits-out writes the planted splits as "SYMBOL,YYYY-MM-DD,factor" lines, the date
// being the last trading day before the split.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QuoteGenerator.h"

namespace {

using korvalin::tools::LineWriter;
using korvalin::tools::Random;

struct Options {
    long stocks = 3000;
    long days = 2520;
    long sectors = 12;
    long splits = -1;  // default: one stock in ten
    unsigned long long seed = 20240102;
    std::string out = "BenchHist.csv";
    std::string splitsOut;
};

void Usage() {
    std::fputs(
        "Usage: make_bench_history [--stocks N] [--days N] [--sectors N] [--splits N] [--seed N]\n"
        "                          [--out PATH] [--splits-out PATH]\n"
        "Writes SYMBOL,YYYY-MM-DD,price,volume lines (default 3000 stocks x 2520 weekdays to BenchHist.csv).\n",
        stderr);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") return false;
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        char* end = nullptr;
        if (a == "--out") o.out = v;
        else if (a == "--splits-out") o.splitsOut = v;
        else if (a == "--seed") o.seed = std::strtoull(v, &end, 10);
        else {
            const long n = std::strtol(v, &end, 10);
            if (!end || *end || n < 0) return false;
            if (a == "--stocks") o.stocks = n;
            else if (a == "--days") o.days = n;
            else if (a == "--sectors") o.sectors = std::max(1L, n);
            else if (a == "--splits") o.splits = n;
            else return false;
        }
    }
    if (o.stocks < 1 || o.stocks > 26L * 26 * 26 * 26 || o.days < 1) return false;
    if (o.splits < 0) o.splits = o.stocks / 10;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        Usage();
        return 1;
    }
    try {
        Random rng(o.seed);
        const std::vector<std::string> dates = korvalin::tools::WeekdayDates(2015, 1, 5, o.days);

        // Daily factors shared by all stocks and by the stocks of each sector.
        std::vector<double> market(static_cast<size_t>(o.days));
        for (auto& m : market) m = 0.0001 + 0.006 * rng.Normal();
        std::vector<std::vector<double>> sector(static_cast<size_t>(o.sectors), std::vector<double>(market.size()));
        for (auto& s : sector)
            for (auto& x : s) x = 0.008 * rng.Normal();

        // Planted splits: distinct stocks, a day away from both ends, 2:1 or 3:2.
        std::map<long, std::pair<long, double>> splitOf;  // stock -> (first day after the split, factor)
        const long margin = std::min(20L, o.days / 4);
        if (o.days - 2 * margin > 1) {
            while (static_cast<long>(splitOf.size()) < std::min(o.splits, o.stocks)) {
                const long stock = rng.Below(o.stocks);
                const long day = margin + 1 + rng.Below(o.days - 2 * margin - 1);
                const double factor = rng.Uniform() < 0.6 ? 2.0 : 1.5;
                splitOf.emplace(stock, std::make_pair(day, factor));
            }
        }

        LineWriter out(o.out);
        std::vector<std::string> splitLines;
        char line[96];
        for (long i = 0; i < o.stocks; ++i) {
            const std::string symbol = korvalin::tools::TickerOf(i);
            const auto& sec = sector[static_cast<size_t>(i % o.sectors)];
            const double beta = 0.7 + 0.6 * rng.Uniform();
            const double ownSigma = 0.006 + 0.008 * rng.Uniform();
            double price = 15.0 + 135.0 * rng.Uniform();
            const double baseVolume = std::exp(std::log(20000.0) + 3.0 * rng.Uniform());
            double scale = 1.0;
            const auto split = splitOf.find(i);
            for (long d = 0; d < o.days; ++d) {
                if (d > 0) price *= std::exp(beta * market[static_cast<size_t>(d)] + sec[static_cast<size_t>(d)] +
                                             ownSigma * rng.Normal());
                price = std::clamp(price, 0.5, 5000.0);
                if (split != splitOf.end() && d == split->second.first) {
                    scale = split->second.second;
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "%s,%s,%g\n", symbol.c_str(),
                                  dates[static_cast<size_t>(d - 1)].c_str(), scale);
                    splitLines.emplace_back(buffer);
                }
                const double volume = std::floor(baseVolume * scale * std::exp(0.35 * rng.Normal())) + 1.0;
                char priceText[32];
                korvalin::tools::FormatPrice(priceText, sizeof priceText, price / scale);
                const int n = std::snprintf(line, sizeof line, "%s,%s,%s,%.0f\n", symbol.c_str(),
                                            dates[static_cast<size_t>(d)].c_str(), priceText, volume);
                out.Append(line, static_cast<size_t>(n));
            }
        }
        out.Close();
        if (!o.splitsOut.empty()) {
            std::sort(splitLines.begin(), splitLines.end());
            LineWriter s(o.splitsOut);
            for (const auto& l : splitLines) s.Append(l);
            s.Close();
        }
        std::fprintf(stderr, "make_bench_history: %ld stocks x %ld days, %zu splits -> %s\n", o.stocks, o.days,
                     splitLines.size(), o.out.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_bench_history: %s\n", e.what());
        return 2;
    }
    return 0;
}
