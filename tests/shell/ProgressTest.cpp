#include <gtest/gtest.h>

#include "shell/Cancellation.h"
#include "shell/Progress.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

struct ProgressFixture : ::testing::Test {
    test::ScriptedUserInterface ui;
    Session s{ui, RegionalSettings{}};
    // The values the bar showed after the reset's 0.
    std::vector<float> Shown() const { return {ui.progress.begin() + 1, ui.progress.end()}; }
};

TEST_F(ProgressFixture, ATotalBelowOneActsAsOne) {
    for (long total : {0L, -5L, 1L}) {
        ui.progress.clear();
        ProgressBegin(s, total);
        ProgressStep(s);
        ASSERT_EQ(Shown().size(), 1u) << total;
        EXPECT_FLOAT_EQ(Shown().back(), 99.0f) << total;
    }
}

TEST_F(ProgressFixture, TheBarReaches99AfterTheTotalAndStaysAt100Beyond) {
    ProgressBegin(s, 20);
    for (int i = 0; i < 20; ++i) ProgressStep(s);
    EXPECT_NEAR(ui.progress.back(), 99.0f, 1e-4);
    for (int i = 0; i < 10; ++i) ProgressStep(s);
    EXPECT_FLOAT_EQ(ui.progress.back(), 100.0f);
    for (float v : ui.progress) EXPECT_LE(v, 100.0f);
}

TEST_F(ProgressFixture, AnEmptyFileFillsTheBarAtTheFirstStep) {
    test::TempDir dir;
    ProgressBeginFile(s, dir.write("empty.txt", ""));
    EXPECT_DOUBLE_EQ(s.ProgressIncrement, 2000.0);
    ProgressStep(s);
    EXPECT_FLOAT_EQ(ui.progress.back(), 100.0f);
    ProgressBeginFile(s, dir.write("k.txt", std::string(1000, 'x')));
    EXPECT_DOUBLE_EQ(s.ProgressIncrement, 2.0);
}

TEST_F(ProgressFixture, SmallIncrementsMoveTheBarOnlyEveryFewSteps) {
    ProgressBegin(s, 1000);
    const int eventsBefore = ui.eventsProcessed;
    std::vector<int> movedAt;
    for (int step = 1; step <= 60; ++step) {
        const size_t before = ui.progress.size();
        ProgressStep(s);
        if (ui.progress.size() != before) movedAt.push_back(step);
    }
    ASSERT_EQ(movedAt.size(), 10u);
    for (size_t i = 0; i < movedAt.size(); ++i) EXPECT_EQ(movedAt[i], 6 * static_cast<int>(i + 1));
    EXPECT_EQ(ui.eventsProcessed - eventsBefore, 10);  // events run only when the bar moves
}

TEST_F(ProgressFixture, EndResetsTheBarAndThePointer) {
    ProgressBegin(s, 3);
    EXPECT_TRUE(ui.busy);
    ProgressStep(s);
    ProgressEnd(s);
    EXPECT_FALSE(ui.busy);
    EXPECT_EQ(ui.progress.back(), 0.0f);
    EXPECT_EQ(s.ProgressValue, 0.0);
    EXPECT_EQ(s.ProgressShown, 0.0);
}

// A cancel request stops the work at the next reset or step, shown on the bar or not (a
// signal sets it at any moment); the end never throws, as it may follow the commit.
TEST_F(ProgressFixture, ACancelRequestStopsAtTheNextResetOrStepButNotAtTheEnd) {
    ProgressBegin(s, 1000000);  // steps too small to be shown: the check must not wait for the bar
    ProgressStep(s);
    const size_t shown = ui.progress.size();
    RequestCancel();
    EXPECT_THROW(ProgressStep(s), Cancelled);
    EXPECT_EQ(ui.progress.size(), shown);
    EXPECT_THROW(ProgressReset(s), Cancelled);
    EXPECT_NO_THROW(ProgressEnd(s));
    EXPECT_TRUE(CancelRequested());  // the request stays until a front end clears it
    ClearCancelRequest();
    EXPECT_NO_THROW(ProgressStep(s));
    EXPECT_NO_THROW(ProgressReset(s));
}

}  // namespace
}  // namespace korvalin
