#pragma once
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace korvalin::gui {
class StatusLine;
}

namespace korvalin {
struct FatalEnd;
struct Session;
namespace commands {
struct Outcome;
}
}  // namespace korvalin

namespace korvalin::gui {

// The start-up of the windows: the session defaults and the new log. A log that cannot be
// created is shown as a run-time error and the menu opens all the same, without a log.
void StartWindowSession(Session& session, const std::string& programDir);

// The main menu: the eight commands with their descriptions, the selected data and the
// progress bar of long operations.
class Form5 : public QWidget {
    Q_OBJECT
public:
    explicit Form5(Session& session, QWidget* parent = nullptr);

    QProgressBar* progressBar() const { return progressBar_; }
    // The line under the progress bar that says what the last command did.
    StatusLine* statusLine() const { return statusLine_; }
    void ShowStatus(const std::string& text);
    // "Cancel" beside the bar: enabled only while a long operation runs, it asks that
    // operation to stop at its next progress step, or inside the long statement that runs
    // (the window events run there too, about every 100 ms).
    QPushButton* cancelButton() const { return cancelButton_; }
    // Shows ImportPath, HistoryDbPath and DataStructure in the display fields.
    void RefreshDisplayFields();
    // Runs a long operation with every command disabled, then refreshes the fields. A
    // failure is shown with number and description and the program goes on (false); the
    // status line then says that the named command failed. When the outcome the operation
    // leaves in `outcome` is a fatal end, the program ends here, the commands still
    // disabled (EndFatally).
    bool RunLongOperation(const std::function<void()>& operation, const commands::Outcome* outcome = nullptr,
                          std::string_view command = {});
    // Shows a command's outcome: a refusal's warning (then lets the window repaint when
    // asked) and in short on the status line, what a cancel kept (a message box), a fatal end
    // (EndFatally). True when the command was done.
    bool Conclude(const commands::Outcome& outcome, std::string_view command, bool repaint = false);
    // The end of the session by a guarded operation: every command disabled for good, the
    // report shown, and the event loop left with exit status 2.
    void EndFatally(const FatalEnd& end);
    // True while a long operation runs, and for good after a fatal end: every window's
    // command then does nothing.
    bool busy() const { return busy_ || fatal_; }
    // True once the session has ended fatally.
    bool endedFatally() const { return fatal_; }

signals:
    // A long operation starts (true) or has ended (false).
    void busyChanged(bool busy);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCommand(const QString& name);
    void SetCommandsEnabled(bool enabled);

    Session& session_;
    std::map<QString, QPushButton*> buttons_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool busy_ = false;
    bool ended_ = false;
    bool fatal_ = false;
};

}  // namespace korvalin::gui
