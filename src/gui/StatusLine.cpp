/*
 * Turns the figures and messages of finished, refused or cancelled commands into one-line texts,
 * and shows such a text in a label that fits itself to its width. The text functions keep no
 * state: they join a status name to counts grouped by the regional settings, and the refused and
 * cancelled forms shorten a message through FirstSentence. The label keeps the whole text in
 * status_ and derives the visible one from it at every SetStatus and every resize, so a line made
 * wider regains what was elided.
 */
#include "gui/StatusLine.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <filesystem>

#include "import/ImportPipeline.h"
#include "shell/Format.h"
#include "splits/SplitEstimation.h"

namespace korvalin::gui {

namespace {
// "1 event", "6 events".
std::string Counted(long n, const char* one, const char* many, const RegionalSettings& rs) {
    // Only exactly 1 takes the singular, so zero reads "0 events".
    return GroupedWholeText(n, rs) + " " + (n == 1 ? one : many);
}
}  // namespace

std::string EstimateStatusText(const splits::SplitEstimate& figures, const RegionalSettings& rs) {
    return std::string(kEstimateStatusName) + ": " + Counted(figures.events, "event", "events", rs) + " found, " +
           Counted(figures.pseudoSplits, "pseudo split", "pseudo splits", rs) + " logged";
}

std::string UpdateStatusText(long rows, const RegionalSettings& rs) {
    return std::string(kUpdateStatusName) + ": coefficients set for " + Counted(rows, "row", "rows", rs);
}

std::string ListStatusText(long entries, const RegionalSettings& rs) {
    return std::string(kListStatusName) + ": " + Counted(entries, "entry", "entries", rs) + " listed";
}

std::string ImportStatusText(const ImportSummary& summary, const RegionalSettings& rs) {
    const std::string head = std::string(kImportStatusName) + ": ";
    // Both conditions must hold: a text file that turned out empty is still listed in files and
    // reports "0 lines read, 0 rejected" instead.
    if (summary.files.empty() && summary.linesRead == 0) return head + "History.mdb built from the database's History1";
    std::string text = head + Counted(summary.linesRead, "line", "lines", rs) + " read, " +
                       GroupedWholeText(summary.linesRejected, rs) + " rejected";
    if (summary.linesRejected > 0 && !summary.rejectedPath.empty()) text += " \u2014 see " + summary.rejectedPath;
    return text;
}

std::string AnalysisStatusText(int stockCount, const std::string& reportPath, const RegionalSettings& rs) {
    // The path is split so that folder and file read apart: "/data/RESULTS/Korvalin.htm" gives
    // "Results in /data/RESULTS", a dash and "Korvalin.htm".
    const std::filesystem::path report(reportPath);
    return std::string(kAnalysisStatusName) + ": " + Counted(stockCount, "stock", "stocks", rs) + ". Results in " +
           report.parent_path().string() + " \u2014 " + report.filename().string();
}

std::string VerificationStatusText(long step, const std::string& filePath, const RegionalSettings& rs) {
    return std::string(kVerificationStatusName) + ": done with the step " + GroupedWholeText(step, rs) + ", see " +
           filePath;
}

std::string FirstSentence(const std::string& text) {
    // A sentence ends before a blank or a line break; a dot inside a name ("History.mdb")
    // ends none. A line break (CR LF included) or a tab becomes one blank.
    const auto isControl = [](char c) { return c == '\n' || c == '\r' || c == '\t'; };
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isControl(c)) {
            // A run of breaks adds a single blank, and breaks before the first character add none.
            if (!line.empty() && line.back() != ' ') line += ' ';
            continue;
        }
        line += c;
        // The end test comes first, so text[i + 1] is read only inside the text. "History.mdb is
        // missing. Import it." stops at the second dot and gives "History.mdb is missing."
        if ((c == '.' || c == '!' || c == '?') &&
            (i + 1 == text.size() || text[i + 1] == ' ' || isControl(text[i + 1])))
            break;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string RefusedStatusText(std::string_view command, const std::string& warning) {
    if (warning.empty()) return std::string(command) + ": not done";
    return std::string(command) + " refused: " + FirstSentence(warning);
}

std::string CancelledStatusText(std::string_view command, const std::string& kept) {
    // What was kept says first what was cancelled ("The analysis was cancelled: the previous
    // results are kept as they were."), which the line's head says already.
    std::string text = FirstSentence(kept);
    // The search runs on the first sentence only, so a colon in a later one cuts nothing; without
    // ": " the sentence stays whole.
    const size_t colon = text.find(": ");
    if (colon != std::string::npos) text = text.substr(colon + 2);
    return std::string(command.empty() ? std::string_view("Command") : command) + " cancelled: " + text;
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setObjectName("StatusLine");
    setFocusPolicy(Qt::NoFocus);
    // Plain text keeps QLabel from reading a message or path that holds markup characters as rich
    // text.
    setTextFormat(Qt::PlainText);
    // Its text never sets the window's width: a long path is elided instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Keeps room for one line of text even while the label is empty.
    setMinimumHeight(fontMetrics().height());
}

void StatusLine::SetStatus(const std::string& text) {
    status_ = QString::fromStdString(text);
    setToolTip(status_);
    Fit();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void StatusLine::Fit() {
    // Eliding starts from status_, not from the text on show, so repeated resizing loses nothing.
    // The horizontal policy ignores the size hint, so setting the text during a resize asks for no
    // new width.
    const int room = contentsRect().width();
    setText(fontMetrics().elidedText(status_, Qt::ElideMiddle, room > 0 ? room : 0));
}

}  // namespace korvalin::gui
