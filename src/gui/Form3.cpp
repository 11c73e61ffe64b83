/*
 * Lets the user choose the parameters of an analysis run and then starts it. The chosen state
 * lives in parameters_, and the widgets only mirror it: a bar movement or preset button changes
 * parameters_, then Refresh() copies positions, texts and the filter option back into the widgets,
 * with refreshing_ blocking the echo. OnContinue() copies what the run needs, closes the window
 * and runs the analysis through the menu.
 */
#include "gui/Form3.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "commands/AnalysisCommands.h"
#include "gui/DialogKeys.h"
#include "gui/Form5.h"
#include "gui/StatusLine.h"
#include "shell/Session.h"

namespace korvalin::gui {

namespace {

constexpr const char* kGeneralHeading = "General parameters:";
constexpr const char* kDisplayedFrame = "Displayed trading days interval:";
constexpr const char* kAnalyzedFrame = "Analyzed trading days interval:";
constexpr const char* kDisplayedCount = "Number of displayed trading days:";
constexpr const char* kAnalyzedCount = "Number of analyzed trading days:";
constexpr const char* kFrom = "From:";
constexpr const char* kTo = "To:";
constexpr const char* kTrendHeading = "Parameters for trend groups analysis:";
constexpr const char* kFilterFrame = "One day money volume for a stock:";
constexpr const char* kCorrelationFrame = "Correlation interval:";
constexpr const char* kCorrelationLabel = "Correlation  > ";
constexpr const char* kHint =
    "Set values of your choice using buttons and scroll bars. Negative correlation value disables trend groups "
    "analysis.";
constexpr const char* kProfitDemoButton = "Set parameters for future profit demonstration";
constexpr const char* kPortfolioButton = "Set parameters for new portfolio picking and update";
constexpr const char* kMarketButton = "Set parameters for general stock market analysis";
constexpr const char* kContinueButton = "Continue";
constexpr const char* kCancelButton = "Cancel";

QLabel* Heading(const char* text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* Button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// Calendar and history path are copied, so a later change in the session does not shift the days
// on show. parameters_ is built from the calendar_ member, which therefore has to stay declared
// before it.
Form3::Form3(Session& session, Form5& menu)
    : QWidget(&menu, Qt::Window),
      session_(session),
      menu_(menu),
      historyDbPath_(session.HistoryDbPath),
      calendar_(session.Analysis.Calendar),
      parameters_(session, calendar_) {
    setObjectName("Form3");
    setWindowTitle(kForm3Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Heading(kGeneralHeading, "Label4", this));

    // One frame of days: count, from, to and the two bars. Text boxes show values only.
    auto dayFrame = [this, layout](int index, const char* caption, const char* countCaption, Bar first, Bar last) {
        // Suffix of the object names: index 1 gives "Frame1(1)", "Text3(1)" and "HScroll2(1)".
        const QString i = "(" + QString::number(index) + ")";
        auto* frame = new QGroupBox(caption, this);
        frame->setObjectName("Frame1" + i);
        auto* grid = new QGridLayout(frame);
        const char* captions[] = {countCaption, kFrom, kTo};
        const char* labelNames[] = {"Label3", "Label1", "Label2"};
        const char* textNames[] = {"Text3", "Text1", "Text2"};
        for (int k = 0; k < 3; ++k) {
            auto* label = new QLabel(captions[k], frame);
            label->setObjectName(labelNames[k] + i);
            auto* text = new QLineEdit(frame);
            text->setObjectName(textNames[k] + i);
            text->setReadOnly(true);
            text->setFocusPolicy(Qt::NoFocus);  // shows values only: Tab goes to the bars
            grid->addWidget(label, k, 0);
            grid->addWidget(text, k, 1);
            // Count, from and to of frame 0 take slots 0 to 2, those of frame 1 slots 3 to 5 (3 *
            // 1 + 2 = 5); the correlation text takes slot 6. Refresh() relies on this order.
            texts_[static_cast<size_t>(3 * index + k)] = text;
        }
        grid->addWidget(MakeBar(first, ("HScroll1" + i).toUtf8().constData(), kDayBarSteps), 3, 0, 1, 2);
        grid->addWidget(MakeBar(last, ("HScroll2" + i).toUtf8().constData(), kDayBarSteps), 4, 0, 1, 2);
        layout->addWidget(frame);
    };
    dayFrame(0, kDisplayedFrame, kDisplayedCount, Bar::Display1, Bar::Display2);
    dayFrame(1, kAnalyzedFrame, kAnalyzedCount, Bar::Analyze1, Bar::Analyze2);

    layout->addWidget(Heading(kTrendHeading, "Label5", this));
    auto* filter = new QGroupBox(kFilterFrame, this);
    filter->setObjectName("Frame2");
    auto* filterLayout = new QVBoxLayout(filter);
    options_ = new QButtonGroup(this);
    options_->setExclusive(true);
    // The button ids are the money filter numbers themselves, so an id can go straight to
    // SelectMoneyFilter() and MoneyFilter() can look up its button.
    for (int k = 1; k <= 3; ++k) {
        auto* option = new QRadioButton(commands::MoneyFilterCaption(k), filter);
        option->setObjectName("Option" + QString::number(k));
        options_->addButton(option, k);
        filterLayout->addWidget(option);
    }
    // idClicked comes from clicks, not from setChecked(), so Refresh() does not trigger it and no
    // refreshing_ test is needed.
    connect(options_, &QButtonGroup::idClicked, this, [this](int id) { parameters_.SelectMoneyFilter(id); });
    layout->addWidget(filter);

    auto* correlation = new QGroupBox(kCorrelationFrame, this);
    correlation->setObjectName("Frame1(5)");
    auto* correlationGrid = new QGridLayout(correlation);
    auto* correlationLabel = new QLabel(kCorrelationLabel, correlation);
    correlationLabel->setObjectName("Label1(5)");
    auto* correlationText = new QLineEdit(correlation);
    correlationText->setObjectName("Text1(5)");
    correlationText->setReadOnly(true);
    correlationText->setFocusPolicy(Qt::NoFocus);
    texts_[6] = correlationText;
    correlationGrid->addWidget(correlationLabel, 0, 0);
    correlationGrid->addWidget(correlationText, 0, 1);
    correlationGrid->addWidget(MakeBar(Bar::Correlation, "HScroll1(5)", kCorrelationBarSteps), 1, 0, 1, 2);
    layout->addWidget(correlation);

    auto* hint = new QLabel(kHint, this);
    hint->setObjectName("Label6");
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* presets = new QGridLayout;
    auto* profitDemo = Button(kProfitDemoButton, "Command3", this);
    auto* portfolio = Button(kPortfolioButton, "Command4", this);
    auto* market = Button(kMarketButton, "Command5", this);
    presets->addWidget(profitDemo, 0, 0);
    presets->addWidget(portfolio, 1, 0);
    presets->addWidget(market, 2, 0);
    auto* next = Button(kContinueButton, "Command2", this);
    auto* cancel = Button(kCancelButton, "Command1", this);
    presets->addWidget(next, 0, 1);
    presets->addWidget(cancel, 2, 1);
    layout->addLayout(presets);

    connect(profitDemo, &QPushButton::clicked, this, [this] {
        parameters_.SetProfitDemo();
        Refresh();
    });
    connect(portfolio, &QPushButton::clicked, this, [this] {
        parameters_.SetPortfolioPicking();
        Refresh();
    });
    connect(market, &QPushButton::clicked, this, [this] {
        parameters_.SetMarketAnalysis();
        Refresh();
    });
    connect(next, &QPushButton::clicked, this, &Form3::OnContinue);
    // Enter continues and Escape cancels.
    SetDialogKeys(this, next, cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        close();
        menu_.update();
    });

    // Has to stay after all widgets are made: Refresh() goes through every entry of bars_ and
    // texts_ and uses options_, which are null until then.
    parameters_.SetProfitDemo();
    Refresh();
    resize(560, 720);
}

QScrollBar* Form3::MakeBar(Bar bar, const char* name, BarSteps steps) {
    auto* scroll = new QScrollBar(Qt::Horizontal, this);
    scroll->setObjectName(name);
    scroll->setRange(0, kScrollMax);
    scroll->setSingleStep(steps.small);
    scroll->setPageStep(steps.large);
    // Every change and every movement while dragging goes through the parameters, whose
    // corrections may move the bars again.
    connect(scroll, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // setValue() in Refresh() emits this signal too. Without the test, the first bar it moved
        // would be written back to the parameters and start a nested Refresh() while the other
        // bars still had their old positions.
        if (refreshing_) return;
        parameters_.MoveBar(bar, value);
        Refresh();
    });
    // The enum value is the index, which Refresh() casts back to a Bar to ask for the position.
    bars_[static_cast<size_t>(bar)] = scroll;
    return scroll;
}

void Form3::Refresh() {
    refreshing_ = true;
    for (int b = 0; b < kBarCount; ++b) bars_[static_cast<size_t>(b)]->setValue(parameters_.position(static_cast<Bar>(b)));
    // Kept in a local because the pointers below refer to its strings.
    const ParameterTexts t = parameters_.Texts();
    // Same order as the slots of texts_: displayed count, from, to, then the analysed three, then
    // the correlation.
    const std::string* values[] = {&t.displayCount, &t.displayFrom, &t.displayTo, &t.analyzeCount,
                                   &t.analyzeFrom,  &t.analyzeTo,   &t.correlation};
    for (size_t k = 0; k < texts_.size(); ++k) texts_[k]->setText(QString::fromStdString(*values[k]));
    // button() gives null for a number without an option; the selection then stays as it was.
    if (auto* option = options_->button(parameters_.MoneyFilter())) option->setChecked(true);
    refreshing_ = false;
}

// Runs the analysis after the dialog has closed. Anything used past close() must be a local or
// belong to the session or menu, not a member of this window.
void Form3::OnContinue() {
    // An import or another run is under way (this button stays usable meanwhile).
    if (menu_.busy()) return;
    // The window is gone once the analysis lets events run, so only locals are used after close().
    Session& session = session_;
    Form5& menu = menu_;
    const ProcessingParameters chosen = parameters_;  // its day values only: its date texts are the window's
    const std::string historyDbPath = historyDbPath_;
    // The request holds a pointer to this copy, so it has to live until the run has ended.
    const TradingCalendar calendar = calendar_;
    close();
    menu.update();
    // The history may have been replaced or another one selected meanwhile: the run is
    // refused unless its calendar is still the one the days were chosen on.
    const commands::AnalysisRequest request{chosen, historyDbPath, &calendar, {}};
    commands::AnalysisRun run;
    // The lambda may capture locals by reference because RunLongOperation() returns only after
    // calling it. A false result means a failure already shown there. A fatal end in run gives
    // true, so the check below is still needed.
    if (!menu.RunLongOperation([&] { run = commands::RunAnalysis(session, request); }, &run, kAnalysisStatusName))
        return;
    // Handles a fatal end, a cancel and a refusal, and returns false for each; the status and
    // message below are for a completed run only.
    if (!menu.Conclude(run, kAnalysisStatusName)) return;
    menu.ShowStatus(AnalysisStatusText(run.stockCount, session.ReportPath, session.Regional));
    session.ui.MessageBox(kAnalysisDoneText, kAppTitle);
}

}  // namespace korvalin::gui
