#pragma once
// Builds a History.mdb for tests of the commands that read it, in the layout the import
// leaves: History (Symbol, TradeDate, Price, Volume, SplitsCoef, DateNum), TradeDates
// (TradeDate, SymbolCount, DateNum) numbering every distinct date of the rows, and an
// empty SplitsEvents. No market-day or stock filter is applied: the rows are taken as given.
#include <string>
#include <vector>

#include "db/Value.h"

namespace korvalin::test {

struct QuoteRow {
    std::string symbol;
    std::string date;  // ISO date for DATE, a number for DOUBLE, any text for TEXT
    double price;
    double volume;
};

void MakeHistoryDb(const std::string& path, const std::vector<QuoteRow>& rows,
                   db::TypeCode dateType = db::TypeCode::Date);

}  // namespace korvalin::test
