#pragma once
#include <QWidget>
#include <array>
#include <string>

class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QValueAxis;

namespace korvalin::gui {

inline constexpr const char* kForm12Caption = "Korvalin - portfolio picking strategy verification.";
inline constexpr const char* kForm12Heading = "Portfolio picking strategy verification.";
inline constexpr const char* kForm12Details =
    "View   PortfolioStrategies*.csv   file and   PSiteration*   folders for details.";
inline constexpr const char* kForm12Categories[4] = {"Category1", "Portfolio1", "Portfolio2", "Portfolio3"};
inline constexpr const char* kForm12SeriesLabel = "C1";
inline constexpr const char* kForm12ValueAxisTitle = "% Profit";

// The compounded profits of a verification as a bar chart over the four verified groups;
// informational, with a "Quit" button only.
class Form12 : public QWidget {
    Q_OBJECT
public:
    explicit Form12(QWidget* owner);
    // The period title and the four compounded profits (Category1, Portfolio1..3) in %.
    void SetResults(const std::string& title, const std::array<double, 4>& profits);

    QBarSet* values() const { return values_; }
    QValueAxis* valueAxis() const { return valueAxis_; }

private:
    QLabel* label2_ = nullptr;
    QChart* chart_ = nullptr;
    QBarSet* values_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
};

// Shows the chart window of `owner` with the title and values, reusing one still open from
// an earlier verification; not modal. Returns the window.
Form12* ShowVerificationChart(QWidget& owner, const std::string& title, double category1, double portfolio1,
                              double portfolio2, double portfolio3);

}  // namespace korvalin::gui
