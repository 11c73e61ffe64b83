#pragma once
#include <QWidget>

#include <array>
#include <string>

#include "setup/AnalysisState.h"
#include "setup/ProcessingParameters.h"

class QButtonGroup;
class QLineEdit;
class QScrollBar;

namespace korvalin {
struct Session;
}

namespace korvalin::gui {

class Form5;

// The processing parameters dialog: the displayed and analysed trading days, the money
// volume filter and the correlation limit of a run, with three ready-made parameter sets;
// "Continue" stores them and runs the analysis.
class Form3 : public QWidget {
    Q_OBJECT
public:
    // Opens on the profit demonstration preset; needs the calendar loaded.
    Form3(Session& session, Form5& menu);

    const ProcessingParameters& parameters() const { return parameters_; }

private:
    QScrollBar* MakeBar(Bar bar, const char* name, BarSteps steps);
    // Puts the parameters' bar positions, texts and filter option into the widgets.
    void Refresh();
    void OnContinue();

    Session& session_;
    Form5& menu_;
    // The history the days were chosen on: a run on another one would take days and a
    // stock capacity that do not belong to it. The parameters show the dates of this copy.
    std::string historyDbPath_;
    TradingCalendar calendar_;
    ProcessingParameters parameters_;
    std::array<QScrollBar*, kBarCount> bars_{};
    std::array<QLineEdit*, 7> texts_{};
    QButtonGroup* options_ = nullptr;
    bool refreshing_ = false;
};

inline constexpr const char* kForm3Caption = "Korvalin - processing parameters dialog.";

}  // namespace korvalin::gui
