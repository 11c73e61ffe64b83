/*
 * Turns the state of a finished split run into lists of strings a test can compare whole, and
 * builds the quote rows such a run starts from. Both database readers run a query that replaces
 * nulls with empty text and pass its rows to one joining helper.
 */
#include "SplitsTestSupport.h"

#include "support/Tables.h"

namespace korvalin::test {

namespace {
// Each row's fields joined with the separator (the queries write a null as an empty field).
std::vector<std::string> Joined(const Table& rows, const std::string& separator) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string line;
        // The separator goes before every field but the first, so an empty field still shows: "A",
        // "", "2" with "|" gives "A||2".
        for (size_t i = 0; i < row.size(); ++i) line += (i ? separator : "") + row[i];
        out.push_back(line);
    }
    return out;
}
}  // namespace

std::vector<std::string> SplitsTestSession::PseudoSplitLines() {
    std::vector<std::string> lines;
    for (std::string& line : LogLines())
        if (line.starts_with("Pseudo split: ")) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> Coefficients(const std::string& dbPath) {
    // IS NOT also holds for a null coefficient, which <> would drop; such a row ends in a bare
    // space.
    return Joined(Rows(dbPath,
                       "SELECT IFNULL(Symbol, ''), IFNULL(DateNum, ''), IFNULL(SplitsCoef, '') FROM History "
                       "WHERE SplitsCoef IS NOT 1 ORDER BY Symbol, DateNum"),
                  " ");
}

std::vector<std::string> Events(const std::string& dbPath) {
    return Joined(Rows(dbPath,
                       "SELECT IFNULL(Symbol, ''), IFNULL(TradeDate, ''), IFNULL(SplitsCoef, '') FROM SplitsEvents "
                       "ORDER BY rowid"),
                  "|");
}

void AddStock(std::vector<QuoteRow>& rows, const std::string& symbol, const std::vector<double>& prices,
              const std::vector<double>& volumes, db::TypeCode type) {
    for (size_t i = 0; i < prices.size(); ++i)
        rows.push_back({symbol, DayText(static_cast<int>(i) + 1, type), prices[i], volumes[i]});
}

}  // namespace korvalin::test
