// The main menu's "Cancel" is a window event, delivered only when the events run. While a long
// operation runs they run inside a long statement too, at most every ~100 ms, so a click stops
// the statement itself and the files keep what they held.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "commands/Cancelling.h"
#include "commands/Outcome.h"
#include "db/Database.h"
#include "gui/Form5.h"
#include "shell/Cancellation.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::gui {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One write statement of a billion counting steps: minutes, unless it is stopped. The count is
// a scalar subquery, so no row is written before it ends.
constexpr const char* kEndlessWrite =
    "UPDATE History SET Price = Price + (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
    "WHERE x < 1000000000) SELECT COUNT(*) FROM n)";

// Requests the cancel from another thread after `delay`, unless destroyed before: a statement
// the click never reaches ends all the same, and the test fails instead of hanging.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds delay)
        : thread_([this, delay](std::stop_token stop) {
              std::mutex m;
              std::condition_variable_any wake;
              std::unique_lock lock(m);
              if (wake.wait_for(lock, stop, delay, [] { return false; }); stop.stop_requested()) return;
              fired_ = true;
              RequestCancel();
          }) {}
    ~Watchdog() { Stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    // Ends the thread; true when it had requested the cancel.
    bool Stop() {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
        return fired_;
    }

private:
    std::atomic<bool> fired_{false};
    std::jthread thread_;
};

// A main menu over a two-row History.mdb, with the scripted interface: its progress steps run
// no window events, so every event delivered during an operation came from inside a statement.
struct MenuOverHistory {
    test::TempDir dir;
    test::ScriptedUserInterface ui;
    Session session{ui, RegionalSettings{}};
    std::string path = dir.file("History.mdb");
    std::unique_ptr<Form5> menu;

    MenuOverHistory() {
        test::MakeHistoryDb(path, {{"AAA", "2024-01-01", 50, 1000}, {"AAA", "2024-01-02", 25, 2000}});
        session.HistoryDbPath = path;
        menu = std::make_unique<Form5>(session);
    }
    std::vector<double> Prices() const {
        db::Database db = db::Database::Open(path, db::OpenOptions{.readOnly = true});
        db::Statement st = db.prepare("SELECT Price FROM History ORDER BY TradeDate");
        std::vector<double> prices;
        while (st.step()) prices.push_back(st.columnDouble(0));
        return prices;
    }
    // Zeroes every price, then runs the endless write, in one transaction.
    void ZeroPricesThenWriteEndlessly(bool& inStatement) const {
        db::Database db = db::Database::Open(path);
        db.execute("UPDATE History SET Price = 0");
        inStatement = true;
        db.execute(kEndlessWrite);
    }
};

// A timer of 1 ms fires once each time the events run (the runs are far more than 1 ms apart):
// its ticks are the runs. The fourth tick clicks "Cancel".
constexpr int kTicksBeforeClick = 4;

TEST(Form5, CancelIsSeenInsideALongStatementWhichStopsAndKeepsTheFile) {
    MenuOverHistory m;
    const std::vector<double> before = m.Prices();
    QPushButton* cancel = m.menu->cancelButton();

    bool inStatement = false;
    std::vector<Clock::time_point> ticks;
    bool allTicksInStatement = true;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.push_back(Clock::now());
        allTicksInStatement = allTicksInStatement && inStatement;
        if (ticks.size() == kTicksBeforeClick) cancel->click();
    });
    timer.start();  // armed before the operation: it can fire only when the events run

    commands::Outcome outcome;
    Watchdog watchdog(10s);
    const bool ran = m.menu->RunLongOperation(
        [&] {
            commands::RunCancellable(m.session, outcome, commands::kSplitsCancelledText,
                                     [&] { m.ZeroPricesThenWriteEndlessly(inStatement); });
        },
        &outcome, "Test");
    const Clock::time_point ended = Clock::now();
    const bool watchdogFired = watchdog.Stop();
    timer.stop();

    EXPECT_TRUE(ran);
    EXPECT_TRUE(outcome.cancelled());
    EXPECT_EQ(outcome.kept, commands::kSplitsCancelledText);
    EXPECT_FALSE(watchdogFired) << "the click never reached the statement";
    ASSERT_EQ(ticks.size(), static_cast<size_t>(kTicksBeforeClick));
    EXPECT_TRUE(allTicksInStatement);
    // Never more often than every ~100 ms: three gaps take at least ~300 ms.
    EXPECT_GE(ticks.back() - ticks.front(), 280ms);
    // The click stopped the statement itself, long before its minutes.
    EXPECT_LT(ended - ticks.back(), 1s);
    // The interrupted write rolled the whole transaction back, the zeroed prices with it.
    EXPECT_EQ(m.Prices(), before);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(CancelRequested());
}

// Outside a long operation no statement runs the window events: they would let commands and
// windows run in the middle of whatever the statement belongs to.
TEST(Form5, OutsideALongOperationStatementsRunNoWindowEvents) {
    MenuOverHistory m;
    m.menu->RunLongOperation([] {});  // installs the events and removes them again

    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    bool inStatement = false;
    {
        Watchdog watchdog(400ms);
        EXPECT_THROW(m.ZeroPricesThenWriteEndlessly(inStatement), Cancelled);
        EXPECT_TRUE(watchdog.Stop());
    }
    ClearCancelRequest();
    timer.stop();
    EXPECT_TRUE(inStatement);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace korvalin::gui
