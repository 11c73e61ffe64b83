#include "gui/Form7.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "commands/SplitsCommands.h"
#include "gui/DialogKeys.h"
#include "gui/Form10.h"
#include "gui/Form5.h"
#include "gui/Form9.h"
#include "gui/StatusLine.h"
#include "gui/WindowPlacement.h"
#include "shell/Failures.h"
#include "shell/Session.h"

namespace korvalin::gui {

namespace {

struct SubmenuEntry {
    const char* button;
    const char* caption;
    const char* label;
    const char* description;
};

// The six commands in their order down the window.
constexpr SubmenuEntry kEntries[] = {
    {"Command3", "Estimate splits events ", "Label1",
     "Program will estimate the stock splits coefficients and save them in the History.mdb database. You can repeat "
     "this command without hesitation, because estimates are always made from scratch."},
    {"Command6", "Edit estimated splits events", "Label2",
     "With this command you can compare estimated splits coefficients with your reliable list of splits coefficients "
     "and edit all the necessary changes without influencing historical data."},
    {"Command4", "Update splits coeficients", "Label3",
     "With this command you can update splits coefficients in the History.mdb database on the basis of changes you "
     "have made by the previous command. You can repeat this command without hesitation, because update is always made "
     "from scratch."},
    {"Command5", "Remove splits coeficients", "Label4",
     "With this command you can disable all splits coefficients in the History.mdb database. It means, all splits "
     "coefficients are set to value 1."},
    {"Command7", "View current splits coeficients", "Label5",
     "With this command you can view current splits coefficients in the History.mdb database and thus finally verify "
     "all eventual changes you have made by the previous commands."},
    {"Command2", "Return to main menu", "Label6", "No comment."},
};

// An open window of the given class that belongs to `owner`, if any.
template <class W>
W* OpenWindow(QWidget* owner) {
    for (W* w : owner->findChildren<W*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->testAttribute(Qt::WA_DeleteOnClose) || w->isVisible()) return w;
    return nullptr;
}

}  // namespace

Form7::Form7(Session& session, Form5& menu) : QWidget(&menu, Qt::Window), session_(session), menu_(menu) {
    setObjectName("Form7");
    setWindowTitle(kForm7Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const auto& e : kEntries) {
        auto* button = new QPushButton(e.caption, this);
        button->setObjectName(e.button);
        button->setMinimumWidth(220);
        auto* label = new QLabel(e.description, this);
        label->setObjectName(e.label);
        label->setWordWrap(true);
        // The rows share the window's height: the text starts level with its button
        // instead of drifting towards the next one.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(button, row, 0, Qt::AlignTop);
        grid->addWidget(label, row, 1);
        buttons_[e.button] = button;
        const QString name = e.button;
        connect(button, &QPushButton::clicked, this, [this, name] { OnCommand(name); });
        ++row;
    }
    SetDialogKeys(this, nullptr, buttons_["Command2"]);  // Escape returns to the main menu
    resize(760, 460);
}

void Form7::RunChangingCommand(const char* name, const std::function<std::string(commands::Outcome&)>& command) {
    for (auto& [n, button] : buttons_) button->setEnabled(false);
    commands::Outcome outcome;
    std::string status;
    // A refusal (another run holds the data folder) is shown as the main menu shows its own.
    if (menu_.RunLongOperation([&] { status = command(outcome); }, &outcome, name) && menu_.Conclude(outcome, name))
        menu_.ShowStatus(status);
    for (auto& [n, button] : buttons_) button->setEnabled(true);
}

void Form7::closeEvent(QCloseEvent* event) {
    // While a command runs it lets the window events run too; the window closed then would be
    // deleted under the command still running in it.
    if (menu_.busy()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Form7::OnCommand(const QString& name) {
    if (menu_.busy()) return;
    const std::string path = session_.HistoryDbPath;
    if (name == "Command3") {
        // An open grid reads the replaced rows once the command has ended.
        RunChangingCommand(kEstimateStatusName, [&](commands::Outcome& outcome) {
            const commands::SplitsEstimate r = commands::EstimateSplits(session_, {path});
            outcome = r;
            return EstimateStatusText(r.figures, session_.Regional);
        });
    } else if (name == "Command6") {
        Form10* grid = OpenWindow<Form10>(&menu_);
        // An open grid may show the history selected before; one that cannot be read closes.
        if (grid && !RunUnguarded(session_, [grid] { grid->Reload(); })) {
            grid->close();
            return;
        }
        RunUnguarded(session_, [&] {
            if (!grid) grid = new Form10(session_, &menu_, this);
            ShowOverOwner(grid);
        });
    } else if (name == "Command4") {
        RunChangingCommand(kUpdateStatusName, [&](commands::Outcome& outcome) {
            const commands::SplitsUpdate r = commands::UpdateSplits(session_, {path});
            outcome = r;
            return UpdateStatusText(r.rows, session_.Regional);
        });
    } else if (name == "Command5") {
        RunChangingCommand(kRemoveStatusName, [&](commands::Outcome& outcome) {
            outcome = commands::RemoveSplits(session_, {path});
            return std::string(kRemovedStatusText);
        });
    } else if (name == "Command7") {
        commands::SplitsList list;
        for (auto& [n, button] : buttons_) button->setEnabled(false);
        const bool built =
            menu_.RunLongOperation([&] { list = commands::ListSplits(session_, {path}); }, nullptr, kListStatusName);
        for (auto& [n, button] : buttons_) button->setEnabled(true);
        if (built && menu_.Conclude(list, kListStatusName)) {
            menu_.ShowStatus(ListStatusText(list.entries, session_.Regional));
            Form9* view = OpenWindow<Form9>(&menu_);
            if (!view) view = new Form9(&menu_, this);
            view->ShowList(list.text);
            ShowOverOwner(view);
        }
    } else if (name == "Command2") {
        close();
        menu_.update();
    }
}

}  // namespace korvalin::gui
