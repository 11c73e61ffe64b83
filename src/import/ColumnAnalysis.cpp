/*
 * Reads the first lines of an import file to guess whether each column holds numbers, texts or
 * dates, and builds the preview that shows the result. AnalyzeImportFile splits each line, counts
 * the class of its items per column, then has DecideColumnTypes pick the types and ColumnTypeLabel
 * describe them under the preview. AcceptColumnEntries later checks the user's column numbers
 * against those types and turns them into the mapping. Column arrays are used from index 1,
 * matching the numbers the user sees.
 */
#include "import/ColumnAnalysis.h"

#include <cmath>
#include <filesystem>

#include "history/DataSource.h"
#include "import/LineReader.h"
#include "import/LineSplitter.h"
#include "shell/Format.h"
#include "shell/ProgramFiles.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

// A number is tried before a date, so an item that reads as both counts as a number. The outputs
// may be null, and each is written only when its own type is returned.
int ClassifyItem(std::string_view item, const RegionalSettings& rs, double* number, DateTime* date) {
    if (item.empty()) return kTypeText;
    if (const auto n = ParseNumber(item, rs)) {
        if (number) *number = *n;
        return kTypeNum;
    }
    if (const auto d = ParseDate(item, rs)) {
        if (date) *date = *d;
        return kTypeDate;
    }
    return kTypeText;
}

// Cuts or pads to exactly `width` characters, counting UTF-8 characters and not bytes: an accented
// letter of two bytes fills one place and is never cut in half.
std::string FitText(std::string_view utf8, size_t width) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        if (chars == width) break;
        out.append(utf8.substr(i, len));
        ++chars;
        i += len;
    }
    // The loop stops at `width` characters, so this difference can't fall below zero.
    out.append(width - chars, ' ');
    return out;
}

namespace {

constexpr const char* kCellGap = "  ";
constexpr const char* kRowEnd = "\r\n";

std::string DotRow() {
    std::string row;
    for (int c = 1; c <= kMaxImportColumns; ++c) row += std::string(kPreviewCellWidth, '.') + kCellGap;
    return row + kRowEnd;
}

std::string HeadingRow() {
    std::string row;
    for (int c = 1; c <= kMaxImportColumns; ++c) {
        std::string number(1, ' ');
        number += std::to_string(c);
        row += FitText(number, kPreviewCellWidth) + kCellGap;
    }
    return row + kRowEnd;
}

// Half the mean number of items per column in use, the threshold a type must exceed. Two used
// columns with 100 and 60 items give 160 / 2 / 2 = 40; columns without items don't count.
double AverageItems(const ColumnAnalysis& a) {
    long sum = 0, used = 0;
    for (int c = 1; c <= kMaxImportColumns; ++c) {
        const long n = a.TypeCounts[kTypeNum][c] + a.TypeCounts[kTypeText][c] + a.TypeCounts[kTypeDate][c];
        if (n > 0) {
            sum += n;
            ++used;
        }
    }
    return used == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(used) / 2.0;
}

}  // namespace

void DecideColumnTypes(ColumnAnalysis& a) {
    const double average = AverageItems(a);
    for (int c = 1; c <= kMaxImportColumns; ++c) {
        // Several types can pass the threshold, and the last test that passes wins: date over text
        // over number. With a threshold of 40, a column of 45 numbers and 55 texts becomes text.
        // The comparison is strict, so a column without items stays undefined even when the
        // threshold is 0.
        int type = kTypeUndefined;
        if (static_cast<double>(a.TypeCounts[kTypeNum][c]) > average) type = kTypeNum;
        if (static_cast<double>(a.TypeCounts[kTypeText][c]) > average) type = kTypeText;
        if (static_cast<double>(a.TypeCounts[kTypeDate][c]) > average) type = kTypeDate;
        a.ColumnTypes[c] = type;
    }
}

// The figure is the winning count as a percentage of the mean items per used column; the factor is
// 50 because AverageItems returns half that mean. A count of 60 against 40 shows 75, and a column
// fuller than the mean can pass 100.
std::string ColumnTypeLabel(const ColumnAnalysis& a, int column, const RegionalSettings& rs) {
    const int type = a.ColumnTypes[column];
    if (type == kTypeUndefined) return kNotDefinedLabel;
    // Indexed by the type value, so the order here must follow the type constants.
    static constexpr const char* kNames[] = {"", "NUM ", "TEXT ", "DATE "};
    // A type only wins with a count above a positive average, so the quotient is defined.
    const float share = static_cast<float>(a.TypeCounts[type][column]) * 50.0f / static_cast<float>(AverageItems(a));
    return kNames[type] + FormatFixed(share, 4, rs);
}

// The demonstration sample is read with default settings wherever it lies, other files with the
// user's. equivalent() compares the files themselves, so another spelling of the path still
// matches, and a location that doesn't exist simply fails to match.
RegionalSettings FileRegionalSettings(const Session& s, const std::string& path) {
    std::error_code ec;
    for (const auto& sample :
         {std::optional<std::string>(s.AppDir + kDemoSampleFile), FindProgramFile(s.AppDir, kDemoSampleFile),
          std::optional<std::string>(UserDemoDir() + kDemoSampleFile)})
        if (sample && std::filesystem::equivalent(path, *sample, ec)) return RegionalSettings{};
    return s.Regional;
}

ColumnAnalysis AnalyzeImportFile(Session& s, const std::string& path) {
    ColumnAnalysis a;
    ProgressBeginFile(s, path);
    a.LinesRead = 0;
    std::string& preview = a.ImportPreviewText;
    preview = HeadingRow() + DotRow();

    // These settings are for reading the items only; the labels under the preview use the user's
    // own.
    const RegionalSettings regional = FileRegionalSettings(s, path);
    LineReader reader;
    reader.OpenLineReader(path);
    const std::string stem = UpperCaseText(reader.FileStem);
    LineItems items;
    // The count is tested first, so no line beyond the limit is read.
    while (a.LinesRead < kAnalysedLines && reader.ReadNextLine()) {
        ProgressStep(s);
        SplitLine(TrimBlanks(reader.CurrentLine), stem, items);
        // A line with more fields than columns is rejected by the import; its types
        // would only blur the columns it does have.
        if (!items.TooMany && !reader.LineTooLong) {
            for (int c = 1; c <= items.ItemCount; ++c) ++a.TypeCounts[ClassifyItem(items.Items[c], regional)][c];
        }
        // Lines left out of the type counts still appear in the preview and count as read.
        if (a.LinesRead < kPreviewLines) {
            for (int c = 1; c <= kMaxImportColumns; ++c)
                preview += FitText(c <= items.ItemCount ? std::string_view(items.Items[c]) : std::string_view(),
                                   kPreviewCellWidth) +
                           kCellGap;
            preview += kRowEnd;
        }
        ++a.LinesRead;
    }
    reader.CloseLineReader();

    DecideColumnTypes(a);
    preview += DotRow();
    for (int c = 1; c <= kMaxImportColumns; ++c)
        preview += FitText(ColumnTypeLabel(a, c, s.Regional), kPreviewCellWidth) + kCellGap;
    preview += kRowEnd;
    s.ImportPreviewText = preview;
    ProgressEnd(s);
    return a;
}

// The entries come in the order symbol, trade date, price, volume. The first bad one refuses them
// all, so a mapping always names four different columns.
std::optional<ColumnMapping> AcceptColumnEntries(const std::array<std::string, 4>& entries,
                                                 const ColumnArray<int>& columnTypes, const RegionalSettings& rs) {
    static constexpr const char* kNames[4] = {kFieldSymbol, kFieldTradeDate, kFieldPrice, kFieldVolume};
    std::array<int, 4> columns{};
    for (size_t i = 0; i < 4; ++i) {
        // An entry that is not a number counts as 0; a fractional one names no column.
        const auto n = ParseNumber(entries[i], rs);
        const double v = n ? *n : 0.0;
        // The range is checked before the cast and the array access below. The negated form also
        // refuses a NaN, and the floor test refuses 2.5. The bounds are strict, so the highest
        // column accepted is kMaxImportColumns - 1.
        if (!(v > 0 && v < kMaxImportColumns) || v != std::floor(v)) return std::nullopt;
        columns[i] = static_cast<int>(v);
        if (columnTypes[columns[i]] == kTypeUndefined) return std::nullopt;
        // Compared with the earlier entries only: for 1, 2, 5, 2 the fourth is refused.
        for (size_t j = 0; j < i; ++j)
            if (columns[j] == columns[i]) return std::nullopt;
    }
    ColumnMapping mapping;
    mapping.ColumnTypes = columnTypes;
    // Columns that no entry names keep their default name.
    for (size_t i = 0; i < 4; ++i) mapping.ColumnNames[columns[i]] = kNames[i];
    return mapping;
}

}  // namespace korvalin
