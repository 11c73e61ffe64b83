#pragma once
// The chart series tables of Results.mdb and GroupItemsCount: names, columns in order with
// their declared types, and the statements that build them. A chart series table has a
// text key naming the list, DateNum, AvgRelPrice and AvgRelVolume; one bitmap per key.
#include <array>
#include <string_view>

namespace korvalin {

struct ColumnLayout {
    std::string_view name;
    std::string_view declaredType;
};

inline constexpr const char* kTGroupSeriesTable = "TGroupSeries";
inline constexpr const char* kCategorySeriesTable = "CategorySeries";
inline constexpr const char* kGroupItemsCountTable = "GroupItemsCount";

// Key columns of the walks that paint the charts (the portfolio series key on ChartName too).
inline constexpr const char* kChartNameColumn = "ChartName";
inline constexpr const char* kCategoryNameColumn = "CategoryName";
inline constexpr const char* kDateNumColumn = "DateNum";
inline constexpr const char* kAvgRelPriceColumn = "AvgRelPrice";
inline constexpr const char* kAvgRelVolumeColumn = "AvgRelVolume";

inline constexpr std::array<ColumnLayout, 5> kTGroupSeriesLayout = {{{"GroupNum", "INTEGER"},
                                                                     {"DateNum", "INTEGER"},
                                                                     {"AvgRelPrice", "DOUBLE"},
                                                                     {"AvgRelVolume", "DOUBLE"},
                                                                     {"ChartName", "TEXT"}}};
inline constexpr std::array<ColumnLayout, 5> kCategorySeriesLayout = {{{"Q23", "SINGLE"},
                                                                       {"CategoryName", "TEXT"},
                                                                       {"DateNum", "INTEGER"},
                                                                       {"AvgRelPrice", "DOUBLE"},
                                                                       {"AvgRelVolume", "DOUBLE"}}};
inline constexpr std::array<ColumnLayout, 3> kGroupItemsCountLayout = {
    {{"GroupNum", "INTEGER"}, {"GroupItemCount", "INTEGER"}, {"ItemCount", "INTEGER"}}};

// Every stock adds its rows of Relative to each of its groups (two or three).
inline constexpr const char* kTGroupSeriesSelect =
    "SELECT Groups.GroupNum, Relative.DateNum,  Avg(Relative.RelPrice) As AvgRelPrice,  Avg(Relative.RelVolume) As "
    "AvgRelVolume  FROM Groups, Relative, QualityNew  WHERE Groups.Stock = QualityNew.SymbolNum  AND Relative.Symbol "
    "= QualityNew.Symbol  GROUP BY Groups.GroupNum, Relative.DateNum  ORDER BY Groups.GroupNum, Relative.DateNum; ";
inline constexpr const char* kTGroupSeriesAddName = "ALTER TABLE TGroupSeries ADD COLUMN ChartName TEXT;  ";
inline constexpr const char* kGroupItemsCountSelect =
    "SELECT Groups.GroupNum, GroupItemCount, Count( * ) As ItemCount  FROM Groups  GROUP BY  Groups.GroupNum, "
    "GroupItemCount  ORDER BY  Groups.GroupNum; ";
// Every stock of QualityNew counts, whatever its flags.
inline constexpr const char* kCategorySeriesSelect =
    "SELECT QualityNew.Q23, QualityNew.CategoryName, Relative.DateNum,  Avg(Relative.RelPrice) As AvgRelPrice,  "
    "Avg(Relative.RelVolume) As AvgRelVolume  FROM  Relative, QualityNew  WHERE Relative.Symbol = QualityNew.Symbol  "
    "GROUP BY QualityNew.Q23, QualityNew.CategoryName, Relative.DateNum  ORDER BY QualityNew.Q23, Relative.DateNum; ";

}  // namespace korvalin
