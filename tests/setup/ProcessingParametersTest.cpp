#include <gtest/gtest.h>

#include "setup/ProcessingParameters.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"

namespace korvalin {
namespace {

struct DialogFixture {
    test::ScriptedUserInterface ui;
    Session session{ui, RegionalSettings{}};
    explicit DialogFixture(long days, long symbols = 10, long lower = 1) {
        TradingCalendar& c = session.Analysis.Calendar;
        c.lowerDateNum = lower;
        c.upperDateNum = lower + days - 1;
        c.HistorySymbolCount = symbols;
        c.TradeDateTexts.assign(static_cast<size_t>(c.upperDateNum + 11), "empty date");
        for (long d = 1; d <= c.upperDateNum; ++d) c.TradeDateTexts[static_cast<size_t>(d)] = "day " + std::to_string(d);
    }
    // The windows "Continue" would store.
    AnalysisWindows Stored(const ProcessingParameters& p) {
        p.StoreWindows(session);
        return session.Analysis.Windows;
    }
    // The bar position nearest to a day value; the tests aim at the middle of a day, so
    // that the rounding of the position does not move it to the day before.
    int DayPosition(double day) const {
        const TradingCalendar& c = session.Analysis.Calendar;
        return BarPosition(day, static_cast<double>(c.lowerDateNum), static_cast<double>(c.upperDateNum));
    }
};

TEST(ProcessingParameters, ProfitDemoAnalysesTheFirstFortyDaysOrLess) {
    struct Case {
        long days;
        long analyzeTo;
    };
    for (const Case c : {Case{100, 40}, Case{45, 23}, Case{9, 5}, Case{7, 7}, Case{50, 40}, Case{49, 25}}) {
        DialogFixture f(c.days);
        ProcessingParameters p(f.session);
        p.SetProfitDemo();
        const AnalysisWindows w = f.Stored(p);
        EXPECT_EQ(w.DisplayFrom, 1) << c.days;
        EXPECT_EQ(w.DisplayTo, c.days) << c.days;
        EXPECT_EQ(w.DayCount, c.days) << c.days;
        EXPECT_EQ(w.AnalyzeFrom, 1) << c.days;
        EXPECT_EQ(w.AnalyzeTo, c.analyzeTo) << c.days;
        EXPECT_EQ(f.session.Analysis.CorrelationLimit, -1.0f);
        EXPECT_EQ(f.session.MoneyFilter, 1);
    }
}

TEST(ProcessingParameters, PortfolioPickingAnalysesTheLastFortyDays) {
    {
        DialogFixture f(100, 10, 201);  // DateNums 201 .. 300
        ProcessingParameters p(f.session);
        p.SetPortfolioPicking();
        const AnalysisWindows w = f.Stored(p);
        EXPECT_EQ(w.DisplayFrom, 201);
        EXPECT_EQ(w.DisplayTo, 300);
        EXPECT_EQ(w.AnalyzeFrom, 61);
        EXPECT_EQ(w.AnalyzeTo, 100);
        EXPECT_EQ(p.Texts().analyzeFrom, "day 261");
        EXPECT_EQ(p.Texts().analyzeCount, "40");
    }
    {
        DialogFixture f(30);  // the start is held at the first day: the whole history
        ProcessingParameters p(f.session);
        p.SetPortfolioPicking();
        const AnalysisWindows w = f.Stored(p);
        EXPECT_EQ(w.AnalyzeFrom, 1);
        EXPECT_EQ(w.AnalyzeTo, 30);
        EXPECT_EQ(w.DayCount, 30);
    }
}

TEST(ProcessingParameters, MarketAnalysisFiltersLargeMarketsAndLimitsCorrelation) {
    for (const auto& [symbols, filter] : {std::pair{700L, 2}, std::pair{699L, 1}}) {
        DialogFixture f(60, symbols);
        ProcessingParameters p(f.session);
        p.SetMarketAnalysis();
        EXPECT_EQ(f.session.MoneyFilter, filter) << symbols;  // set at once, before "Continue"
        const AnalysisWindows w = f.Stored(p);
        EXPECT_EQ(w.AnalyzeFrom, 1);
        EXPECT_EQ(w.AnalyzeTo, 60);
        EXPECT_EQ(p.position(Bar::Correlation), 27968);
        EXPECT_EQ(p.Texts().correlation, "0.7071068");
        EXPECT_EQ(f.session.Analysis.CorrelationLimit, 0.70710677f);
    }
}

TEST(ProcessingParameters, PresetsPositionTheBarsWithoutRecomputing) {
    DialogFixture f(100);
    ProcessingParameters p(f.session);
    p.SetProfitDemo();
    EXPECT_EQ(p.NewValuesFlag(), 1);
    EXPECT_EQ(p.events(), 0);
    EXPECT_EQ(p.position(Bar::Display1), 0);
    EXPECT_EQ(p.position(Bar::Display2), kScrollMax);
    EXPECT_EQ(p.position(Bar::Analyze1), 0);
    EXPECT_EQ(p.position(Bar::Analyze2), f.DayPosition(40));
    EXPECT_EQ(p.position(Bar::Correlation), 0);
    const ParameterTexts t = p.Texts();
    EXPECT_EQ(t.displayCount, "100");
    EXPECT_EQ(t.displayFrom, "day 1");
    EXPECT_EQ(t.displayTo, "day 100");
    EXPECT_EQ(t.analyzeCount, "40");
    EXPECT_EQ(t.analyzeTo, "day 40");
    EXPECT_EQ(t.correlation, "-1");
}

TEST(ProcessingParameters, DraggingTheLastDisplayedDayOntoTheFirst) {
    {
        DialogFixture f(100);
        ProcessingParameters p(f.session);
        p.SetMarketAnalysis();
        p.MoveBar(Bar::Display1, f.DayPosition(50.5));
        p.MoveBar(Bar::Display2, f.DayPosition(50.5));
        const AnalysisWindows w = f.Stored(p);
        EXPECT_EQ(w.DisplayTo, 50);  // ends at the dragged position
        EXPECT_EQ(w.DisplayFrom, 46);
        EXPECT_EQ(w.DayCount, 5);
        EXPECT_EQ(w.AnalyzeFrom, 1);
        EXPECT_EQ(w.AnalyzeTo, 5);
    }
    {
        DialogFixture f(100);
        ProcessingParameters p(f.session);
        p.SetMarketAnalysis();
        p.MoveBar(Bar::Display2, 0);  // no room before the first day of the history
        const AnalysisWindows w = f.Stored(p);
        EXPECT_EQ(w.DisplayFrom, 1);
        EXPECT_EQ(w.DisplayTo, 5);
        EXPECT_EQ(p.Texts().displayCount, "5");
    }
}

TEST(ProcessingParameters, AnalysedWindowIsPulledBackInsideTheDisplayedOne) {
    DialogFixture f(100);
    ProcessingParameters p(f.session);
    p.SetProfitDemo();                              // analyses 1 .. 40
    p.MoveBar(Bar::Display1, f.DayPosition(50.5));  // the display starts after the analysed window
    AnalysisWindows w = f.Stored(p);
    EXPECT_EQ(w.DisplayFrom, 50);
    EXPECT_EQ(w.AnalyzeFrom, 1);                    // row 1 = day 50
    EXPECT_EQ(w.AnalyzeTo, 5);                      // at least five analysed days
    EXPECT_EQ(p.position(Bar::Analyze1), f.DayPosition(50.5));  // the bars follow the corrected values

    p.MoveBar(Bar::Analyze2, kScrollMax);           // to the last day
    p.MoveBar(Bar::Display2, f.DayPosition(80.5));  // the display ends before it
    w = f.Stored(p);
    EXPECT_EQ(w.DisplayTo, 80);
    EXPECT_EQ(w.AnalyzeTo, w.DayCount);             // held at the last displayed day
    EXPECT_GE(w.AnalyzeTo - w.AnalyzeFrom + 1, 5);
}

TEST(ProcessingParameters, CorrectionsOfExactlyMinWindowDays) {
    DialogFixture f(100);
    ProcessingParameters p(f.session);
    p.SetMarketAnalysis();
    // A displayed window of exactly five days is re-anchored to its last day ("at least")...
    p.SetDays(10.7, 14.2, 10.7, 14.2);
    EXPECT_DOUBLE_EQ(p.DisplayDays1, 10.2);
    EXPECT_DOUBLE_EQ(p.DisplayDays2, 14.2);
    // ... an analysed window of exactly five days stays as it is ("more than").
    p.SetDays(1, 100, 20.7, 24.2);
    EXPECT_DOUBLE_EQ(p.AnalyzeDays1, 20.7);
    EXPECT_DOUBLE_EQ(p.AnalyzeDays2, 24.2);
    p.SetDays(1, 100, 20, 23);  // four days: the start moves back
    EXPECT_EQ(p.AnalyzeDays1, 19);
    EXPECT_EQ(p.AnalyzeDays2, 23);
}

TEST(ProcessingParameters, CorrelationBarRunsFromMinusOneToOne) {
    DialogFixture f(100);
    ProcessingParameters p(f.session);
    p.SetMarketAnalysis();
    p.MoveBar(Bar::Correlation, 0);
    EXPECT_EQ(p.CorrelationValue1, -1.0);
    EXPECT_EQ(p.Texts().correlation, "-1");
    p.MoveBar(Bar::Correlation, kScrollMax);
    EXPECT_EQ(p.CorrelationValue1, 1.0);
    EXPECT_EQ(p.position(Bar::Correlation), kScrollMax);  // the correlation bar is not moved back
    p.MoveBar(Bar::Correlation, 16384);
    EXPECT_EQ(p.Texts().correlation, "3.051851e-05");
}

TEST(ProcessingParameters, OptionButtonsSetTheFilterAtOnce) {
    DialogFixture f(100, 1000);
    ProcessingParameters p(f.session);
    p.SetMarketAnalysis();
    p.SelectMoneyFilter(3);
    EXPECT_EQ(f.session.MoneyFilter, 3);
    p.SetProfitDemo();
    EXPECT_EQ(f.session.MoneyFilter, 1);
}

}  // namespace
}  // namespace korvalin
