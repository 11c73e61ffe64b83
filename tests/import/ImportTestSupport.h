#pragma once
// The session of the import tests (its log started in its folder) and the quote files they import.
#include <string>

#include "support/Tables.h"
#include "support/TestSession.h"
#include "support/TradingDays.h"

namespace korvalin::test {

struct ImportSession : TestSession {
    ImportSession() : TestSession(StartLog::Yes) {}
};

// Lines "SYMBOL,YYYY-MM-DD,price,volume" for `stocks` stocks S01.. over the trading days from 2024-01-01.
std::string QuoteLines(int stocks, int days);

}  // namespace korvalin::test
