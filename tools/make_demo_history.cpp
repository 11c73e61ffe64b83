// make_demo_history: writes the demonstration sample data/DemoHist.txt, a small market in
// "SYMBOL,YYYY-MM-DD,price,volume" lines, day by day. It holds what the program is meant
// to cope with: sectors whose prices move together (with their own trends), flat stocks,
// stocks listed late, one stock with too few days, market holidays on which only a few
// stocks trade, 2:1 and 3:2 splits (the price drops by the factor and the volume rises by
// it), rows with zero volume, and a few malformed lines. The output is the same on every
// machine.
//
//   make_demo_history [--out PATH] [--splits-out PATH]
//
// --splits-out lists the planted splits as "SYMBOL,YYYY-MM-DD,factor", the date being the
// last trading day before the split.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "QuoteGenerator.h"

namespace {

using korvalin::tools::LineWriter;
using korvalin::tools::Random;

constexpr long kStocks = 126;
constexpr long kDays = 320;
constexpr long kSectors = 8;
// Daily drift of each sector: some rise, some fall, some go sideways.
constexpr double kSectorDrift[kSectors] = {0.0012, 0.0006, 0.0, -0.0005, 0.0009, -0.0010, 0.0003, 0.0015};

struct Stock {
    std::string symbol;
    long sector = 0;
    double beta = 1.0, ownSigma = 0.01, price = 20.0, baseVolume = 1e5;
    long firstDay = 0;          // listed from this day on
    long lastDay = kDays - 1;
    bool flat = false;          // the price never moves
    long splitDay = -1;         // first day on the new scale
    double splitFactor = 1.0;
    long tradeEvery = 1;        // trades only on every n-th day
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = "DemoHist.txt", splitsOut;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") out = argv[i + 1];
        else if (a == "--splits-out") splitsOut = argv[i + 1];
        else {
            std::fputs("Usage: make_demo_history [--out PATH] [--splits-out PATH]\n", stderr);
            return 1;
        }
    }
    try {
        Random rng(19990104);
        const std::vector<std::string> dates = korvalin::tools::WeekdayDates(2023, 1, 2, kDays);

        std::vector<Stock> stocks(kStocks);
        for (long i = 0; i < kStocks; ++i) {
            Stock& s = stocks[static_cast<size_t>(i)];
            s.symbol = korvalin::tools::TickerOf(i * 37 + 11);
            s.sector = i % kSectors;
            s.beta = 0.6 + 0.8 * rng.Uniform();
            s.ownSigma = 0.006 + 0.012 * rng.Uniform();
            s.price = 8.0 + 140.0 * rng.Uniform();
            // Money volumes over four orders of magnitude, for the categories.
            s.baseVolume = std::exp(std::log(2000.0) + 7.0 * rng.Uniform());
        }
        // Flat stocks.
        for (long i : {3L, 44L, 85L}) stocks[static_cast<size_t>(i)].flat = true;
        // Listed late: two early enough to stay, two too late to stay.
        stocks[10].firstDay = 20;
        stocks[51].firstDay = 25;
        stocks[92].firstDay = 160;
        stocks[113].firstDay = 240;
        // One stock with too few days.
        stocks[7].tradeEvery = 9;
        // Splits: four of 2:1 and two of 3:2.
        const std::pair<long, double> splits[] = {{5, 2.0}, {26, 2.0}, {60, 1.5}, {77, 2.0}, {101, 1.5}, {120, 2.0}};
        for (const auto& [i, factor] : splits) {
            Stock& s = stocks[static_cast<size_t>(i)];
            s.splitDay = 40 + static_cast<long>(rng.Uniform() * (kDays - 80));
            s.splitFactor = factor;
            s.price *= factor;  // split stocks were dear before
        }
        // Market holidays: only a handful of stocks report a quote.
        const std::vector<long> holidays = {17, 58, 99, 141, 182, 223, 264, 305};

        std::vector<double> market(kDays);
        for (auto& m : market) m = 0.0003 + 0.007 * rng.Normal();
        std::vector<std::vector<double>> sector(kSectors, std::vector<double>(kDays));
        for (long k = 0; k < kSectors; ++k)
            for (auto& x : sector[static_cast<size_t>(k)]) x = kSectorDrift[k] + 0.009 * rng.Normal();

        LineWriter w(out);
        w.Append("Symbol,Date,Price,Volume\n");  // a heading line: rejected like any other malformed line
        std::vector<std::string> splitLines;
        char line[128];
        for (long d = 0; d < kDays; ++d) {
            const bool holiday = std::find(holidays.begin(), holidays.end(), d) != holidays.end();
            const std::string& date = dates[static_cast<size_t>(d)];
            for (long i = 0; i < kStocks; ++i) {
                Stock& s = stocks[static_cast<size_t>(i)];
                if (d < s.firstDay || d > s.lastDay) continue;
                if (!s.flat && d > s.firstDay)
                    s.price *= std::exp(s.beta * market[static_cast<size_t>(d)] + sector[static_cast<size_t>(s.sector)][static_cast<size_t>(d)] +
                                        s.ownSigma * rng.Normal());
                s.price = std::clamp(s.price, 1.0, 2000.0);
                const double noise = rng.Normal();
                const double zeroDraw = rng.Uniform();
                if (d % s.tradeEvery != 0) continue;
                if (holiday && i % 25 != 0) continue;
                double scale = 1.0;
                if (s.splitDay >= 0 && d >= s.splitDay) scale = s.splitFactor;
                if (d == s.splitDay) {
                    std::snprintf(line, sizeof line, "%s,%s,%g\n", s.symbol.c_str(), dates[static_cast<size_t>(d - 1)].c_str(),
                                  s.splitFactor);
                    splitLines.emplace_back(line);
                }
                double volume = std::floor(s.baseVolume * scale * std::exp(0.4 * noise)) + 1.0;
                if (zeroDraw < 0.006) volume = 0;
                char price[32];
                korvalin::tools::FormatPrice(price, sizeof price, s.price / scale);
                const int n = std::snprintf(line, sizeof line, "%s,%s,%s,%.0f\n", s.symbol.c_str(), date.c_str(), price, volume);
                w.Append(line, static_cast<size_t>(n));
            }
            // A few malformed lines among the quotes.
            if (d == 33) w.Append("WXYZ,2023-02-30,12.50,1000\n");        // no such date
            if (d == 77) w.Append(stocks[0].symbol + "," + date + ",n/a,1200\n");
            if (d == 150) w.Append(stocks[1].symbol + "," + date + ",17.25\n");  // volume missing
            if (d == 212) w.Append(stocks[2].symbol + "," + date + ",21.10,3400,extra\n");
            if (d == 290) w.Append("end of page 7\n");
        }
        w.Close();
        if (!splitsOut.empty()) {
            LineWriter s(splitsOut);
            for (const auto& l : splitLines) s.Append(l);
            s.Close();
        }
        std::fprintf(stderr, "make_demo_history: %ld stocks x %ld days, %zu splits -> %s\n", kStocks, kDays,
                     splitLines.size(), out.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_history: %s\n", e.what());
        return 2;
    }
    return 0;
}
