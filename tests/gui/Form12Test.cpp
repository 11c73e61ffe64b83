/*
 * Checks the verification chart both directly, by passing four values to ShowVerificationChart,
 * and through the main menu, by answering the prompt of Command8 over a generated price history.
 * Widgets are found by their object names, and the bar values are read back from the chart itself.
 * Both tests rely on an owner having a single chart window, which a later verification fills again
 * instead of opening another. The steps inside each test build on the state left by the earlier
 * ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "WhileBusy.h"
#include "gui/Form12.h"
#include "gui/Form5.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

namespace korvalin::gui {
namespace {

// Copying the bars into a vector lets one comparison check their number, order and values
// together.
std::vector<double> Values(const Form12* f) {
    std::vector<double> values;
    for (int r = 0; r < f->values()->count(); ++r) values.push_back(f->values()->at(r));
    return values;
}

TEST(Form12, ChartWindowWithItsLabelsAndValues) {
    QWidget owner;
    // The four numbers become the bars from left to right: 10.5 for Category1, then -1.0, 0.0 and
    // 2.25 for the three portfolios.
    Form12* f = ShowVerificationChart(owner, "Trading period from  1/2/2024  to  5/3/2024", 10.5, -1.0, 0.0, 2.25);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->isWindow());
    EXPECT_EQ(f->objectName(), "Form12");
    EXPECT_EQ(f->windowTitle(), "Korvalin - portfolio picking strategy verification.");
    auto* label1 = f->findChild<QLabel*>("Label1");
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), "Portfolio picking strategy verification.");
    EXPECT_TRUE(label1->font().bold());
    EXPECT_EQ(label1->font().pointSizeF(), 12.0);
    EXPECT_EQ(f->findChild<QLabel*>("Label2")->text(), "Trading period from  1/2/2024  to  5/3/2024");
    EXPECT_EQ(f->findChild<QLabel*>("Label2")->font().pointSizeF(), 9.75);
    EXPECT_EQ(f->findChild<QLabel*>("Label3")->text(),
              "View   PortfolioStrategies*.csv   file and   PSiteration*   folders for details.");
    EXPECT_EQ(f->findChild<QPushButton*>("Command1")->text(), "Quit");

    auto* view = f->findChild<QChartView*>("MSChart1");
    ASSERT_NE(view, nullptr);
    QChart* chart = view->chart();
    ASSERT_EQ(chart->series().size(), 1);
    auto* series = qobject_cast<QBarSeries*>(chart->series().front());
    ASSERT_NE(series, nullptr);
    // One bar set holds all four values, one for each category, rather than a set for each
    // portfolio.
    ASSERT_EQ(series->count(), 1);
    EXPECT_EQ(series->barSets().front()->label(), "C1");
    EXPECT_EQ(Values(f), (std::vector<double>{10.5, -1.0, 0.0, 2.25}));
    auto* categories = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).front());
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->categories(), (QStringList{"Category1", "Portfolio1", "Portfolio2", "Portfolio3"}));
    auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->titleText(), "% Profit");
    // Only the cover is checked: the axis may reach beyond -1.0 and 10.5, but no bar may be cut
    // off.
    EXPECT_LE(axis->min(), -1.0);
    EXPECT_GE(axis->max(), 10.5);

    // A later verification reuses the open window; "Quit" closes and releases it.
    Form12* again = ShowVerificationChart(owner, "Trading period from  a  to  b", 0, 0, 0, 0);
    EXPECT_EQ(again, f);
    EXPECT_EQ(owner.findChildren<Form12*>().size(), 1);
    EXPECT_EQ(f->findChild<QLabel*>("Label2")->text(), "Trading period from  a  to  b");
    EXPECT_EQ(Values(f), (std::vector<double>(4, 0.0)));
    // Four equal values must not shrink the range to nothing. The axis pointer dates from before
    // the second call, so the update has to keep the same axis object.
    EXPECT_LT(axis->min(), axis->max());
    // The pointer turns null when the window is destroyed, which tells a released window from one
    // merely hidden.
    QPointer<Form12> alive(f);
    f->findChild<QPushButton*>("Command1")->click();
    // No event loop runs here, so the deferred deletion is delivered by hand; without this the
    // window would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// The main menu over a History.mdb of 41 trading days.
struct VerificationWindow {
    test::TempDir dir;
    test::WindowsUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::unique_ptr<Form5> menu;

    VerificationWindow() {
        StartSession(session, dir.path().string());
        std::vector<test::QuoteRow> rows;
        for (int d = 1; d <= 41; ++d) {
            char date[16];
            // Each month gets 28 days, which keeps every date valid: d = 28 gives 2024-03-28, d =
            // 29 gives 2024-04-01 and d = 41 gives 2024-04-13.
            std::snprintf(date, sizeof date, "2024-%02d-%02d", 3 + (d - 1) / 28, 1 + (d - 1) % 28);
            // The two stocks move in opposite directions: AAA climbs from 11 to 51 while BBB falls
            // from 29.5 to 9.5, so prices stay positive.
            rows.push_back({"AAA", date, 10.0 + d, 100.0 * d});
            rows.push_back({"BBB", date, 30.0 - d * 0.5, 50.0});
        }
        // The paths are set before the database is made, because its location is read from the
        // session.
        test::SetDataPaths(session, dir.path().string());
        test::MakeHistoryDb(session.HistoryDbPath, rows);
        menu = std::make_unique<Form5>(session);
    }
    void Command8(const std::string& answer) {
        // The answer must be waiting before the click, since the command runs and asks for it
        // inside click(). Assigning the list also drops an answer left over from an earlier call.
        ui.inputs = {answer};
        menu->findChild<QPushButton*>("Command8")->click();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }
};

TEST(Form12, MainMenuVerificationShowsOneChartAndItsClosingMessage) {
    VerificationWindow w;
    w.Command8("1");
    EXPECT_EQ(w.Messages(), std::vector<std::string>{kVerificationDoneText});
    EXPECT_EQ(w.ui.messages.back().title, "Korvalin v2.0");
    EXPECT_TRUE(std::filesystem::exists(w.session.DataDir + "PortfolioStrategies1.csv"));
    // The second run finds the chart of the first still open, so one window must remain, not two.
    w.Command8("1");
    const auto charts = w.menu->findChildren<Form12*>();
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(charts.front()->isVisible());
    // The compared text is exactly 21 characters long, its two closing spaces included; the dates
    // after it are left out.
    EXPECT_EQ(charts.front()->findChild<QLabel*>("Label2")->text().left(21), "Trading period from  ");
    // The paths are the data source's again: a later analysis writes into RESULTS.
    EXPECT_EQ(w.session.ResultsDir, w.session.DataDir + "RESULTS/");
    EXPECT_FALSE(w.menu->busy());
    // Every command is enabled again; "Cancel" only while an operation runs.
    for (QPushButton* b : w.menu->findChildren<QPushButton*>())
        EXPECT_EQ(b->isEnabled(), b != w.menu->cancelButton()) << b->objectName().toStdString();

    // A wrong entry: its message, then the closing one; no new chart values.
    w.ui.messages.clear();
    w.Command8("2");
    EXPECT_EQ(w.Messages(), (std::vector<std::string>{"Wrong choice - try again, please!", kVerificationDoneText}));
    // Without a data source: the warning, then the closing message.
    w.ui.messages.clear();
    // Only the file name in the session is emptied. History.mdb is still on disk, so the warning
    // comes from the missing selection and not from a missing file.
    w.session.HistoryDbFile.clear();
    w.Command8("1");
    // Stops the test here on a wrong count, before the messages are read by index.
    ASSERT_EQ(w.ui.messages.size(), 2u);
    EXPECT_EQ(w.ui.messages[0].text, "Select historical database for stock market analysis first!");
    EXPECT_EQ(w.ui.messages[0].title, "Warning message.");
    EXPECT_EQ(w.ui.messages[1].text, kVerificationDoneText);
}

}  // namespace
}  // namespace korvalin::gui
