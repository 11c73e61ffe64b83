#pragma once
// The main menu's status line: one line under the progress bar that says what the last
// command did, beside the beeps and boxes the commands show. The texts are built here, one
// function per command, from the figures its outcome returns.
#include <QLabel>
#include <string>
#include <string_view>

#include "shell/RegionalSettings.h"

class QResizeEvent;

namespace korvalin {
struct ImportSummary;
namespace splits {
struct SplitEstimate;
}
}  // namespace korvalin

namespace korvalin::gui {

// The names the status line gives the commands.
inline constexpr const char* kImportStatusName = "Import";
inline constexpr const char* kSplitsSubmenuStatusName = "Show stock splits submenu";
inline constexpr const char* kPrepareAnalysisStatusName = "Perform stock market analysis";
inline constexpr const char* kAnalysisStatusName = "Stock market analysis";
inline constexpr const char* kViewResultsStatusName = "View results";
inline constexpr const char* kExportStatusName = "Export tables as CSV";
inline constexpr const char* kVerificationStatusName = "Verify portfolio picking";
inline constexpr const char* kHelpStatusName = "Help";
inline constexpr const char* kEstimateStatusName = "Estimate splits events";
inline constexpr const char* kUpdateStatusName = "Update splits coefficients";
inline constexpr const char* kRemoveStatusName = "Remove splits coefficients";
inline constexpr const char* kListStatusName = "View current splits coefficients";

inline constexpr const char* kRemovedStatusText = "Remove splits coefficients: every coefficient set to 1";
inline constexpr const char* kWrongColumnsStatusText =
    "Import: wrong column numbers; give four different columns of the preview, whole numbers 1 to 19";
inline constexpr const char* kCloseRefusedStatusText =
    "Closing refused: a long operation is still running; the main menu closes once it has ended";
inline constexpr const char* kFailedStatusText = ": ended by a run-time error, see its message";

// "Estimate splits events: 6 events found, 2 pseudo splits logged".
std::string EstimateStatusText(const splits::SplitEstimate& figures, const RegionalSettings& rs);
// "Update splits coefficients: coefficients set for 7,560 rows".
std::string UpdateStatusText(long rows, const RegionalSettings& rs);
// "View current splits coefficients: 5 entries listed".
std::string ListStatusText(long entries, const RegionalSettings& rs);
// "Import: 12,340 lines read, 6 rejected", the counts with the settings' grouping; "Import:
// History.mdb built from the database's History1" for a user's database (no lines read).
std::string ImportStatusText(const ImportSummary& summary, const RegionalSettings& rs);
// "Stock market analysis: 126 stocks. Results in FOLDER — Korvalin.htm".
std::string AnalysisStatusText(int stockCount, const std::string& reportPath, const RegionalSettings& rs);
// "Verify portfolio picking: done, step 20, see FILE".
std::string VerificationStatusText(long step, const std::string& filePath, const RegionalSettings& rs);
// "COMMAND refused: " and the first sentence of the warning; "COMMAND: not done" without one.
std::string RefusedStatusText(std::string_view command, const std::string& warning);
// "COMMAND cancelled: " and the first sentence of what the cancel kept.
std::string CancelledStatusText(std::string_view command, const std::string& kept);
// The first sentence of a text (up to '.', '!' or '?' before a blank or the end), on one line.
std::string FirstSentence(const std::string& text);

// The line itself: it takes no focus and never widens the window; a text wider than the
// line is elided in the middle (the start says what happened, the end names the file) and
// the tooltip holds it whole.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent);
    void SetStatus(const std::string& text);
    // The whole text, as SetStatus was given it.
    const QString& status() const { return status_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();
    QString status_;
};

}  // namespace korvalin::gui
