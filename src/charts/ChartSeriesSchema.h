#pragma once
// The statements that build the chart series tables of Results.mdb and GroupItemsCount
// (their names and layouts are in the results schema). A chart series table has a
// text key naming the list, DateNum, AvgRelPrice and AvgRelVolume; one bitmap per key.
#include "analysis/ResultsSchema.h"

namespace korvalin {

// The names and layouts live with every other results table; the charts' own names for them.
using results::ColumnLayout;

inline constexpr const char* kTGroupSeriesTable = results::kTGroupSeries;
inline constexpr const char* kCategorySeriesTable = results::kCategorySeries;
inline constexpr const char* kGroupItemsCountTable = results::kGroupItemsCount;

// Key columns of the walks that paint the charts (the portfolio series key on ChartName too).
inline constexpr const char* kChartNameColumn = results::kChartName;
inline constexpr const char* kCategoryNameColumn = results::kCategoryName;
inline constexpr const char* kDateNumColumn = results::kDateNum;
inline constexpr const char* kAvgRelPriceColumn = results::kAvgRelPrice;
inline constexpr const char* kAvgRelVolumeColumn = results::kAvgRelVolume;

using results::kCategorySeriesLayout;
using results::kGroupItemsCountLayout;
using results::kTGroupSeriesLayout;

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
