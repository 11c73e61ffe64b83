#pragma once
// The database engine interface: a thin RAII layer over the sqlite3 C API. Only src/db
// includes sqlite3.h; everything the program needs of SQLite is a member here.
//
// A Database is one open connection holding one transaction, which close() (or the
// destructor, also on the failure path) commits, so a failed operation keeps what it had
// written before the failure. Every value that comes from data is bound as a parameter.
//
// A long statement asks the interrupt check (SetInterruptCheck) every few thousand engine
// steps whether to stop; a stopped statement raises Interrupted. A stopped statement that
// writes makes the engine roll the connection's whole transaction back (savepoints included),
// so nothing of the transaction is committed by close() then.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/Error.h"
#include "db/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvalin::db {

class Database;

// SQLite's storage class of one value of a result row.
enum class StorageClass { Integer, Real, Text, Blob, Null };

// One prepared statement. Move-only; finalized in the destructor.
class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds parameter 1-based index i. SINGLE/DATE conversion is the caller's (see TableCursor).
    void bind(int i, const Value& v);
    void bind(int i, double v);
    void bind(int i, std::int64_t v);
    void bind(int i, std::string_view text);
    void bindNull(int i);
    // Binds text that stays alive and unchanged until the statement has run.
    void bindStatic(int i, std::string_view text);
    void bindAll(const std::vector<Value>& params);

    // Runs one step: true while a row is available.
    bool step();
    void reset();
    // Runs a statement that gives no rows (after binding), then resets it for reuse.
    void run();

    int columnCount() const;
    std::string columnName(int i) const;  // 0-based
    std::optional<std::string> columnDeclaredType(int i) const;
    bool columnIsNull(int i) const;
    double columnDouble(int i) const;
    std::int64_t columnInt(int i) const;
    std::string columnText(int i) const;
    // The column's text without a copy; valid until the next step() or reset(). Ask
    // columnStorageClass() first: reading the text converts a number in place.
    std::string_view columnTextView(int i) const;
    StorageClass columnStorageClass(int i) const;
    // The column's value, made a date when its declared type is DATE.
    Value columnValue(int i) const;
    TypeCode columnType(int i) const;

    const std::string& sql() const { return sql_; }

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql) : db_(db), stmt_(stmt), sql_(std::move(sql)) {}
    void check(int rc) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
};

// A forward-only result of a SELECT or of a whole table, read field by field by name.
class Result {
public:
    Result(Database& db, std::string sql, std::vector<Value> params);
    Result(Result&&) noexcept = default;
    Result& operator=(Result&&) noexcept = default;

    bool eof() const { return eof_; }
    void moveNext();
    // Number of rows of the result as freshly opened.
    long recordCount();

    int fieldIndex(std::string_view name) const;  // throws ErrItemNotFound
    Value field(std::string_view name) const;
    Value field(int index) const;
    TypeCode fieldType(std::string_view name) const;
    int fieldCount() const { return stmt_.columnCount(); }
    std::string fieldName(int index) const { return stmt_.columnName(index); }
    // Direct column access for hot loops (0-based index, current row).
    const Statement& statement() const { return stmt_; }

private:
    void requireRow() const;

    Database* db_;
    std::string sql_;
    std::vector<Value> params_;
    Statement stmt_;
    bool eof_ = false;
    std::optional<long> count_;
};

// Appends rows to one table, or walks it and changes rows in place. Values written to a
// SINGLE column are rounded to 32-bit floats, to a DATE column stored as ISO text, to
// SHORT and INTEGER columns stored as whole numbers.
class TableCursor {
public:
    TableCursor(Database& db, std::string table);

    int fieldIndex(std::string_view name) const;
    TypeCode fieldType(std::string_view name) const { return columns_[fieldIndex(name)].type; }
    const std::vector<std::string>& fieldNames() const { return names_; }

    // Append: addNew(), setField(...)..., update().
    void addNew();
    // Edit-in-place over the rows (in rowid order, optionally restricted by a WHERE clause
    // with parameters): moveFirst(); while(!eof()) { edit(); setField(...); update(); moveNext(); }
    void open(const std::string& whereClause = {}, std::vector<Value> params = {});
    bool eof() const { return !rowAvailable_; }
    void moveNext();
    Value field(std::string_view name) const;
    Value field(int index) const;
    void edit();

    void setField(std::string_view name, const Value& v) { setField(fieldIndex(name), v); }
    void setField(int index, const Value& v);
    void setField(int index, double v);
    void setField(int index, std::string_view text);
    void update();

private:
    struct Column {
        std::string name;
        TypeCode type;
    };
    enum class Mode { None, AddNew, Edit };
    void bindConverted(Statement& stmt, int param, int index, const Value& v);

    Database* db_;
    std::string table_;
    std::vector<Column> columns_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> index_;  // lower-case name -> index
    Statement insert_;
    Statement select_;
    Statement updateRow_;
    std::vector<Value> pending_;
    std::vector<bool> touched_;
    std::int64_t rowid_ = 0;
    bool rowAvailable_ = false;
    Mode mode_ = Mode::None;
};

struct OpenOptions {
    // Keep SQLite's rollback journal. Off only for files the program builds afresh
    // itself and can rebuild (History.mdb of a text import, Results.mdb).
    bool journal = true;
    // Open for reading only (a scan beside the connection that owns the file); the
    // journal setting does not apply then.
    bool readOnly = false;
    // The page cache in KiB; a one-pass scan keeps nothing worth caching.
    long cacheKiB = 65536;
};

class Database {
public:
    // Creates a new, empty database file; the file must not exist. Both fail with
    // FolderInPlaceOfFile when a folder stands at the name of the file's journal.
    static Database Create(const std::string& path, OpenOptions options = {});
    // Opens an existing database file for reading and writing.
    static Database Open(const std::string& path, OpenOptions options = {});

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    // Commits and closes; never throws.
    ~Database();

    // Commits and closes; throws on failure. The object is closed afterwards either way.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Runs one statement (with optional parameters); a statement that cannot run throws.
    void execute(const std::string& sql, const std::vector<Value>& params = {});
    Statement prepare(const std::string& sql);
    Result query(const std::string& sql, std::vector<Value> params = {});
    // Opens a whole table as a result (rows in storage order).
    Result openTable(const std::string& table);

    // Creates table `table` from a SELECT with the declared types of the source columns;
    // computed columns take the type in `computedTypes` by their name, else the kind of
    // their first value (whole number INTEGER, real DOUBLE, text TEXT). Refuses an
    // existing table with ErrTableExists.
    void selectInto(const std::string& table, const std::string& select, const std::vector<Value>& params = {},
                    const std::vector<std::pair<std::string, TypeCode>>& computedTypes = {});

    bool tableExists(const std::string& table);
    struct ColumnInfo {
        std::string name;
        std::string declaredType;
        TypeCode type;
    };
    std::vector<ColumnInfo> columns(const std::string& table);
    std::int64_t lastInsertRowid() const;
    // Rows changed, inserted or deleted by the last INSERT, UPDATE or DELETE that ran.
    std::int64_t changes() const;

private:
    friend class RowSource;
    friend class RowVisitor;
    friend class Uninterruptible;
    Database(sqlite3* db, std::string path);
    void begin(const OpenOptions& options);
    // Lets the interrupt check stop this connection's statements, or not.
    void allowInterrupt(bool allow);
    // Commits the open transaction (if any) and closes, never interrupted; the commit's result code.
    static int CommitAndClose(sqlite3* db);

    sqlite3* db_ = nullptr;
    std::string path_;
    int uninterruptible_ = 0;
};

// Sets the check that long statements of every connection ask whether to stop (nullptr: none)
// and returns the one set before. It is asked from any thread, so it must be thread-safe, and
// from inside the engine, so it must not throw.
using InterruptCheck = bool (*)();
InterruptCheck SetInterruptCheck(InterruptCheck check) noexcept;

// While it lives, the connection's statements are never interrupted. For the statements that
// end or undo a transaction (ROLLBACK, ROLLBACK TO, COMMIT): stopped halfway, they would leave
// the file half-changed.
class Uninterruptible {
public:
    explicit Uninterruptible(Database& db);
    ~Uninterruptible();
    Uninterruptible(const Uninterruptible&) = delete;
    Uninterruptible& operator=(const Uninterruptible&) = delete;

private:
    Database& db_;
};

// Deletes the file (and a rollback journal left beside it) when present and creates an
// empty database there, committed and closed. Fails with ErrBadFileName for an empty path
// and ErrPathFileAccess when an old file cannot be deleted or either is a folder (which is
// never deleted); the old file stays then.
void CreateEmptyDatabase(const std::string& path);

// The longest path (counted as the engine sees it, made absolute) of a database file the
// engine can open: its limit on path names, less the room its journal name needs.
size_t MaxDatabasePathLength();
// The length of the path as the engine counts it (made absolute).
size_t DatabasePathLength(const std::string& path);

// Settles a rollback journal left beside the database file: a hot one is rolled back into
// the file first (the file gets its last committed state), then what is left is deleted.
// Fails with ErrPathFileAccess when it cannot be deleted (FolderInPlaceOfFile for a folder,
// which is never deleted); the file is unchanged then.
void RemoveStaleJournal(const std::string& path);

// Puts the finished database file `newPath` in the place of `path` with one rename: the new
// file is synced first, the journal of the old one settled, and the folder synced after the
// rename. Until the rename `path` stays as it was; fails with ErrPathFileAccess.
void ReplaceDatabase(const std::string& newPath, const std::string& path);

// Quotes a name for SQL text ("Name" with inner quotes doubled). Names only: values are bound.
std::string QuoteName(std::string_view name);

// Rounds a double to the nearest 32-bit float, as stored in SINGLE columns.
inline double ToSingle(double v) {
    return static_cast<double>(static_cast<float>(v));
}

}  // namespace korvalin::db
