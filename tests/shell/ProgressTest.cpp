#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvalin
