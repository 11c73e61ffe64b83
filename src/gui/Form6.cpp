/*
 * Lets the user say which file columns hold the four values and starts the import with them.
 * OpenColumnDialog closes earlier dialogs, then builds and shows a new one around its own copy of
 * the analysis. OnOk turns the entries into a mapping, closes the window and runs the import
 * through the menu, whose busy state keeps a second one from starting inside it.
 */
#include "gui/Form6.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "commands/ImportCommands.h"
#include "gui/DialogKeys.h"
#include "gui/FixedTextView.h"
#include "gui/Form5.h"
#include "gui/MenuActions.h"
#include "gui/StatusLine.h"
#include "gui/WindowPlacement.h"
#include "shell/Session.h"

namespace korvalin::gui {

namespace {
struct Entry {
    const char* label;
    const char* field;
    const char* caption;
};
// Stock name, date, price, volume: the order of the rule's entries.
constexpr Entry kEntries[4] = {
    {"Label2", "Text2", "Stock name column:"},
    {"Label3", "Text3", "Date column:"},
    {"Label4", "Text4", "Price column:"},
    {"Label5", "Text5", "Volume column:"},
};
}  // namespace

Form6::Form6(Session& session, Form5& menu, ColumnAnalysis analysis)
    : QWidget(&menu, Qt::Window), session_(session), menu_(menu), analysis_(std::move(analysis)) {
    setObjectName("Form6");
    setWindowTitle(kForm6Caption);
    setAttribute(Qt::WA_DeleteOnClose);

    text1_ = MakeFixedTextView(this, "Text1");
    QString preview = QString::fromStdString(analysis_.ImportPreviewText);
    // Once CR LF is a single LF, the chop removes a whole line end: "a\r\nb\r\n" shows as "a\nb",
    // without an empty last line.
    preview.replace("\r\n", "\n");
    if (preview.endsWith('\n')) preview.chop(1);
    text1_->setPlainText(preview);

    auto* grid = new QGridLayout(this);
    grid->addWidget(text1_, 0, 0, 1, 4);
    auto* label1 = new QLabel("Enter the appropriate column number:", this);
    label1->setObjectName("Label1");
    grid->addWidget(label1, 1, 0, 1, 4);
    // The index ties caption, field and mapping input together: entry 0 is the stock name in row
    // 2, entry 3 the volume in row 5, just above the buttons in row 6.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(kEntries[i].caption, this);
        label->setObjectName(kEntries[i].label);
        entries_[i] = new QLineEdit(this);
        entries_[i]->setObjectName(kEntries[i].field);
        grid->addWidget(label, 2 + i, 0);
        grid->addWidget(entries_[i], 2 + i, 1);
    }
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("Command1");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Command2");
    grid->addWidget(ok, 6, 2);
    grid->addWidget(cancel, 6, 3);
    grid->setRowStretch(0, 1);
    resize(900, 600);

    connect(ok, &QPushButton::clicked, this, &Form6::OnOk);
    SetDialogKeys(this, ok, cancel);
    entries_[0]->setFocus();  // the first entry takes the typing when the window opens
    connect(cancel, &QPushButton::clicked, this, [this] {
        close();
        menu_.update();
    });
}

void Form6::OnOk() {
    // Another long operation is under way (its progress steps let this window be clicked):
    // an import inside it would replace History.mdb under that operation.
    if (menu_.busy()) return;
    std::array<std::string, 4> entries;
    for (int i = 0; i < 4; ++i) entries[i] = entries_[i]->text().toStdString();
    const auto mapping = AcceptColumnEntries(entries, analysis_.ColumnTypes, session_.Regional);
    // Nothing has been closed or imported yet, so the window stays open with the typed entries
    // ready to be corrected.
    if (!mapping) {
        menu_.ShowStatus(kWrongColumnsStatusText);
        session_.ui.Beep();
        return;
    }
    // The window is gone once closed: the import works on copies.
    Session& session = session_;
    Form5& menu = menu_;
    const ColumnMapping chosen = *mapping;
    close();
    menu.update();
    // Lets the closing and the repaint show before the long import begins. The window may be
    // deleted from here on, so the code below uses the locals and no members.
    session.ui.ProcessEvents();
    commands::ImportOutcome outcome;
    const commands::ImportRequest request{chosen, [&menu] { menu.RefreshDisplayFields(); }};
    // The operation fills outcome by reference before Conclude reads it; if it returns false,
    // Conclude is skipped and neither the closing message nor the summary appears.
    if (menu.RunLongOperation([&] { outcome = commands::ImportWithColumns(session, request); }, &outcome,
                              kImportStatusName) &&
        menu.Conclude(outcome, kImportStatusName)) {
        menu.ShowStatus(ImportStatusText(outcome.summary, session.Regional));
        ShowImportSummary(session, outcome.summary);
    }
}

Form6* OpenColumnDialog(Session& session, Form5& menu, const ColumnAnalysis& analysis) {
    // An older dialog would still check its entries against the column types of its own analysis.
    for (Form6* old : menu.findChildren<Form6*>(QString(), Qt::FindDirectChildrenOnly)) old->close();
    auto* dialog = new Form6(session, menu, analysis);
    ShowOverOwner(dialog);
    return dialog;
}

}  // namespace korvalin::gui
