#pragma once
// Small helpers of the split tests: a session with its log in a temporary folder, and the
// state of History and SplitsEvents read back as text.
#include <string>
#include <vector>

#include "db/Value.h"
#include "support/HistoryFixture.h"
#include "support/TestSession.h"
#include "support/TradingDays.h"

namespace korvalin::test {

struct SplitsTestSession : TestSession {
    SplitsTestSession() : TestSession(StartLog::Yes) {}
    // The log lines that begin with "Pseudo split: " (closes the session's log).
    std::vector<std::string> PseudoSplitLines();

    std::string dbPath = dir.file("History.mdb");
};

// "Symbol DateNum coefficient" for every row of History whose coefficient is not 1, in
// Symbol, DateNum order.
std::vector<std::string> Coefficients(const std::string& dbPath);
// "Symbol|TradeDate|factor" for every row of SplitsEvents, in table order.
std::vector<std::string> Events(const std::string& dbPath);

// Rows of one stock from oldest to newest, days 1, 2, ... (DayText) with the given prices and volumes.
void AddStock(std::vector<QuoteRow>& rows, const std::string& symbol, const std::vector<double>& prices,
              const std::vector<double>& volumes, db::TypeCode type = db::TypeCode::Date);

}  // namespace korvalin::test
