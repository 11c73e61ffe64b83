#pragma once
// Small helpers of the split tests: a session with its log in a temporary folder, and the
// state of History and SplitsEvents read back as text.
#include <memory>
#include <string>
#include <vector>

#include "db/Value.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::test {

struct SplitsTestSession {
    TempDir dir;
    ScriptedUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::string dbPath = dir.file("History.mdb");

    SplitsTestSession();
    // The log lines that begin with "Pseudo split: " (ends the session's log).
    std::vector<std::string> PseudoSplitLines();
};

// Day i (1-based) as a trade date of the given column type, in date order.
std::string DayText(int day, db::TypeCode type);

// "Symbol DateNum coefficient" for every row of History whose coefficient is not 1, in
// Symbol, DateNum order.
std::vector<std::string> Coefficients(const std::string& dbPath);
// "Symbol|TradeDate|factor" for every row of SplitsEvents, in table order.
std::vector<std::string> Events(const std::string& dbPath);

// Rows of one stock from oldest to newest, days 1, 2, ... with the given prices and volumes.
void AddStock(std::vector<QuoteRow>& rows, const std::string& symbol, const std::vector<double>& prices,
              const std::vector<double>& volumes, db::TypeCode type = db::TypeCode::Date);

}  // namespace korvalin::test
