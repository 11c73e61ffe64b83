#include "gui/DialogKeys.h"
#include "gui/Form8.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/Form5.h"
#include "gui/Form6.h"
#include "history/DataSource.h"
#include "shell/Failures.h"
#include "shell/Session.h"

namespace korvalin::gui {

namespace {

constexpr const char* kOptionCaptions[3] = {
    "1.  One text file with comma separated values.",
    "2.  Directory full of text files of the same structure with comma separated values.",
    "3.  One Acess database History.mdb with  History1  (single)  table,  having fields:         Symbol, TradeDate, "
    "Price, Volume",
};

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLineEdit* MakeDisplay(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);  // paths are chosen with the buttons only
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

}  // namespace

Form8::Form8(Session& session, Form5& menu) : QWidget(&menu, Qt::Window), session_(session), menu_(menu) {
    setObjectName("Form8");
    setWindowTitle(kForm8Caption);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* upper = new QGroupBox(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->addWidget(MakeLabel(this, "Label3", "Select your structure of the historical  data for importing."));
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(kOptionCaptions[i], this);
        options_[i]->setObjectName(QString("Option%1").arg(i + 1));
        options_[i]->setAutoExclusive(false);  // the session state decides which one is set
        upperLayout->addWidget(options_[i]);
        const int structure = i + 1;
        connect(options_[i], &QRadioButton::clicked, this, [this, structure] {
            if (menu_.busy()) {  // the click has toggled the button: show the state as it is
                ShowStructure();
                return;
            }
            if (session_.DataStructure != structure) CloseColumnDialogs();
            DataSourceStructureChosen(session_, structure);
            DefineTextData();
        });
    }
    upperLayout->addWidget(MakeLabel(this, "Label1", "Select one specific file of the historical  data for importing."));
    text1_ = MakeDisplay(this, "Text1");
    auto* command1 = MakeButton(this, "Command1", "Browse");
    auto* row1 = new QHBoxLayout;
    row1->addWidget(text1_, 1);
    row1->addWidget(command1);
    upperLayout->addLayout(row1);

    auto* orLabel = MakeLabel(this, "Label4", "OR");
    QFont big = orLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    orLabel->setFont(big);
    orLabel->setAlignment(Qt::AlignCenter);

    auto* lower = new QGroupBox(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->addWidget(MakeLabel(this, "Label2", "Select historical database for stock market analysis."));
    text2_ = MakeDisplay(this, "Text2");
    auto* command2 = MakeButton(this, "Command2", "Browse");
    auto* row2 = new QHBoxLayout;
    row2->addWidget(text2_, 1);
    row2->addWidget(command2);
    lowerLayout->addLayout(row2);

    auto* command4 = MakeButton(this, "Command4", "Select demonstration sample");
    auto* command3 = MakeButton(this, "Command3", "Return to main menu");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command4);
    buttons->addStretch();
    buttons->addWidget(command3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upper);
    // The spare height goes round the "OR" between the frames, not into their headings.
    layout->addWidget(orLabel, 1);
    layout->addWidget(lower);
    layout->addLayout(buttons);
    resize(720, 420);

    // Every event ends by showing the new state; a failure is shown and the dialog stays.
    // While an import or an analysis runs (its progress steps let this window be clicked)
    // the choices stay as they are: that operation reads the paths as it goes. The file
    // dialog lets the window events run, and a close waiting among them deletes this window.
    auto handle = [this](void (*event)(Session&)) {
        if (menu_.busy()) return;
        CloseColumnDialogs();
        const QPointer<Form8> self(this);
        RunUnguarded(session_, [&] { event(session_); });
        if (self) DefineTextData();
    };
    connect(command1, &QPushButton::clicked, this, [handle] { handle(DataSourceBrowseImport); });
    connect(command2, &QPushButton::clicked, this, [handle] { handle(DataSourceBrowseDatabase); });
    connect(command4, &QPushButton::clicked, this, [handle] { handle(DataSourceDemonstrationSample); });
    connect(command3, &QPushButton::clicked, this, &QWidget::close);
    SetDialogKeys(this, nullptr, command3);

    DataSourceDialogOpened(session_);
    DefineTextData();
}

void Form8::CloseColumnDialogs() {
    // The import command may have opened one while this window stayed open; its "Ok" would
    // import the file chosen now with the columns of the earlier one.
    for (Form6* dialog : menu_.findChildren<Form6*>(QString(), Qt::FindDirectChildrenOnly)) dialog->close();
}

void Form8::DefineTextData() {
    // A close waiting among the window events deletes this window while they run.
    const QPointer<Form8> self(this);
    Session& session = session_;
    menu_.RefreshDisplayFields();
    text1_->setText(QString::fromStdString(session_.ImportPath));
    text2_->setText(QString::fromStdString(session_.HistoryDbPath));
    session.ui.ProcessEvents();
    if (!self) return;
    menu_.update();
    update();
    session.ui.ProcessEvents();
    if (!self) return;
    ShowStructure();
    session.ui.ProcessEvents();
}

void Form8::ShowStructure() {
    for (int i = 0; i < 3; ++i) options_[i]->setChecked(session_.DataStructure == i + 1);
}

void Form8::closeEvent(QCloseEvent* event) {
    // Closing derives the paths, which a running import or analysis reads as it goes.
    if (menu_.busy()) {
        event->ignore();
        return;
    }
    // The close box acts as "Return to main menu": the paths are derived either way.
    event->accept();
    menu_.update();
    session_.ui.ProcessEvents();
    DerivePaths(session_);
}

}  // namespace korvalin::gui
