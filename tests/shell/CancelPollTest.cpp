// The poll a front end installs so that a request arriving through its own events is seen
// inside one long statement: called only on its own thread, never nested, and never let out
// of the engine by an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "db/Database.h"
#include "shell/Cancellation.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A billion counting steps: minutes, unless a cancel stops it.
constexpr const char* kEndlessCount =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000000) SELECT COUNT(*) FROM n";
// Enough engine steps to ask for a cancel many times; the poll is due at once inside a poll.
constexpr const char* kShortCount =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200000) SELECT COUNT(*) FROM n";

// Installs `poll` for the test's thread and puts back the one before.
class PollScope {
public:
    explicit PollScope(CancelPoll poll) : before_(SetCancelPoll(poll)) {}
    ~PollScope() {
        SetCancelPoll(before_);
        ClearCancelRequest();
    }
    PollScope(const PollScope&) = delete;
    PollScope& operator=(const PollScope&) = delete;

private:
    CancelPoll before_;
};

struct CancelPollTest : ::testing::Test {
    void SetUp() override {
        calls = 0;
        depth = 0;
        deepest = 0;
    }
    test::TempDir dir;
    db::Database db = db::Database::Create(dir.file("Test.mdb"));
    static inline std::atomic<int> calls{0};
    static inline int depth = 0;
    static inline int deepest = 0;
    static inline std::string otherPath;
};

// The request arrives from the poll, as a click would; the poll throws every time.
TEST_F(CancelPollTest, AThrowingPollIsDroppedAndItsRequestStopsTheStatement) {
    const PollScope scope([] {
        if (++calls == 3) RequestCancel();
        throw std::runtime_error("from an event handler");
    });
    const Clock::time_point start = Clock::now();
    EXPECT_THROW(db.execute(kEndlessCount), Cancelled);
    // Three calls at least ~100 ms apart, the first one interval after the installation.
    EXPECT_EQ(calls, 3);
    EXPECT_GE(Clock::now() - start, 3 * kCancelPollInterval - 10ms);
}

TEST_F(CancelPollTest, StatementsOfOtherThreadsNeverPoll) {
    const PollScope scope([] { ++calls; });
    bool stopped = false;
    std::thread other([&] {
        db::Database own = db::Database::Open(dir.file("Test.mdb"));
        try {
            own.execute(kEndlessCount);
        } catch (const Cancelled&) {
            stopped = true;
        }
    });
    std::this_thread::sleep_for(400ms);
    RequestCancel();
    other.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(calls, 0);
}

// A poll whose events run a long statement of their own (on another connection) is not
// called again from inside it.
TEST_F(CancelPollTest, APollIsNeverNested) {
    otherPath = dir.file("Test.mdb");
    const PollScope scope([] {
        deepest = std::max(deepest, ++depth);
        db::Database other = db::Database::Open(otherPath);
        other.execute(kShortCount);
        --depth;
        if (++calls == 2) RequestCancel();
    });
    EXPECT_THROW(db.execute(kEndlessCount), Cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace korvalin
