#pragma once
// Classification of items, the column analysis of an import file with its preview text,
// and the rule of the column dialog.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "import/ImportColumns.h"
#include "shell/RegionalSettings.h"

namespace korvalin {

struct Session;

// NUM when the item is a number under the settings, else DATE when it is a date, else
// TEXT (also when empty). The parsed number or date is handed back when asked for.
int ClassifyItem(std::string_view item, const RegionalSettings& rs, double* number = nullptr, DateTime* date = nullptr);

inline constexpr long kAnalysedLines = 10000;  // lines the analysis reads at most
inline constexpr long kPreviewLines = 100;     // lines the preview shows at most
inline constexpr size_t kPreviewCellWidth = 13;

struct ColumnAnalysis {
    // TypeCounts[type][column] for NUM (1), TEXT (2), DATE (3).
    std::array<ColumnArray<long>, 4> TypeCounts{};
    long LinesRead = 0;
    ColumnArray<int> ColumnTypes{};
    std::string ImportPreviewText;
};

// Reads at most the first 10000 lines of the file, counts the item types per column,
// decides each column's type and builds the preview (heading, at most 100 data rows,
// type row). Also stores the preview in the session.
ColumnAnalysis AnalyzeImportFile(Session& s, const std::string& path);

// The column type rule: a type wins a column when its count is above half the average
// number of items per used column; NUM, then TEXT, then DATE (a later one overrides).
void DecideColumnTypes(ColumnAnalysis& a);
// The type row of the preview: "NUM 60.0000", "TEXT ...", "DATE ...", "Not defined ".
std::string ColumnTypeLabel(const ColumnAnalysis& a, int column, const RegionalSettings& rs);

// The text cut or padded with blanks to `width` characters.
std::string FitText(std::string_view utf8, size_t width);

// The column dialog's rule for its four entries (stock name, date, price, volume column):
// whole numbers 1..19, all different, each column of a defined type. The mapping with the
// four field names when accepted, nullopt when refused.
// The settings a file's items are classified and converted with: the user's, except for
// the demonstration sample the program ships (or the user's copy of it, `UserDemoDir()`),
// which is written with a decimal point and ISO dates whatever the user's settings are
// (read with theirs, a decimal-comma locale made its prices texts and the import end on
// the type mismatch).
RegionalSettings FileRegionalSettings(const Session& s, const std::string& path);

std::optional<ColumnMapping> AcceptColumnEntries(const std::array<std::string, 4>& entries,
                                                 const ColumnArray<int>& columnTypes, const RegionalSettings& rs);

inline constexpr const char* kNotDefinedLabel = "Not defined ";

}  // namespace korvalin
