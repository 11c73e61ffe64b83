#pragma once
#include <QWidget>

#include <functional>
#include <map>

#include "commands/Outcome.h"

class QPushButton;

namespace korvalin {
struct Session;
}

namespace korvalin::gui {

class Form5;

// The stock splits submenu: estimate, edit, update, remove and view the split coefficients
// of the history database at HistoryDbPath.
class Form7 : public QWidget {
    Q_OBJECT
public:
    Form7(Session& session, Form5& menu);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCommand(const QString& name);
    // Runs a command that changes the data with both menus' commands disabled (the command
    // beeps when it ends without a failure). `command` returns the status line's text when
    // done; `name` names the command on the status line when it is refused or fails.
    void RunChangingCommand(const char* name, const std::function<std::string(commands::Outcome&)>& command);

    Session& session_;
    Form5& menu_;
    std::map<QString, QPushButton*> buttons_;
};

// The submenu's window caption.
inline constexpr const char* kForm7Caption = "Korvalin -  stock splits submenu";

}  // namespace korvalin::gui
