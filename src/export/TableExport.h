#pragma once
// Tables of a database written as CSV files: one file per table, a header row of the column
// names, then every row in storage order, read and written as a stream (nothing of a table
// is held in memory). Each file is written under a temporary name beside its final one and
// renamed into place when whole, so an export cut off leaves no half file under that name.
//
// The fields: text as stored (UTF-8); null as an empty field; whole numbers in decimal;
// other numbers in the shortest text that reads back as the very value stored: in a SINGLE
// column the shortest for its 32-bit value ("0.70710677", not the 17 digits of the double
// that holds it), elsewhere the shortest for the double. DATE columns hold ISO text and are
// written as stored. A field holding the separator, a double quote, CR or LF is enclosed in
// double quotes with its quotes doubled. Lines end with CR LF.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvalin {

namespace db {
class Database;
}

struct CsvFormat {
    char separator = ',';  // ',', ';' or '\t'
    char decimal = '.';    // '.' or ','
};

// The folder an export goes to when none is named, inside the results folder: the analysis
// empties only the files directly in that folder, and a folder of its own keeps the files
// out of the data folder, where an import of "*.csv" files would take them for quotes.
inline constexpr const char* kExportFolderName = "CSV";
// The temporary name of a file being written, beside its final name.
inline constexpr const char* kExportPartSuffix = ".korvalin-new";

// The names of the tables of a database (not SQLite's own), in name order.
std::vector<std::string> DatabaseTables(db::Database& db);

// The path of a table's file in `folder`: the name with every '/', '\\' and control
// character made '_', so that a name from the data cannot leave the folder, then ".csv".
std::string CsvFilePath(const std::string& folder, const std::string& table);

// The text of one number as the file shows it (above), with the decimal comma when asked.
std::string CsvNumberText(double v, bool single, char decimal);
// One field as the file holds it: quoted when it holds the separator, a quote, CR or LF.
void AppendCsvField(std::string& line, std::string_view field, char separator);

// Writes table `table` of `db` to `path` (replacing a file there only when the new one is
// whole); `onRow` is called after each row. Returns the rows written. Throws FileError when
// the file cannot be written (the temporary file is removed then) and DbError when the
// table cannot be read.
std::int64_t WriteCsv(db::Database& db, const std::string& table, const std::string& path, const CsvFormat& format,
                      const std::function<void()>& onRow = {});

}  // namespace korvalin
