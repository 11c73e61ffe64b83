/*
 * Keeps the dialog's five bar positions in step with the day and correlation values they stand
 * for, and holds the analysed window inside the displayed one. A moved bar goes through SetBar to
 * CalcNewValues, which derives the values, corrects them and writes the day positions back through
 * SetBar, so it can re-enter itself. While NewValuesFlag_ is 0, as during a preset, bars move
 * without recalculation. Texts and StoreWindows read the resulting day values, cut to whole days,
 * not the bars. The money filter alone is kept in the session from the moment it is selected.
 */
#include "setup/ProcessingParameters.h"

#include <cmath>

#include "db/Value.h"
#include "setup/Calendar.h"
#include "shell/Format.h"
#include "shell/Session.h"

namespace korvalin {

namespace {
// Bar movements re-raise change events; the corrections settle within a few rounds, this
// only keeps a pathological case from recursing without end.
constexpr int kMostNestedEvents = 32;
}  // namespace

long WholeDay(double x) { return static_cast<long>(std::trunc(x)); }

int BarPosition(double v, double min, double max) {
    // Also covers a calendar of a single day, where the division below would be by zero.
    if (!(max > min)) return 0;
    // Under the default rounding mode a tie goes to the even position: day 51 of 1 to 101 is
    // 16383.5 and becomes 16384.
    const double p = std::nearbyint(kScrollMax * (v - min) / (max - min));
    return static_cast<int>(std::fmin(std::fmax(p, 0.0), kScrollMax));
}

ProcessingParameters::ProcessingParameters(Session& s) : ProcessingParameters(s, s.Analysis.Calendar) {}

// The range, the symbol count and the minimum window are copied, so later changes to them do not
// reach this object; only the date texts are read through the pointer.
ProcessingParameters::ProcessingParameters(Session& s, const TradingCalendar& calendar)
    : session_(s),
      lower_(calendar.lowerDateNum),
      upper_(calendar.upperDateNum),
      symbolCount_(calendar.HistorySymbolCount),
      minWindowDays_(s.MinWindowDays),
      dateTexts_(&calendar.TradeDateTexts) {}

int ProcessingParameters::MoneyFilter() const { return session_.MoneyFilter; }
void ProcessingParameters::SelectMoneyFilter(int filter) { session_.MoneyFilter = filter; }

void ProcessingParameters::SetProfitDemo() { ApplyPreset(Preset::ProfitDemo); }
void ProcessingParameters::SetPortfolioPicking() { ApplyPreset(Preset::PortfolioPicking); }
void ProcessingParameters::SetMarketAnalysis() { ApplyPreset(Preset::MarketAnalysis); }

void ProcessingParameters::ApplyPreset(Preset preset) {
    // Must come before the first SetBar: otherwise that bar's event would recompute all values
    // from bars that are only partly set.
    NewValuesFlag_ = 0;
    DisplayDaysMin = DisplayDays1 = static_cast<double>(lower_);
    DisplayDaysMax = DisplayDays2 = static_cast<double>(upper_);
    SetBar(Bar::Display1, 0);
    SetBar(Bar::Display2, kScrollMax);
    AnalyzeDaysMin = DisplayDaysMin;
    AnalyzeDaysMax = DisplayDaysMax;
    const double lowest = AnalyzeDaysMin, highest = AnalyzeDaysMax;
    switch (preset) {
        case Preset::ProfitDemo:
            AnalyzeDays1 = lowest;
            AnalyzeDays2 = lowest + kPresetAnalyzedDays - 1;
            // With days 1 to 250 the window is 1 to 40. With 1 to 45, day 40 lies past 35, so the
            // middle, 23, is the end. With 1 to 6 the middle is 3, fewer than five days, and the
            // whole range is taken.
            if (AnalyzeDays2 > highest - 10) AnalyzeDays2 = static_cast<double>(WholeDay((highest + lowest) / 2));
            if (AnalyzeDays2 < lowest + 4) AnalyzeDays2 = highest;
            break;
        case Preset::PortfolioPicking:
            AnalyzeDays2 = highest;
            // Days 1 to 250 give 211 to 250; a history shorter than 40 days is analysed whole.
            AnalyzeDays1 = std::fmax(highest - kPresetAnalyzedDays + 1, lowest);
            break;
        case Preset::MarketAnalysis:
            AnalyzeDays1 = lowest;
            AnalyzeDays2 = highest;
            break;
    }
    // The values stay exact because the rounded positions are not read back here. Day 40 of 1 to
    // 250 sits at position 5132, which would read back as 39.9986 and so as day 39.
    SetBar(Bar::Analyze1, BarPosition(AnalyzeDays1, AnalyzeDaysMin, AnalyzeDaysMax));
    SetBar(Bar::Analyze2, BarPosition(AnalyzeDays2, AnalyzeDaysMin, AnalyzeDaysMax));
    CorrelationValueMin = -1;
    CorrelationValueMax = 1;
    CorrelationValue1 = preset == Preset::MarketAnalysis ? std::sqrt(0.5) : -1.0;
    SetBar(Bar::Correlation, BarPosition(CorrelationValue1, CorrelationValueMin, CorrelationValueMax));
    SelectMoneyFilter(preset == Preset::MarketAnalysis && symbolCount_ >= kMarketFilterSymbolCount ? 2 : 1);
    NewValuesFlag_ = 1;
}

void ProcessingParameters::MoveBar(Bar bar, int position) { SetBar(bar, position); }

void ProcessingParameters::SetBar(Bar bar, int position) {
    int& p = positions_[static_cast<int>(bar)];
    // This test ends the recursion: once the corrected positions equal the stored ones, no further
    // event is raised.
    if (p == position) return;
    // Stored before the recalculation, which reads the positions. At the nesting limit the bar
    // still moves, but the values are not recomputed for it.
    p = position;
    if (NewValuesFlag_ == 0 || depth_ >= kMostNestedEvents) return;
    ++depth_;
    ++events_;
    CalcNewValues();
    --depth_;
}

double ProcessingParameters::DayValue(int position) const {
    return DisplayDaysMin + (DisplayDaysMax - DisplayDaysMin) * (static_cast<double>(position) / kScrollMax);
}

void ProcessingParameters::CalcNewValues() {
    if (NewValuesFlag_ == 0) return;
    MulCoef0a = static_cast<double>(position(Bar::Display1)) / kScrollMax;
    MulCoef0b = static_cast<double>(position(Bar::Display2)) / kScrollMax;
    MulCoef1a = static_cast<double>(position(Bar::Analyze1)) / kScrollMax;
    MulCoef1b = static_cast<double>(position(Bar::Analyze2)) / kScrollMax;
    MulCoef5a = static_cast<double>(position(Bar::Correlation)) / kScrollMax;

    DisplayDays1 = DisplayDaysMin + (DisplayDaysMax - DisplayDaysMin) * MulCoef0a;
    DisplayDays2 = DisplayDaysMin + (DisplayDaysMax - DisplayDaysMin) * MulCoef0b;
    AnalyzeDays1 = AnalyzeDaysMin + (AnalyzeDaysMax - AnalyzeDaysMin) * MulCoef1a;
    AnalyzeDays2 = AnalyzeDaysMin + (AnalyzeDaysMax - AnalyzeDaysMin) * MulCoef1b;
    ApplyWindowCorrections();
    // No correction touches the correlation, so its bar needs no writing back below.
    CorrelationValue1 = CorrelationValueMin + (CorrelationValueMax - CorrelationValueMin) * MulCoef5a;

    // Each movement may run this procedure again on the corrected positions, which
    // changes the values the later movements read, as the window's bars do.
    const int p0a = BarPosition(DisplayDays1, DisplayDaysMin, DisplayDaysMax);
    MulCoef0a = static_cast<double>(p0a) / kScrollMax;
    SetBar(Bar::Display1, p0a);
    const int p1a = BarPosition(AnalyzeDays1, AnalyzeDaysMin, AnalyzeDaysMax);
    MulCoef1a = static_cast<double>(p1a) / kScrollMax;
    SetBar(Bar::Analyze1, p1a);
    // Not to be computed together with p0a: the movements above may already have replaced
    // DisplayDays2.
    const int p0b = BarPosition(DisplayDays2, DisplayDaysMin, DisplayDaysMax);
    MulCoef0b = static_cast<double>(p0b) / kScrollMax;
    SetBar(Bar::Display2, p0b);
    const int p1b = BarPosition(AnalyzeDays2, AnalyzeDaysMin, AnalyzeDaysMax);
    MulCoef1b = static_cast<double>(p1b) / kScrollMax;
    SetBar(Bar::Analyze2, p1b);
}

void ProcessingParameters::ApplyWindowCorrections() {
    const double mw = minWindowDays_;
    // The displayed window keeps at least MW days ("at least": exactly MW re-anchors).
    if (WholeDay(DisplayDays1) + mw - 1 >= WholeDay(DisplayDays2)) {
        // With a minimum of 5 days, a range starting at 1 and an end at 3, the start would be -1,
        // so the window becomes 1 to 5.
        DisplayDays1 = DisplayDays2 - mw + 1;
        if (DisplayDays1 < DisplayDaysMin) {
            DisplayDays1 = DisplayDaysMin;
            DisplayDays2 = DisplayDaysMin + mw - 1;
        }
    }
    // The analysed window stays inside the displayed one with more than MW - 1 days.
    if (AnalyzeDays1 < DisplayDays1) {
        AnalyzeDays1 = DisplayDays1;
        // With 100 to 200 displayed and 5 days required, an analysed window of 60 to 102 becomes
        // 100 to 104.
        if (WholeDay(AnalyzeDays1) + mw - 1 > WholeDay(AnalyzeDays2)) AnalyzeDays2 = AnalyzeDays1 + mw - 1;
    }
    if (AnalyzeDays2 > DisplayDays2) {
        AnalyzeDays2 = DisplayDays2;
        // Likewise at the other end: 198 to 230 is cut to 200 and its start moves back to 196.
        if (WholeDay(AnalyzeDays1) + mw - 1 > WholeDay(DisplayDays2)) AnalyzeDays1 = AnalyzeDays2 - mw + 1;
    }
    if (WholeDay(AnalyzeDays1) + mw - 1 > WholeDay(AnalyzeDays2)) {
        // Handles a window that lies inside but is too short. It grows backwards, 150 to 152
        // becoming 148 to 152, unless that passes the displayed start: 101 to 102 becomes 100 to
        // 104.
        AnalyzeDays1 = AnalyzeDays2 - mw + 1;
        if (AnalyzeDays1 < DisplayDays1) {
            AnalyzeDays1 = DisplayDays1;
            AnalyzeDays2 = DisplayDays1 + mw - 1;
        }
    }
}

// The bars stay where they are, so a later CalcNewValues recomputes the days from the positions
// and drops the ones set here.
void ProcessingParameters::SetDays(double display1, double display2, double analyze1, double analyze2) {
    DisplayDays1 = display1;
    DisplayDays2 = display2;
    AnalyzeDays1 = analyze1;
    AnalyzeDays2 = analyze2;
    ApplyWindowCorrections();
}

ParameterTexts ProcessingParameters::Texts() const {
    auto dateText = [this](double day) -> std::string {
        const long d = WholeDay(day);
        if (dateTexts_ && d >= 1 && static_cast<std::size_t>(d) < dateTexts_->size())
            return (*dateTexts_)[static_cast<std::size_t>(d)];
        return kEmptyDateText;
    };
    ParameterTexts t;
    t.displayCount = std::to_string(WholeDay(DisplayDays2) - WholeDay(DisplayDays1) + 1);
    t.displayFrom = dateText(DisplayDays1);
    t.displayTo = dateText(DisplayDays2);
    t.analyzeCount = std::to_string(WholeDay(AnalyzeDays2) - WholeDay(AnalyzeDays1) + 1);
    t.analyzeFrom = dateText(AnalyzeDays1);
    t.analyzeTo = dateText(AnalyzeDays2);
    t.correlation = ShownNumberText(db::GeneralNumberText(CorrelationValue1, 7), session_.Regional);
    return t;
}

void ProcessingParameters::StoreWindows(Session& s) const {
    AnalysisWindows& w = s.Analysis.Windows;
    w.DisplayFrom = WholeDay(DisplayDays1);
    w.DisplayTo = WholeDay(DisplayDays2);
    w.DayCount = w.DisplayTo - w.DisplayFrom + 1;
    // Rows count from the displayed start: with 100 displayed first, days 120 to 159 are rows 21
    // to 60. Each day is truncated before subtracting, since the difference of fractional days
    // could fall one short.
    w.AnalyzeFrom = WholeDay(AnalyzeDays1) - WholeDay(DisplayDays1) + 1;
    w.AnalyzeTo = WholeDay(AnalyzeDays2) - WholeDay(DisplayDays1) + 1;
    s.Analysis.CorrelationLimit = static_cast<float>(CorrelationValue1);
}

}  // namespace korvalin
