#include "gui/Form5.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>

#include "commands/Outcome.h"
#include "commands/SelectionCommands.h"
#include "gui/DialogKeys.h"
#include "gui/ExportDialog.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "gui/WindowPlacement.h"
#include "shell/Cancellation.h"
#include "shell/Failures.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"

namespace korvalin::gui {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The narrowest main menu: the buttons and descriptions of a few words a line beside them.
constexpr int kMenuMinimumWidth = 640;
// The export's entry in the context menu of "View results", named as the buttons are.
constexpr const char* kExportTablesCommand = "ExportTables";
constexpr const char* kCancelCaption = "Cancel";

// A click on "Cancel" reaches the program only through the window events, which otherwise
// run at progress steps alone, not inside one long statement. While a long operation runs,
// the statements' cancel check runs them too (rate-limited by the Cancellation module); the
// commands are disabled and the windows do no database work meanwhile, so the events cannot
// touch the connection whose statement is running.
void RunWindowEvents() {
    QCoreApplication::processEvents();
}

class WindowEventsInStatements {
public:
    WindowEventsInStatements() : before_(SetCancelPoll(&RunWindowEvents)) {}
    ~WindowEventsInStatements() { SetCancelPoll(before_); }
    WindowEventsInStatements(const WindowEventsInStatements&) = delete;
    WindowEventsInStatements& operator=(const WindowEventsInStatements&) = delete;

private:
    CancelPoll before_;
};
}  // namespace

void StartWindowSession(Session& session, const std::string& programDir) {
    // QApplication gives the C library the environment's locale. The numbers the program
    // writes itself (limits in statements, report and preview figures) keep the point
    // without this, as they are made without printf; it stays for whatever else the C
    // library formats. The user's formats are the session's RegionalSettings.
    std::setlocale(LC_NUMERIC, "C");
    RunUnguarded(session, [&] { StartSession(session, programDir); });
}

Form5::Form5(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName("Form5");
    setWindowTitle(kMainMenuCaption);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& entry : MainMenuEntries()) {
        auto* button = new QPushButton(entry.caption, this);
        button->setObjectName(entry.button);
        button->setMinimumWidth(220);
        auto* label = new QLabel(entry.description, this);
        label->setObjectName(entry.label);
        label->setWordWrap(true);
        // The rows share the window's height: the text starts level with its button
        // instead of drifting towards the next one.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(button, row, 0, Qt::AlignTop);
        grid->addWidget(label, row, 1);
        buttons_[entry.button] = button;
        const QString name = entry.button;
        connect(button, &QPushButton::clicked, this, [this, name] { OnCommand(name); });
        ++row;
    }
    // The tables behind the results are offered where the results are viewed, without a
    // command of the menu's own: from the context menu of "View results".
    QPushButton* view = buttons_["Command3"];
    auto* exportTables = new QAction(kExportTablesCaption, view);
    exportTables->setObjectName("ExportTablesAction");
    view->addAction(exportTables);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(exportTables, &QAction::triggered, this, [this] { OnCommand(kExportTablesCommand); });
    // Enter chooses "Select historical data", Escape "Import historical data"; a command
    // button that has the focus takes Enter itself, as default buttons do. Keys typed in
    // the other windows stay there: shortcuts of the menu's window answered them too.
    SetDialogKeys(this, buttons_["Command6"], buttons_["Command1"]);

    auto makeField = [this, grid, &row](const char* name, const char* labelName, const char* heading) {
        auto* label = new QLabel(heading, this);
        label->setObjectName(labelName);
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setReadOnly(true);  // the program shows its state here and never reads it back
        field->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        return field;
    };
    text1_ = makeField("Text1", "Label1", "Historical file(s) for importing:");
    text2_ = makeField("Text2", "Label2", "Historical database for stock market analysis:");
    text3_ = makeField("Text3", "Label3", "Structure");

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    // The button takes no focus and is no default button: Enter and Escape keep their
    // commands, and no key stops an operation the user did not mean to stop.
    cancelButton_ = new QPushButton(kCancelCaption, this);
    cancelButton_->setObjectName("CommandCancel");
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    cancelButton_->setAutoDefault(false);
    cancelButton_->setEnabled(false);
    connect(cancelButton_, &QPushButton::clicked, this, [] { RequestCancel(); });
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progressBar_, 1);
    progressRow->addWidget(cancelButton_);
    grid->addLayout(progressRow, row, 0, 1, 2);
    ++row;
    statusLine_ = new StatusLine(this);
    grid->addWidget(statusLine_, row, 0, 1, 2);

    setLayout(grid);
    // The descriptions wrap, and a layout's minimum height ignores wrapping: the window could
    // be made so small that they were cut. Its minimum is the height they need at a width
    // where they read as lines (they need less at any greater width) and its title shows.
    ensurePolished();
    const int minimumWidth =
        std::max({grid->totalMinimumSize().width(), kMenuMinimumWidth, TitleWidth(this, windowTitle())});
    setMinimumSize(minimumWidth, grid->totalHeightForWidth(minimumWidth));
    resize(QSize(900, 640).expandedTo(minimumSize()));
    text1_->setText("");
    text2_->setText("");
    text3_->setText("1");
}

void Form5::RefreshDisplayFields() {
    text1_->setText(Q(session_.ImportPath));
    text2_->setText(Q(session_.HistoryDbPath));
    text3_->setText(QString::number(session_.DataStructure));
}

void Form5::SetCommandsEnabled(bool enabled) {
    for (auto& [name, button] : buttons_) button->setEnabled(enabled);
}

void Form5::ShowStatus(const std::string& text) {
    statusLine_->SetStatus(text);
}

bool Form5::RunLongOperation(const std::function<void()>& operation, const commands::Outcome* outcome,
                             std::string_view command) {
    busy_ = true;
    SetCommandsEnabled(false);
    // A click left over from an earlier operation must not stop this one.
    ClearCancelRequest();
    cancelButton_->setEnabled(true);
    emit busyChanged(true);
    bool ran = false;
    {
        const WindowEventsInStatements events;
        ran = RunUnguarded(session_, operation);
    }
    cancelButton_->setEnabled(false);
    ClearCancelRequest();
    if (ran && outcome && outcome->ended()) {
        // Nothing may run after a fatal end: the windows stay as they are, disabled.
        session_.ui.SetBusy(false);
        EndFatally(*outcome->fatal);
        return true;
    }
    SetCommandsEnabled(true);
    busy_ = false;
    session_.ui.SetBusy(false);
    RefreshDisplayFields();
    if (!ran && !command.empty()) ShowStatus(std::string(command) + kFailedStatusText);
    emit busyChanged(false);
    return ran;
}

bool Form5::Conclude(const commands::Outcome& outcome, std::string_view command, bool repaint) {
    if (outcome.ended()) {
        if (!fatal_) EndFatally(*outcome.fatal);
        return false;
    }
    if (outcome.cancelled()) {
        ShowStatus(CancelledStatusText(command, outcome.kept));
        session_.ui.MessageBox(outcome.kept, kAppTitle);
        return false;
    }
    if (outcome.refused()) {
        ShowStatus(RefusedStatusText(command, outcome.warning));
        if (!outcome.warning.empty()) ShowWarning(session_, outcome.warning);
        if (repaint) session_.ui.ProcessEvents();
        return false;
    }
    return true;
}

void Form5::EndFatally(const FatalEnd& end) {
    fatal_ = true;
    SetCommandsEnabled(false);
    ShowFatalEnd(session_.ui, end);
    // Leaves the event loop (main() returns its status); ending the process inside this
    // handler would skip the windows' own ending.
    QCoreApplication::exit(kExitFatal);
}

void Form5::OnCommand(const QString& name) {
    if (busy_) return;
    MenuContext ctx{session_, *this};
    auto unguarded = [this](const std::function<void()>& f) { RunUnguarded(session_, f); };
    // The commands on the selected data take what a selection window left open shows.
    if (name != "Command6" && name != "Command4" && name != "Command5") TakeOpenDataSelection(ctx);
    if (name == "Command6") {
        unguarded([&] { SelectHistoricalDataAction(ctx); });
    } else if (name == "Command1") {
        if (Conclude(commands::CheckImportSelected(session_), kImportStatusName, true)) ImportHistoricalDataAction(ctx);
    } else if (name == "Command7") {
        if (Conclude(commands::CheckHistorySelected(session_), kSplitsSubmenuStatusName, true))
            unguarded([&] { ShowSplitsSubmenuAction(ctx); });
    } else if (name == "Command2") {
        if (Conclude(commands::CheckHistoryForAnalysis(session_), kPrepareAnalysisStatusName, true))
            unguarded([&] { PerformMarketAnalysisAction(ctx); });
    } else if (name == "Command3") {
        if (Conclude(commands::CheckHistorySelected(session_), kViewResultsStatusName, true))
            unguarded([&] { ViewResultsAction(ctx); });
    } else if (name == kExportTablesCommand) {
        if (Conclude(commands::CheckHistorySelected(session_), kExportStatusName, true))
            unguarded([&] { ExportTablesAction(ctx); });
    } else if (name == "Command8") {
        VerifyPortfolioPickingAction(ctx);
    } else if (name == "Command4") {
        unguarded([&] { HelpAction(ctx); });
    } else if (name == "Command5") {
        close();
    }
    RefreshDisplayFields();
}

void Form5::closeEvent(QCloseEvent* event) {
    if (fatal_) {
        // The session has ended: the log stays without its end line.
        event->accept();
        return;
    }
    if (busy_) {
        // Closing in the middle of an import or analysis would leave it half done.
        ShowStatus(kCloseRefusedStatusText);
        event->ignore();
        return;
    }
    if (!ended_) {
        ended_ = true;
        // A log whose end line cannot be written (a full disk) is shown; the program still ends.
        RunUnguarded(session_, [&] { EndSession(session_); });
        // Closing the main menu closes every other window and ends the program.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this) w->close();
        QCoreApplication::quit();
    }
    event->accept();
}

}  // namespace korvalin::gui
