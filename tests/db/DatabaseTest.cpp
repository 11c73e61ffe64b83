/*
 * Exercises the database layer against real SQLite files: values and their types, cursors, table
 * copies, error numbers, and what is left on disk after a failure. DatabaseTest gives the tests a
 * folder and a path in it. Several write through one Database object, let it close, and read the
 * file again through a second one, so that what they compare has been committed. Tests of refusals
 * catch the exception to compare its number or text, then look at the files or tables for damage.
 * The later tests work on the file system itself, with journals, renames, folders in the way and
 * path lengths.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "db/Database.h"
#include "db/RowSource.h"
#include "support/TempDir.h"

namespace korvalin::db {
namespace {

using test::TempDir;

// While it lives, a file of this process cannot grow beyond `bytes`: a write past it fails
// as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ ends the process by default when a write passes the limit. Ignored, it lets the
    // write return an error that the database code can report. The former handler is kept for the
    // destructor.
    explicit FileSizeLimit(rlim_t bytes) : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Just the soft limit is lowered. The hard limit stays as it was, since an ordinary
        // process could not raise it again and the destructor would fail to restore the old state.
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler does, so there is no moment at which a
        // long write could meet both the low limit and the default action.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int);
};

class DatabaseTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initializer calls it. The path is just a name at
    // first; a test creates the file itself.
    TempDir dir;
    std::string path = dir.file("Test.mdb");
};

// Writes one full row and one empty row, closes, and reads both through a new connection, so
// values and column types have to survive in the file and not just in memory.
TEST_F(DatabaseTest, CursorRoundTripsEveryValueKindWithItsTypeCode) {
    {
        Database db = Database::Create(path);
        db.execute("CREATE TABLE T (Name TEXT, Day DATE, Price DOUBLE, Coef SINGLE, Small SHORT, Big INTEGER)");
        TableCursor cursor(db, "T");
        cursor.addNew();
        cursor.setField("Name", Value::Text("ABC"));
        cursor.setField("Day", Value::Date("2024-01-02"));
        cursor.setField("Price", Value::Number(0.1));
        cursor.setField("Coef", Value::Number(0.1));
        // 2.5 lies halfway between 2 and 3 and goes to the even 2, where ordinary half-up rounding
        // would give 3.
        cursor.setField("Small", Value::Number(2.5));  // whole-number columns round halves to even
        cursor.setField("Big", Value::Number(-123456789));
        cursor.update();
        cursor.addNew();
        cursor.update();  // a row of nulls
        db.close();
    }
    Database db = Database::Open(path);
    // The closing semicolon and blank are deliberate input: query has to accept a statement that
    // ends this way.
    Result r = db.query("SELECT * FROM T ORDER BY rowid; ");
    EXPECT_EQ(r.recordCount(), 2);
    EXPECT_EQ(r.field("Name"), Value::Text("ABC"));
    EXPECT_EQ(r.field("day"), Value::Date("2024-01-02"));  // names in any letter case
    EXPECT_EQ(r.field("Price").number, 0.1);
    // A SINGLE column keeps float precision, so 0.1 comes back as about 0.100000001, the float
    // widened to double. Comparing with the double 0.1, as for Price, would fail.
    EXPECT_EQ(r.field("Coef").number, static_cast<double>(0.1f));
    EXPECT_EQ(r.field("Small").number, 2.0);
    EXPECT_EQ(r.field("Big").number, -123456789.0);
    const std::pair<const char*, TypeCode> types[] = {{"Name", TypeCode::Text},   {"Day", TypeCode::Date},
                                                      {"Price", TypeCode::Double}, {"Coef", TypeCode::Single},
                                                      {"Small", TypeCode::Short},  {"Big", TypeCode::Long}};
    for (const auto& [name, code] : types) EXPECT_EQ(r.fieldType(name), code) << name;
    // The numbers of these codes are fixed as well as their names, so reordering the enumeration
    // shows up here.
    EXPECT_EQ(static_cast<int>(TypeCode::Double), 7);
    EXPECT_EQ(static_cast<int>(TypeCode::Text), 10);
    r.moveNext();
    EXPECT_TRUE(r.field("Name").isNull());
    EXPECT_TRUE(r.field("Price").isNull());
    r.moveNext();
    EXPECT_TRUE(r.eof());
}

TEST_F(DatabaseTest, CursorRefusesValuesItsColumnsCannotHold) {
    Database db = Database::Create(path);
    db.execute("CREATE TABLE T (Day DATE, Price DOUBLE, Small SHORT)");
    TableCursor cursor(db, "T");
    // One value per kind of refusal: a text that is no date, a text that is no number, and 40000,
    // which is above the 32767 a 16-bit SHORT can hold.
    const std::pair<const char*, Value> bad[] = {{"Day", Value::Text("2024-13-45x")},
                                                 {"Price", Value::Text("abc")},
                                                 {"Small", Value::Number(40000)}};
    for (const auto& [field, value] : bad) {
        // The same cursor goes on after each refused update, so a failure must not leave it unable
        // to start a new row. setField stands outside the EXPECT_THROW, as the refusal is expected
        // from update.
        cursor.addNew();
        cursor.setField(field, value);
        EXPECT_THROW(cursor.update(), DbError) << field;
    }
    EXPECT_EQ(db.query("SELECT * FROM T").recordCount(), 0);
}

TEST(Value, ATextIsReadAsANumberOnlyWhenItIsANumberWhole) {
    // Leading blanks, a plus sign and an exponent are accepted; -2e3 reads as -2000.
    const std::pair<const char*, double> numbers[] = {{"312", 312}, {"  312", 312}, {"+1.5", 1.5}, {"-2e3", -2000}};
    for (const auto& [text, number] : numbers) EXPECT_EQ(Value::Text(text).asDouble(), number) << text;
    // A text that only starts like a number (a DateNum stored as '312x') is no number.
    for (const char* text : {"312x", "1.5.2", "7 days", "abc", "", " "}) {
        // Caught by hand, as EXPECT_THROW would check the type of the exception but not its
        // number.
        try {
            Value::Text(text).asDouble();
            ADD_FAILURE() << "read as a number: '" << text << "'";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), ErrDataTypeConversion) << text;
        }
    }
}

TEST_F(DatabaseTest, CursorEditsRowsInPlace) {
    Database db = Database::Create(path);
    db.execute("CREATE TABLE T (Symbol TEXT, Coef SINGLE)");
    db.execute("INSERT INTO T VALUES ('A', 1), ('B', 1), ('A', 1)");
    TableCursor cursor(db, "T");
    int edited = 0;
    // The filter takes its value as a bound parameter and matches the first and third rows. The
    // loop changes Coef and not Symbol, so an edit does not move a row out of the set being
    // walked.
    for (cursor.open("Symbol = ?", {Value::Text("A")}); !cursor.eof(); cursor.moveNext()) {
        cursor.edit();
        cursor.setField("Coef", Value::Number(1.0 / 3.0));
        cursor.update();
        ++edited;
    }
    EXPECT_EQ(edited, 2);
    Result r = db.query("SELECT Symbol, Coef FROM T ORDER BY rowid");
    std::vector<double> coefs;
    for (; !r.eof(); r.moveNext()) coefs.push_back(r.field("Coef").number);
    // One third is rounded to float on storage, hence the float divisions in the expected values.
    // The 1.0 in the middle is row B, which the filter must leave alone.
    EXPECT_EQ(coefs, (std::vector<double>{1.0f / 3.0f, 1.0, 1.0f / 3.0f}));
}

TEST_F(DatabaseTest, SelectIntoKeepsDeclaredTypesAndRefusesAnExistingTable) {
    Database db = Database::Create(path);
    db.execute("CREATE TABLE H (Symbol TEXT, TradeDate DATE, Price DOUBLE, Coef SINGLE)");
    db.execute("INSERT INTO H VALUES ('A', '2024-01-02', 2, 1), ('A', '2024-01-03', 4, 1), ('B', '2024-01-02', 6, 1)");
    db.selectInto("T", "SELECT H.*, 7 AS Seven FROM H WHERE Price > ? ORDER BY Symbol", {Value::Number(1)});
    // First is computed by Min, and SQLite gives no declared type for an expression, so the caller
    // names its type in the last argument. Count and Sum are left to be worked out and are
    // expected as Long and Double.
    db.selectInto("Counts", "SELECT Symbol, Count(*) AS N, Sum(Price) AS Total, Min(TradeDate) AS First FROM H GROUP BY Symbol",
                  {}, {{"First", TypeCode::Date}});
    const auto cols = db.columns("T");
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[1].declaredType, "DATE");
    EXPECT_EQ(cols[3].declaredType, "SINGLE");
    // The literal 7 has no declared type either; its column becomes Long from the whole number it
    // holds.
    EXPECT_EQ(cols[4].type, TypeCode::Long);
    const auto counts = db.columns("Counts");
    EXPECT_EQ(counts[1].type, TypeCode::Long);
    EXPECT_EQ(counts[2].type, TypeCode::Double);
    EXPECT_EQ(counts[3].type, TypeCode::Date);
    Result r = db.query("SELECT * FROM Counts ORDER BY Symbol");
    // Symbol A comes first, with two rows priced 2 and 4, which gives N = 2 and Total = 6.
    EXPECT_EQ(r.field("N").number, 2);
    EXPECT_EQ(r.field("Total").number, 6);
    EXPECT_EQ(r.field("First"), Value::Date("2024-01-02"));
    try {
        db.selectInto("T", "SELECT * FROM H");
        FAIL() << "selectInto replaced an existing table";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ErrTableExists);
        EXPECT_EQ(e.description(), "Table 'T' already exists.");
    }
    // Still the three rows of the first copy; had the refused call appended its rows, there would
    // be six.
    EXPECT_EQ(db.query("SELECT * FROM T").recordCount(), 3);
}

TEST_F(DatabaseTest, TwoTableUpdate) {
    Database db = Database::Create(path);
    db.execute("CREATE TABLE History (Symbol TEXT, DateNum INTEGER, SplitsCoef SINGLE)");
    db.execute("CREATE TABLE Events (Symbol TEXT, DateNum INTEGER, Factor SINGLE)");
    db.execute("INSERT INTO History VALUES ('A', 1, 1), ('A', 2, 1), ('B', 1, 1)");
    db.execute("INSERT INTO Events VALUES ('A', 1, 2)");
    // The factor applies to days up to and including the event's. For A with an event on day 1 and
    // factor 2, day 1 becomes 1 * 2 = 2 and day 2 stays 1, as 2 <= 1 is false. B has no event and
    // keeps 1.
    db.execute("UPDATE History SET SplitsCoef = SplitsCoef * Events.Factor FROM Events "
               "WHERE History.Symbol = Events.Symbol AND History.DateNum <= Events.DateNum");
    Result r = db.query("SELECT SplitsCoef FROM History ORDER BY Symbol, DateNum");
    std::vector<double> coefs;
    for (; !r.eof(); r.moveNext()) coefs.push_back(r.field(0).number);
    EXPECT_EQ(coefs, (std::vector<double>{2, 1, 1}));
}

TEST_F(DatabaseTest, SymbolsWithQuotesAndSqlAreStoredUnchanged) {
    // Texts that would break or change a statement if they were pasted into it: both kinds of
    // quotes, a comma, a whole DROP TABLE, and letters outside ASCII.
    const std::string symbols[] = {"O'BRIEN", "\"QUOTED\"", "A,B", "X'; DROP TABLE T; --", "Ünïcödé"};
    {
        Database db = Database::Create(path);
        db.execute("CREATE TABLE T (Symbol TEXT)");
        TableCursor cursor(db, "T");
        for (const auto& s : symbols) {
            cursor.addNew();
            cursor.setField("Symbol", Value::Text(s));
            cursor.update();
        }
        // Stores each symbol a second time by the other route, a bound parameter. The count of 2
        // below therefore needs both routes to have written the same text.
        for (const auto& s : symbols) db.execute("INSERT INTO T (Symbol) VALUES (?)", {Value::Text(s)});
    }
    Database db = Database::Open(path);
    for (const auto& s : symbols) {
        Result r = db.query("SELECT Symbol FROM T WHERE Symbol = ?", {Value::Text(s)});
        EXPECT_EQ(r.recordCount(), 2) << s;
        EXPECT_EQ(r.field("Symbol").text, s);
    }
    // Were the DROP TABLE inside a symbol run as SQL, the table would be gone.
    EXPECT_TRUE(db.tableExists("T"));
}

TEST_F(DatabaseTest, ErrorsCarryTheEngineNumberAndMessage) {
    Database db = Database::Create(path);
    db.execute("CREATE TABLE T (A TEXT)");
    struct Case {
        std::function<void()> run;
        long number;
        std::string text;
    };
    // The cases share one table and their order matters: the third needs T still empty to get "No
    // current record", while the fourth inserts a row first, so that the missing field B is what
    // fails. SqliteErrorBase + 1 is SQLite's general error code 1 moved into the program's own
    // range.
    const Case cases[] = {
        {[&] { db.execute("SELEC * FROM T"); }, SqliteErrorBase + 1, "syntax error"},
        {[&] { db.query("SELECT * FROM Missing"); }, SqliteErrorBase + 1, "no such table: Missing"},
        {[&] { db.query("SELECT * FROM T").field("A"); }, ErrNoCurrentRecord, "No current record."},
        {[&] { db.execute("INSERT INTO T VALUES ('x')"); db.query("SELECT * FROM T").field("B"); }, ErrItemNotFound, "B"},
        {[&] { Database::Create(path); }, 3204, "already exists"},
        {[&] { Database::Open(dir.file("none.mdb")); }, 3024, "none.mdb"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description();
            EXPECT_NE(e.description().find(c.text), std::string::npos) << e.description();
        }
    }
}

TEST_F(DatabaseTest, AFileThatIsNotADatabaseIsRefused) {
    const std::string text = dir.write("notes.mdb", std::string(4096, 'x'));
    try {
        Database::Open(text);
        FAIL() << "opened a text file as a database";
    } catch (const DbError& e) {
        // 26 is SQLite's code for a file that is not a database. The error has to come from Open
        // itself, before a query is made, and the file must keep its bytes.
        EXPECT_EQ(e.number(), SqliteErrorBase + 26);
    }
    EXPECT_EQ(test::ReadAll(text), std::string(4096, 'x'));
}

TEST_F(DatabaseTest, ADatabaseClosedAfterAFailureKeepsWhatWasWrittenBeforeIt) {
    try {
        Database db = Database::Create(path, OpenOptions{.journal = false});
        db.execute("CREATE TABLE T (A INTEGER)");
        db.execute("INSERT INTO T VALUES (1), (2)");
        // Throws, so db is destroyed while the exception leaves the block, without a call to
        // close. The two rows inserted before must be in the file all the same, even with no
        // journal.
        db.execute("INSERT INTO Missing VALUES (3)");
    } catch (const DbError&) {
    }
    Database db = Database::Open(path);
    EXPECT_EQ(db.query("SELECT * FROM T").recordCount(), 2);
}

TEST_F(DatabaseTest, ACommitThatCannotBeWrittenFailsTheClose) {
    for (const bool journal : {true, false}) {
        const std::string file = dir.file(journal ? "Journal.mdb" : "NoJournal.mdb");
        {
            // The table is made and saved beforehand, so that the rows inserted after reopening
            // are what the limited close has to write.
            Database db = Database::Create(file, OpenOptions{.journal = journal});
            db.execute("CREATE TABLE T (A TEXT)");
            db.close();
        }
        Database db = Database::Open(file, OpenOptions{.journal = journal});
        for (int i = 0; i < 40; ++i) db.execute("INSERT INTO T VALUES (?)", {Value::Text(std::string(10000, 'x'))});
        try {
            // Set after the inserts, so the failure has to come from close. When close throws, the
            // limit is lifted on the way to the handler, and the next pass starts without it.
            FileSizeLimit limit(100000);  // the rows need about 400 kB
            db.close();
            ADD_FAILURE() << "a lost commit was reported as saved, journal " << journal;
        } catch (const DbError& e) {
            // Both numbers are right: a write cut short by the limit may be reported as a full
            // disk, one refused outright as an input/output error.
            EXPECT_TRUE(e.number() == ErrIoError || e.number() == ErrDiskFull)
                << e.number() << " " << e.description();
        }
        // A close that failed still leaves the object closed.
        EXPECT_FALSE(db.isOpen());
    }
}

TEST_F(DatabaseTest, ARowShowsItsStorageClassesAndItsTextsWithoutACopy) {
    Database db = Database::Create(path);
    Statement st = db.prepare("SELECT 7, 2.5, 'ab' || 'c', X'00', NULL");
    ASSERT_TRUE(st.step());
    const StorageClass expected[] = {StorageClass::Integer, StorageClass::Real, StorageClass::Text,
                                     StorageClass::Blob, StorageClass::Null};
    // Has to run before the text reads below, since SQLite converts a value in place when it is
    // asked for as text, and its class can no longer be relied on.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(st.columnStorageClass(i), expected[i]) << i;
    EXPECT_EQ(st.columnTextView(2), "abc");
    EXPECT_EQ(st.columnTextView(0), "7");  // a number read as text (its class changes then)
    // A null reads as an empty text, so only the storage class tells the two apart.
    EXPECT_EQ(st.columnTextView(4), "");
}

// The rows come from memory in order, with the values the reader gives; the name is a table
// only while the source lives, and a reader that throws fails the statement, not the process.
TEST_F(DatabaseTest, ARowSourceFeedsOneInsertSelectAndLeavesWithItsObject) {
    struct Row {
        int id;
        float value;
        const char* name;
    };
    const std::vector<Row> rows = {{1, 0.5f, "a"}, {2, -0.70710677f, "bb"}, {3, 1.0f, ""}};
    Database db = Database::Create(path);
    db.execute("CREATE TABLE T (Id SHORT, Value SINGLE, Name TEXT)");
    {
        // The columns are numbered from 0 in the order listed here, and the reader is called with
        // a row index below rows.size(). It holds rows by reference, so rows has to outlive the
        // source.
        const RowSource source(db, "memory_rows", {{"Id", TypeCode::Long}, {"Value", TypeCode::Single}, {"Name", TypeCode::Text}},
                               rows.size(), [&rows](std::size_t i, int column, Cell& cell) {
                                   if (column == 0) cell.set(std::int64_t{rows[i].id});
                                   else if (column == 1) cell.set(static_cast<double>(rows[i].value));
                                   else if (i == 2) cell.setNull();
                                   else cell.set(std::string_view(rows[i].name));
                               });
        db.execute("INSERT INTO T SELECT Id, Value, Name FROM " + QuoteName(source.name()));
        // Counts the rows the INSERT took from memory; a source that stopped early or ran past its
        // row count would show here.
        EXPECT_EQ(db.changes(), 3);
    }
    Result r = db.query("SELECT Id, Value, Name FROM T ORDER BY rowid");
    for (const Row& row : rows) {
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.field(0), Value::Number(row.id));
        // Exact comparison is sound: a float widened to double and stored in a SINGLE column loses
        // nothing.
        EXPECT_EQ(r.field(1), Value::Number(static_cast<double>(row.value)));
        // The third row has an empty name in memory, but the reader sets null for index 2, so null
        // and not an empty text must arrive.
        EXPECT_EQ(r.field(2), row.id == 3 ? Value::Null() : Value::Text(row.name));
        r.moveNext();
    }
    EXPECT_TRUE(r.eof());
    EXPECT_THROW(db.execute("SELECT * FROM memory_rows"), DbError);

    const RowSource failing(db, "failing_rows", {{"Id", TypeCode::Long}}, 2,
                            [](std::size_t, int, Cell&) { throw std::runtime_error("reader failed"); });
    // The reader's runtime_error has to reach the caller as a DbError. The count of 3 afterwards
    // shows that the failed statement left no rows behind.
    EXPECT_THROW(db.execute("INSERT INTO T (Id) SELECT Id FROM failing_rows"), DbError);
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM T").field(0), Value::Number(3));
}

TEST_F(DatabaseTest, AnEmptyDatabaseReplacesTheOldFileAndItsJournal) {
    {
        Database db = Database::Create(path);
        db.execute("CREATE TABLE Old (A INTEGER)");
    }
    test::TempDir other;
    other.write("stale", "x");
    const std::string journal = path + "-journal";
    // Stands for a journal left by an earlier run. Left beside a new database of the same name, it
    // could be taken by SQLite for that file's own.
    std::filesystem::copy_file(other.file("stale"), journal);
    CreateEmptyDatabase(path);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_FALSE(Database::Open(path).tableExists("Old"));

    try {
        CreateEmptyDatabase("");
        ADD_FAILURE() << "an empty path was taken";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), err::BadFileName);
    }
    // A journal that cannot be deleted (a folder in its place) fails before the old file goes.
    std::filesystem::create_directories(journal + "/kept");
    try {
        CreateEmptyDatabase(path);
        ADD_FAILURE() << "an undeletable journal was passed over";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), err::PathFileAccess);
        EXPECT_TRUE(e.description().starts_with("Path/File access error: " + journal)) << e.description();
    }
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The new file takes the place of the old one with its stale journal; a rename that cannot
// be done (a folder in the way) fails and leaves both files as they were.
TEST_F(DatabaseTest, ReplaceDatabasePutsTheNewFileInPlaceOrLeavesBoth) {
    const std::string newPath = dir.file("Test.mdb.new");
    // The two files differ in their table, so the table found at path later tells which file is
    // there. Each database is closed at the end of its pass, before the files are moved.
    for (const auto& [file, table] : {std::pair{path, "Old"}, std::pair{newPath, "New"}}) {
        Database db = Database::Create(file);
        db.execute(std::string("CREATE TABLE ") + table + " (A INTEGER)");
    }
    dir.write("Test.mdb-journal", "stale");
    ReplaceDatabase(newPath, path);
    EXPECT_FALSE(std::filesystem::exists(newPath));
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_TRUE(Database::Open(path).tableExists("New"));

    const std::string folder = dir.write("Folder/kept", "x");
    { Database db = Database::Create(newPath); }
    // The first replacement used up newPath, so it was created again above. A file cannot be
    // renamed onto a folder, and both sides must still exist afterwards.
    try {
        ReplaceDatabase(newPath, dir.file("Folder"));
        ADD_FAILURE() << "a rename onto a folder passed";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), err::PathFileAccess);
    }
    EXPECT_TRUE(std::filesystem::exists(newPath));
    EXPECT_TRUE(std::filesystem::exists(folder));
}

// A folder at the journal's name is named as what it is, by every way into the file, and
// is never deleted (it is the user's, empty or not); the database stays as it was.
TEST_F(DatabaseTest, AFolderWhereTheJournalGoesIsNamedAndKept) {
    {
        Database db = Database::Create(path);
        db.execute("CREATE TABLE T (A INTEGER)");
    }
    const std::string bytes = test::ReadAll(path);
    const std::string journal = path + "-journal";
    const std::string fresh = dir.file("Fresh.mdb");  // created afresh beside its journal's folder
    const std::string newPath = dir.file("Test.mdb.new");
    { Database db = Database::Create(newPath); }
    // Each entry is run against both an empty and a filled folder, so none of them may change the
    // files that the next one relies on.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"open", [&] { Database::Open(path); }},
        {"open read-only", [&] { Database::Open(path, OpenOptions{.readOnly = true}); }},
        {"create", [&] { Database::Create(fresh); }},
        {"create empty", [&] { CreateEmptyDatabase(path); }},
        {"remove stale journal", [&] { RemoveStaleJournal(path); }},
        {"replace", [&] { ReplaceDatabase(newPath, path); }},
    };
    // The empty folder is the harder case: a plain file removal would delete it without an error,
    // while one with something inside would resist.
    for (const char* inside : {"", "/kept"}) {
        for (const std::string& folder : {journal, fresh + "-journal"})
            std::filesystem::create_directories(folder + inside);
        for (const auto& [way, run] : ways) {
            // Only "create" works on Fresh.mdb, so its message must name that file's journal; the
            // others meet the one beside path.
            const std::string folder = std::string(way) == "create" ? fresh + "-journal" : journal;
            try {
                run();
                ADD_FAILURE() << way << ": the folder was taken for a journal";
            } catch (const FileError& e) {
                EXPECT_EQ(e.number(), err::PathFileAccess) << way;
                EXPECT_EQ(e.description(), "Path/File access error: " + folder + " (" + kFolderInPlaceOfFileText + ")")
                    << way;
            }
            EXPECT_TRUE(std::filesystem::is_directory(folder + inside)) << way;
            EXPECT_EQ(test::ReadAll(path), bytes) << way;
        }
        // Create has to notice the folder before it makes the file, or an unusable database would
        // be left behind.
        EXPECT_FALSE(std::filesystem::exists(fresh));
        EXPECT_TRUE(std::filesystem::exists(newPath));
        for (const std::string& folder : {journal, fresh + "-journal"}) std::filesystem::remove_all(folder);
    }
}

// A journal of a transaction that never ended is rolled back into its file before it is
// removed: the file has pages of the unfinished change and needs the journal to lose them.
TEST_F(DatabaseTest, AHotJournalIsRolledBackBeforeItIsRemoved) {
    {
        Database db = Database::Create(path);
        db.execute("CREATE TABLE T (B BLOB)");
        for (int i = 0; i < 200; ++i) db.execute("INSERT INTO T VALUES (randomblob(8000))");
    }
    const std::string hot = dir.file("Hot.mdb");
    const std::string committed = test::ReadAll(path);
    {
        Database db = Database::Open(path);
        // A cache of two pages spills the changed pages into the file before the commit.
        db.execute("PRAGMA cache_size = 2");
        // Not committed: with so small a cache, changed pages go into the file early, and the
        // journal holds their old contents.
        db.execute("UPDATE T SET B = zeroblob(8000)");
        // The copies are a file and journal of a writer that was cut off.
        std::filesystem::copy_file(path, hot);
        std::filesystem::copy_file(path + "-journal", hot + "-journal");
        // Ends the transaction the Database object had open, which returns the original file to
        // its old contents. BEGIN then opens another, so that the object is closed in the state it
        // was in before.
        db.execute("ROLLBACK");
        db.execute("BEGIN");
    }
    // Without spilled pages the copy would equal the committed file already, and the comparison at
    // the end would pass with no rollback at all.
    ASSERT_NE(test::ReadAll(hot), committed) << "no page was spilled";
    RemoveStaleJournal(hot);
    EXPECT_FALSE(std::filesystem::exists(hot + "-journal"));
    EXPECT_EQ(test::ReadAll(hot), committed);
}

// The longest path the engine opens is the one MaxDatabasePathLength gives.
TEST_F(DatabaseTest, TheLongestDatabasePathIsTheEnginesLimit) {
    std::string folder = std::filesystem::absolute(dir.path()).string();
    // Folders are added 201 characters at a time until at most 210 are left, which keeps the file
    // name below the usual limit of 255 for one name. With a limit of 512 and a start of 50, the
    // folder grows to 251 and then 452, leaving 59 for the name after its slash.
    const size_t limit = MaxDatabasePathLength();
    while (folder.size() + 210 < limit) folder += "/" + std::string(200, 'd');
    std::filesystem::create_directories(folder);
    for (const size_t length : {limit, limit + 1}) {
        std::string file = folder + "/";
        file += std::string(length - file.size(), 'f');
        ASSERT_EQ(DatabasePathLength(file), length);
        bool opened = false;
        try {
            Database db = Database::Create(file);
            db.execute("CREATE TABLE T (A INTEGER)");
            db.close();
            // Reached after a table was created and close returned, so the longest path must allow
            // writing and not just opening.
            opened = true;
        } catch (const DbError&) {
        }
        EXPECT_EQ(opened, length == limit) << length;
    }
}

}  // namespace
}  // namespace korvalin::db
