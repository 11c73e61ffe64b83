#pragma once
#include <QWidget>

#include <functional>
#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace korvalin {
struct Session;
}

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
    // Shows ImportPath, HistoryDbPath and DataStructure in the display fields.
    void RefreshDisplayFields();
    // Runs a long operation with every command disabled, then refreshes the fields. A
    // failure is shown with number and description and the program goes on.
    void RunLongOperation(const std::function<void()>& operation);
    // True while a long operation runs.
    bool busy() const { return busy_; }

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
    bool busy_ = false;
    bool ended_ = false;
};

}  // namespace korvalin::gui
