/*
 * Draws four profit figures as a bar chart in a window of its own. ShowVerificationChart looks for
 * such a window among the owner's direct children, creates one if there is none, then passes it
 * the title and figures and shows it. The constructor lays out labels, axes and four zero bars;
 * SetResults overwrites those bars and refits the value axis, so it can run again on the same
 * window.
 */
#include "gui/DialogKeys.h"
#include "gui/Form12.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "gui/WindowPlacement.h"

namespace korvalin::gui {

namespace {

QLabel* CentredLabel(const QString& text, const char* name, double pointSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // A size of 0 keeps the label's own font, and bold is then ignored too; Label3 is made this
    // way.
    if (pointSize > 0) {
        QFont font = label->font();
        font.setPointSizeF(pointSize);
        font.setBold(bold);
        label->setFont(font);
    }
    return label;
}

}  // namespace

Form12::Form12(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("Form12");
    setWindowTitle(kForm12Caption);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* label1 = CentredLabel(kForm12Heading, "Label1", 12, true, this);
    label2_ = CentredLabel({}, "Label2", 9.75, true, this);

    values_ = new QBarSet(kForm12SeriesLabel);
    // SetResults replaces entries by index, so the four slots have to exist before its first call.
    for (int r = 0; r < 4; ++r) values_->append(0.0);
    auto* series = new QBarSeries;
    series->append(values_);
    series->setLabelsVisible(true);
    chart_ = new QChart;
    chart_->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    for (const char* name : kForm12Categories) categories->append(name);
    // Each axis joins the chart before the series is attached to it, as Qt requires both to belong
    // to the same chart.
    chart_->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    valueAxis_ = new QValueAxis;
    valueAxis_->setTitleText(kForm12ValueAxisTitle);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    series->attachAxis(valueAxis_);
    chart_->legend()->setVisible(false);
    auto* view = new QChartView(chart_, this);  // takes the chart
    view->setObjectName("MSChart1");
    view->setMinimumSize(480, 320);

    auto* label3 = CentredLabel(kForm12Details, "Label3", 0, false, this);
    auto* quit = new QPushButton("Quit", this);
    quit->setObjectName("Command1");
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    SetDialogKeys(this, quit, quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(label2_);
    layout->addWidget(view, 1);
    layout->addWidget(label3);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    resize(640, 520);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form12::SetResults(const std::string& title, const std::array<double, 4>& profits) {
    label2_->setText(QString::fromStdString(title));
    // Starting both ends at 0 keeps the base line in view: profits 12, -5, 30, 8 give -5 to 30,
    // and -4, -2, -7, -1 give -7 to 0.
    double low = 0.0, high = 0.0;
    for (int r = 0; r < 4; ++r) {
        values_->replace(r, profits[static_cast<size_t>(r)]);
        low = std::min(low, profits[static_cast<size_t>(r)]);
        high = std::max(high, profits[static_cast<size_t>(r)]);
    }
    // The axis always holds 0 and every bar; four zeros still get a scale.
    if (high - low <= 0.0) high = 1.0;
    valueAxis_->setRange(low, high);
    // Works on the range just set, so it has to come after setRange.
    valueAxis_->applyNiceNumbers();
}

Form12* ShowVerificationChart(QWidget& owner, const std::string& title, double category1, double portfolio1,
                              double portfolio2, double portfolio3) {
    // Searches by type, with no object name given.
    Form12* window = owner.findChild<Form12*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new Form12(&owner);
    window->SetResults(title, {category1, portfolio1, portfolio2, portfolio3});
    ShowOverOwner(window);
    return window;
}

}  // namespace korvalin::gui
