#pragma once
// Split events to and from a list file, one event a line: SYMBOL,DATE,FACTOR (for example a
// reliable list of splits kept beside the data, or the events of one history carried to a
// new import of it).
//
// Format. UTF-8 text (the database's own text, so that symbols come back byte for byte), a
// byte order mark at the start skipped; lines end at LF, CR LF or CR; blank lines are passed
// over. The first line may be the header SYMBOL,DATE,FACTOR (any letter case). A field that
// holds the separator, a quote or a line break is written in double quotes, a quote in it
// doubled, and read so.
//
// Separator. Fields are separated by ';' when the first line that is not blank holds one,
// else by ','. A comma-separated list is read with a point as the decimal separator whatever
// the regional settings say: the comma cannot be a decimal separator there, and under a
// decimal-comma locale the point is a thousands separator, so "1.125" would read as 1125. A
// semicolon-separated list (what spreadsheets write under a decimal-comma locale) is read
// under the regional settings, "1,5" included. Dates are read under the regional settings in
// both (ISO dates always read).
//
// Written lists are comma-separated with ISO dates and the shortest point decimals that read
// back as the stored value: they read the same under every locale, and an exported list
// imported into a history whose SplitsEvents is empty gives the same rows in the same order.
#include <string>
#include <vector>

#include "shell/RegionalSettings.h"

namespace korvalin::splits {

inline constexpr const char* kListHeaderText = "SYMBOL,DATE,FACTOR";

// The reasons a line of a list is refused (a symbol, date or factor that does not read has
// the reasons of the table: kSymbolRefusedText, TradeDateRefusedText, kFactorRefusedText).
inline constexpr const char* kListFieldsText = "The line needs three fields: SYMBOL, DATE and FACTOR.";
inline constexpr const char* kListQuoteText = "A quoted field is not closed.";
std::string UnknownStockText(const std::string& symbol);
std::string NoTradingDayOfStockText(const std::string& symbol, const std::string& date);
std::string RepeatedEventText(const std::string& symbol, const std::string& date, long firstLine);
std::string EventInTableText(const std::string& symbol, const std::string& date);

// One refused line of a list: its number in the file (the header is line 1) and why.
struct ListLineRefusal {
    long line = 0;
    std::string reason;
    friend bool operator==(const ListLineRefusal&, const ListLineRefusal&) = default;
};
// "Line N: reason".
std::string ListLineRefusalText(const ListLineRefusal& refusal);

struct ListImport {
    long events = 0;                       // lines that hold an event (refused ones included)
    long written = 0;                      // events added to SplitsEvents
    std::vector<ListLineRefusal> refused;  // in line order
};

// Reads the list at `listPath` and adds its events to SplitsEvents of the database, in list
// order, in one transaction. Every line is checked first: the symbol, date and factor must
// read (the factor positive, stored in single precision), History must hold a row of the
// stock on that day (else the update would pass the event over), and the stock's event on
// that day may be neither on an earlier line nor in the table already. With a refused line
// nothing is written unless `skipRefused`, which writes the good lines. Throws FileError
// when the list cannot be read and DbError when the database fails (nothing written then).
ListImport ImportSplitsEventsList(const std::string& databasePath, const std::string& listPath,
                                  const RegionalSettings& rs, bool skipRefused);

// The events of SplitsEvents as a list (header line, rows in table order, CR LF line ends),
// their number in `events` when given. Throws DbError when the file or the table is missing.
std::string SplitsEventsListText(const std::string& databasePath, long* events = nullptr);
// Writes a list's text to the file (created or replaced); throws FileError when it cannot.
void WriteSplitsEventsList(const std::string& listPath, const std::string& text);

}  // namespace korvalin::splits
