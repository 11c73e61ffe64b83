#pragma once
// The arithmetic of the processing parameters dialog (Form3), without a window: the five
// scroll bars as positions 0 .. 32767, the day and correlation values they stand for, the
// three presets and the window corrections. The window only mirrors this state.
//
// Moving a bar to a new position raises its change event, which runs CalcNewValues; the
// bar movements CalcNewValues makes itself raise the event again (re-entrantly, on the
// corrected positions), exactly like the scroll bars of the window.
#include <array>
#include <string>
#include <vector>

namespace korvalin {

struct Session;
struct TradingCalendar;

inline constexpr int kScrollMax = 32767;

// The five bars of the dialog.
enum class Bar { Display1, Display2, Analyze1, Analyze2, Correlation };
inline constexpr int kBarCount = 5;

struct BarSteps {
    int small;
    int large;
};
inline constexpr BarSteps kDayBarSteps{10, 50};
inline constexpr BarSteps kCorrelationBarSteps{3, 30};

// The seven text boxes.
struct ParameterTexts {
    std::string displayCount, displayFrom, displayTo;     // Text3(0), Text1(0), Text2(0)
    std::string analyzeCount, analyzeFrom, analyzeTo;     // Text3(1), Text1(1), Text2(1)
    std::string correlation;                              // Text1(5)
};

// x truncated toward zero.
long WholeDay(double x);
// Position of value v on a bar over [min, max]: 32767 (v - min) / (max - min), rounded.
int BarPosition(double v, double min, double max);

class ProcessingParameters {
public:
    // Takes the DateNum range, the symbol count, the date texts and MinWindowDays of the
    // session's loaded calendar. Does not apply a preset.
    explicit ProcessingParameters(Session& s);
    // The same from a calendar of the caller's, which must outlive it (the texts are read
    // from it): a window that keeps its own copy shows its days even after the session's
    // calendar was read again from another history.
    ProcessingParameters(Session& s, const TradingCalendar& calendar);

    void SetProfitDemo();
    void SetPortfolioPicking();
    void SetMarketAnalysis();

    // A change or scroll event of a bar at a new position (ignored when unchanged).
    void MoveBar(Bar bar, int position);
    // Recomputes every value from the bar positions and corrects the windows.
    void CalcNewValues();

    // Sets the four day values directly (not through bar positions, whose rounding
    // could move a day), then applies the window corrections.
    void SetDays(double display1, double display2, double analyze1, double analyze2);
    void SetCorrelation(double value) { CorrelationValue1 = value; }
    // Corrections 3 and 5 to 7 of CalcNewValues on the current day values.
    void ApplyWindowCorrections();

    // The option buttons set the session's MoneyFilter at once (the presets too):
    // 1 without limitations, 2 greater, 3 smaller than the average value.
    int MoneyFilter() const;
    void SelectMoneyFilter(int filter);

    // "Continue": DisplayFrom, DisplayTo, DayCount, AnalyzeFrom, AnalyzeTo and
    // CorrelationLimit into the session.
    void StoreWindows(Session& s) const;

    int position(Bar bar) const { return positions_[static_cast<int>(bar)]; }
    ParameterTexts Texts() const;
    int NewValuesFlag() const { return NewValuesFlag_; }
    // Number of change events run since construction (for the window's refresh).
    long events() const { return events_; }

    double DisplayDaysMin = 0, DisplayDaysMax = 0, DisplayDays1 = 0, DisplayDays2 = 0;
    double AnalyzeDaysMin = 0, AnalyzeDaysMax = 0, AnalyzeDays1 = 0, AnalyzeDays2 = 0;
    double CorrelationValueMin = -1, CorrelationValueMax = 1, CorrelationValue1 = -1;
    double MulCoef0a = 0, MulCoef0b = 0, MulCoef1a = 0, MulCoef1b = 0, MulCoef5a = 0;

private:
    enum class Preset { ProfitDemo, PortfolioPicking, MarketAnalysis };
    void ApplyPreset(Preset preset);
    // Sets a bar; when the position changes, its change event runs CalcNewValues.
    void SetBar(Bar bar, int position);
    double DayValue(int position) const;

    Session& session_;
    long lower_ = 1, upper_ = 1, symbolCount_ = 0;
    int minWindowDays_ = 5;
    const std::vector<std::string>* dateTexts_ = nullptr;
    std::array<int, kBarCount> positions_{};
    int NewValuesFlag_ = 1;
    int depth_ = 0;
    long events_ = 0;
};

// Shown when an analysis run started by "Continue" has finished.
inline constexpr const char* kAnalysisDoneText = "End of the stock market analysis!";

// The symbol count from which the market analysis preset filters for money volume above
// the average.
inline constexpr long kMarketFilterSymbolCount = 700;
inline constexpr int kPresetAnalyzedDays = 40;

}  // namespace korvalin
