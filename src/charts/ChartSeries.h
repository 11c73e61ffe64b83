#pragma once
// The chart series tables (the average relative price and volume of each list of stocks
// per day) and the walk that paints one bitmap per list of such a table.
#include <memory>
#include <string>

namespace korvalin {

struct AnalysisRequest;
struct Session;

// How a series table is computed. InMemory reads Relative once and adds the values up in
// the order the grouping statement visits them (the same doubles); when the tables are not
// as the analysis writes them (a stock's rows of Relative not one block of rising days, keys
// that are not whole numbers, a stock twice in QualityNew) it runs the statement instead.
// Statement always runs the grouping statement.
enum class SeriesBuild { InMemory, Statement };

// One read of Relative shared by the two series of a run: BuildTGroupSeries keeps what it
// read here and BuildCategorySeries takes it instead of reading the table again (and frees
// it). Only for two calls with nothing between them that writes Relative, as in the driver.
class RelativeReading {
public:
    RelativeReading();
    ~RelativeReading();
    struct Contents;  // defined in ChartSeries.cpp
    std::unique_ptr<Contents> contents;
};

// Creates TGroupSeries (one row per group and day: the means of RelPrice and RelVolume of
// Relative over the group's stocks, with the group's ChartName) and GroupItemsCount (the
// Groups rows per GroupNum and GroupItemCount) in Results.mdb. ErrorPosition 2.
void BuildTGroupSeries(Session& s, const AnalysisRequest& run, SeriesBuild how = SeriesBuild::InMemory,
                       RelativeReading* keep = nullptr);
void BuildTGroupSeries(Session& s);  // the session's current run

// Creates CategorySeries: one row per money-volume category (Q23, CategoryName) and day
// with the means over every stock of QualityNew in it. ErrorPosition 3.
void BuildCategorySeries(Session& s, const AnalysisRequest& run, SeriesBuild how = SeriesBuild::InMemory,
                         RelativeReading* kept = nullptr);
void BuildCategorySeries(Session& s);  // the session's current run

// Paints one bitmap per key value of the chart series table `tableName` (names of the
// program's own tables; letter case does not matter), walking its rows in the order of
// `keyColumn` and DateNum: a row counts only when its DateNum lies in the displayed
// window, so a list starts with its first row inside it; a row with an empty or null key
// is ignored. A table of one row or none paints nothing. SeriesMatrix columns 1 and 2
// receive each list's price and volume (columns 1 to 10 cleared before every list).
// ErrorPosition 7; needs a QGuiApplication when there is something to paint.
void PaintSeriesCharts(Session& s, const AnalysisRequest& run, const std::string& tableName, const std::string& keyColumn);
void PaintSeriesCharts(Session& s, const std::string& tableName, const std::string& keyColumn);  // the session's current run

}  // namespace korvalin
