// A cancel requested at any progress step of a long command ends it as cancelled, saying
// what was kept, with the files it would have replaced or changed exactly as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/AnalyzeMarket.h"
#include "commands/AnalysisCommands.h"
#include "commands/Cancelling.h"
#include "commands/ImportCommands.h"
#include "commands/SplitsCommands.h"
#include "db/Database.h"
#include "import/ColumnAnalysis.h"
#include "import/ImportPipeline.h"
#include "setup/ProcessingParameters.h"
#include "shell/Cancellation.h"
#include "support/HistoryFixture.h"
#include "support/Tables.h"
#include "support/TempDir.h"
#include "support/TestSession.h"
#include "support/TradingDays.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// Every table of the database with all its rows, and whether the engine finds it sound.
std::vector<test::Table> Contents(const std::string& db) {
    if (!fs::is_regular_file(db)) return {{{"no file"}}};
    std::vector<test::Table> contents{test::Rows(db, "PRAGMA integrity_check")};
    for (const std::string& table : test::Tables(db))
        contents.push_back(
            test::Rows(db, "SELECT '" + table + "', * FROM " + db::QuoteName(table) + " ORDER BY rowid"));
    return contents;
}

// Quote lines "S01,2024-01-01,11.5,1000" of `stocks` stocks on `days` weekdays.
std::string QuoteLines(int stocks, int days, int priceBase) {
    std::string text;
    char line[96];
    for (int i = 1; i <= stocks; ++i)
        for (int d = 0; d < days; ++d) {
            std::snprintf(line, sizeof line, "S%02d,%s,%d.5,%d\n", i, test::TradingDayIso(d).c_str(),
                          priceBase + i + (d * i) % 7, 1000 + 10 * d);
            text += line;
        }
    return text;
}

struct CancelSession : test::TestSession {
    CancelSession() : TestSession(test::StartLog::Yes) {}
    ~CancelSession() { ClearCancelRequest(); }

    // The command with the cancel requested at the n-th display of the bar (0: never).
    template <class Command>
    auto CancelledAt(size_t n, Command command) {
        ui.progress.clear();
        ui.cancelAtProgress = n;
        auto outcome = command();
        ui.cancelAtProgress = 0;
        ClearCancelRequest();  // a request after the last step finds nothing to stop
        return outcome;
    }

    // Cancels the command at the 1st, 2nd, 4th, ... display of the bar until a run gets through
    // it, checking after every cancelled run that `same` still holds; the run that got through
    // must have changed what `same` compares. `restore` then puts the files back, and the command
    // is cancelled at its last display before the end, where its work is all done but not kept.
    template <class Command>
    void CancelAtEveryMoment(Command command, const char* kept, const std::function<bool()>& same,
                             const std::function<void()>& restore) {
        size_t total = 0;
        for (size_t n = 1; total == 0; n *= 2) {
            SCOPED_TRACE("cancelled at display " + std::to_string(n));
            ASSERT_LT(n, 1u << 20) << "never got through";
            const auto outcome = CancelledAt(n, command);
            if (outcome.cancelled()) {
                EXPECT_EQ(outcome.kept, kept);
                EXPECT_TRUE(same());
                EXPECT_EQ(ui.progress.back(), 0.0f);  // the bar is cleared
                continue;
            }
            ASSERT_TRUE(outcome.done()) << outcome.warning;
            EXPECT_FALSE(same()) << "the command changed nothing: its cancel shows nothing";
            total = ui.progress.size();
        }
        restore();
        ASSERT_TRUE(same());
        SCOPED_TRACE("cancelled at the last display before the end, " + std::to_string(total - 1));
        const auto outcome = CancelledAt(total - 1, command);
        EXPECT_TRUE(outcome.cancelled());
        EXPECT_TRUE(same());
    }
};

// A text import replaces History.mdb only when whole: cancelled while the lines are read or
// while the tables are built, the old history stays with its hand-entered event and the new
// file is gone.
TEST(Cancel, AnImportKeepsThePreviousHistory) {
    CancelSession t;
    const std::string oldFile = t.dir.write("data/old.csv", QuoteLines(3, 20, 10));
    const std::string newFile = t.dir.write("data/new.csv", QuoteLines(6, 80, 30));
    // The column dialog's "Ok" on the file (its column analysis is a command of its own).
    auto choose = [&](const std::string& path) {
        t.Select(1, path);
        const ColumnAnalysis a = AnalyzeImportFile(t.s, path);
        return *AcceptColumnEntries({"2", "3", "4", "5"}, a.ColumnTypes, t.s.Regional);
    };
    ASSERT_TRUE(commands::ImportWithColumns(t.s, {choose(oldFile), {}}).done());
    {
        db::Database d = db::Database::Open(t.s.HistoryDbPath);
        d.execute("INSERT INTO SplitsEvents VALUES ('S01', '2024-01-03', 2)");
        d.close();
    }
    const std::string history = t.s.HistoryDbPath, kept = t.dir.file("kept.mdb");
    fs::copy_file(history, kept);
    const auto before = Contents(history);
    const ColumnMapping mapping = choose(newFile);
    t.CancelAtEveryMoment(
        [&] {
            return commands::ImportWithColumns(t.s, {mapping, {}});
        },
        commands::kImportCancelledText,
        [&] { return Contents(history) == before && !fs::exists(NewHistoryDbPath(history)); },
        [&] { fs::copy_file(kept, history, fs::copy_options::overwrite_existing); });
}

// A user's own database (structure 3) is built in place in one transaction: a cancel rolls it
// back, so no History2, SplitsEvents, ... of the attempt stays beside History1.
TEST(Cancel, AnImportOfAUsersDatabaseRollsBack) {
    CancelSession t;
    std::vector<test::QuoteRow> rows;
    for (int i = 1; i <= 4; ++i)
        for (int d = 1; d <= 30; ++d)
            rows.push_back({"U" + std::to_string(i), test::DayIso(d), 10.0 + i + d % 5, 500.0 + d});
    const std::string path = t.dir.file("user/History.mdb");
    fs::create_directories(t.dir.file("user"));
    db::CreateEmptyDatabase(path);
    {
        db::Database d = db::Database::Open(path);
        d.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE)");
        for (const auto& r : rows)
            d.execute("INSERT INTO History1 VALUES (?, ?, ?, ?)",
                      {db::Value::Text(r.symbol), db::Value::Text(r.date), db::Value::Number(r.price),
                       db::Value::Number(r.volume)});
        d.close();
    }
    const std::string kept = t.dir.file("kept.mdb");
    fs::copy_file(path, kept);
    const auto before = Contents(path);
    t.CancelAtEveryMoment(
        [&] {
            t.Select(3, path);
            return commands::StartImport(t.s);
        },
        commands::kImportCancelledText, [&] { return Contents(path) == before; },
        [&] { fs::copy_file(kept, path, fs::copy_options::overwrite_existing); });
}

// Stocks S1..S`stocks` on `days` days; S2 has a 2:1 split after `splitAfter`.
std::vector<test::QuoteRow> StocksWithOneSplit(int stocks, int days, int splitAfter) {
    std::vector<test::QuoteRow> rows;
    for (int i = 1; i <= stocks; ++i)
        for (int d = 1; d <= days; ++d) {
            const bool split = i == 2 && d > splitAfter;
            rows.push_back({"S" + std::to_string(i), test::DayIso(d), (20.0 + i + d % 3) / (split ? 2.0 : 1.0),
                            (1000.0 + d) * (split ? 2.0 : 1.0)});
        }
    return rows;
}

// The split commands that change History.mdb roll back to where they started.
TEST(Cancel, TheSplitCommandsRollBack) {
    CancelSession t;
    const std::vector<test::QuoteRow> rows = StocksWithOneSplit(5, 60, 30);
    const std::string history = t.dir.file("data/History.mdb");
    fs::create_directories(t.dir.file("data"));
    test::MakeHistoryDb(history, rows);
    {
        db::Database d = db::Database::Open(history);
        d.execute("INSERT INTO SplitsEvents VALUES ('S4', '" + test::DayIso(40) + "', 3)");
        d.close();
    }
    const std::string kept = t.dir.file("kept.mdb");
    auto check = [&](const char* name, const std::function<commands::Outcome()>& command) {
        SCOPED_TRACE(name);
        fs::copy_file(history, kept, fs::copy_options::overwrite_existing);
        const auto before = Contents(history);
        t.CancelAtEveryMoment(
            command, commands::kSplitsCancelledText, [&] { return Contents(history) == before; },
            [&] { fs::copy_file(kept, history, fs::copy_options::overwrite_existing); });
    };
    check("estimate", [&] { return commands::EstimateSplits(t.s, {history}); });
    check("update", [&] { return commands::UpdateSplits(t.s, {history}); });
    // The coefficients of the update, for the removal to reset.
    ASSERT_TRUE(commands::UpdateSplits(t.s, {history}).done());
    check("remove", [&] { return commands::RemoveSplits(t.s, {history}); });
}

// Stands in for a user who asks for the cancel while the engine runs one statement: the
// request is made at the engine's `requestAt`-th ask of the installed check, which then answers.
class RequestInsideAStatement {
public:
    RequestInsideAStatement(int requestAt, const std::vector<float>& progress) {
        requestAt_ = requestAt;
        asks_ = 0;
        stops_ = 0;
        progress_ = &progress;
        progressAtRequest_ = 0;
        previous_ = db::SetInterruptCheck(&Ask);
    }
    ~RequestInsideAStatement() { db::SetInterruptCheck(previous_); }
    RequestInsideAStatement(const RequestInsideAStatement&) = delete;
    RequestInsideAStatement& operator=(const RequestInsideAStatement&) = delete;
    bool requested() const { return asks_ >= requestAt_; }
    // How often the check said stop, and the bar's displays when the request was made.
    int stops() const { return stops_; }
    size_t progressAtRequest() const { return progressAtRequest_; }

private:
    static bool Ask() {
        if (++asks_ == requestAt_) {
            progressAtRequest_ = progress_->size();
            RequestCancel();
        }
        const bool stop = previous_ && previous_();
        if (stop) ++stops_;
        return stop;
    }
    static inline std::atomic<int> asks_{0}, stops_{0};
    static inline int requestAt_ = 0;
    static inline const std::vector<float>* progress_ = nullptr;
    static inline size_t progressAtRequest_ = 0;
    static inline db::InterruptCheck previous_ = nullptr;
};

// Reading the calendar and the splits commands' resets of every coefficient are single
// statements, long on a large history: a cancel requested while one runs stops it at once
// (no progress step comes in between), and the files are kept as they were.
TEST(Cancel, ALongStatementStopsAtTheRequest) {
    CancelSession t;
    const std::vector<test::QuoteRow> rows = StocksWithOneSplit(4, 2500, 1200);
    fs::create_directories(t.dir.file("data"));
    const std::string history = t.dir.file("data/History.mdb");
    test::MakeHistoryDb(history, rows);
    test::SetDataPaths(t.s, t.dir.file("data"));
    ASSERT_TRUE(commands::EstimateSplits(t.s, {history}).done());  // coefficients for the resets to undo
    const auto before = Contents(history);

    const std::vector<std::pair<const char*, std::function<commands::Outcome()>>> commands = {
        {"calendar", [&] { return commands::PrepareAnalysis(t.s); }},
        {"estimate", [&] { return commands::EstimateSplits(t.s, {history}); }},
        {"update", [&] { return commands::UpdateSplits(t.s, {history}); }},
        {"remove", [&] { return commands::RemoveSplits(t.s, {history}); }},
    };
    for (const auto& [name, command] : commands) {
        for (int requestAt : {1, 20}) {
            SCOPED_TRACE(std::string(name) + ", requested at the engine's ask " + std::to_string(requestAt));
            t.ui.progress.clear();
            const RequestInsideAStatement request(requestAt, t.ui.progress);
            const commands::Outcome outcome = command();
            ClearCancelRequest();
            ASSERT_TRUE(request.requested()) << "the command ran no statement that long";
            EXPECT_TRUE(outcome.cancelled());
            EXPECT_EQ(request.stops(), 1);  // the statement ended at the first ask after the request
            // Only the bar's clearing came after the request.
            EXPECT_EQ(t.ui.progress.size(), request.progressAtRequest() + 1);
            EXPECT_EQ(Contents(history), before);
        }
    }
}

// An analysis builds its results beside the results folder and puts them in place only when
// whole: cancelled at any step (the charts and the report included), the previous results stay
// byte for byte and the unfinished folder goes with the next run.
TEST(Cancel, AnAnalysisKeepsThePreviousResults) {
    CancelSession t;
    std::vector<test::QuoteRow> rows;
    for (int i = 1; i <= 12; ++i)
        for (int d = 1; d <= 60; ++d)
            rows.push_back(
                {"S" + std::to_string(i), test::DayIso(d), 10.0 + i + (d * i) % 9 + d * 0.05 * (i % 3), 900.0 + 7 * d});
    fs::create_directories(t.dir.file("data"));
    test::MakeHistoryDb(t.dir.file("data/History.mdb"), rows);
    test::SetDataPaths(t.s, t.dir.file("data"));
    auto analyze = [&](double lastDay) {
        ProcessingParameters parameters(t.s);
        parameters.SetProfitDemo();
        parameters.SetDays(1, lastDay, 1, lastDay - 10);
        parameters.SetCorrelation(0.5);
        return commands::RunAnalysis(t.s, {parameters, {}, nullptr, {}});
    };
    ASSERT_TRUE(commands::PrepareAnalysis(t.s).done());
    ASSERT_TRUE(analyze(60).done());
    const fs::path results = t.dir.file("data/RESULTS");
    ASSERT_TRUE(fs::exists(results / "Results.mdb"));
    ASSERT_TRUE(fs::exists(results / "Korvalin.htm"));
    const auto before = test::FolderContents(results);
    const fs::path kept = t.dir.file("kept");
    fs::copy(results, kept, fs::copy_options::recursive);
    t.CancelAtEveryMoment(
        [&] { return analyze(50); }, commands::kAnalysisCancelledText,
        // ... and the folder the cancelled run was building is gone.
        [&] { return test::FolderContents(results) == before && !fs::exists(NewResultsDir(results.string() + "/")); },
        [&] {
            fs::remove_all(results);
            fs::copy(kept, results, fs::copy_options::recursive);
        });
    // Only the results folder: a cancelled run removes the one it was building.
    for (const auto& e : fs::directory_iterator(t.dir.file("data"))) {
        if (!e.is_directory()) continue;
        EXPECT_EQ(e.path(), results);
    }
}

}  // namespace
}  // namespace korvalin
