#pragma once
// The analysis values every analysis step shares: the trading-day calendar of the
// history, the window values, the parameters chosen in the dialog and the working
// matrices. One instance lives in the Session.
#include <string>
#include <vector>

namespace korvalin {

struct TradingCalendar {
    long lowerDateNum = 0;  // DateNumRange lower
    long upperDateNum = 0;  // DateNumRange upper
    long HistorySymbolCount = 0;
    std::vector<std::string> TradeDateTexts;  // index 1 .. upper + 10 (index 0 unused)
};

struct AnalysisWindows {
    long DisplayFrom = 0;
    long DisplayTo = 0;
    long DayCount = 0;
    long AnalyzeFrom = 0;
    long AnalyzeTo = 0;
};

struct AnalysisState {
    TradingCalendar Calendar;
    AnalysisWindows Windows;
    float CorrelationLimit = 0.0f;
};

}  // namespace korvalin
