/*
 * Wraps SQLite so that each opened Database works inside one long transaction, started by begin()
 * and committed by close() or the destructor. Statement, Result and TableCursor use the connection
 * of a Database and must not be used after it is closed. Result walks a query forward; TableCursor
 * collects a row in pending_ and converts it to the column types when update() writes it. Engine
 * failures are raised as DbError, an interrupt as Interrupted. The file functions create a
 * database afresh or put a finished one in the place of an old one, taking care of the journal
 * beside it.
 */
#include "db/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace korvalin::db {

// Ties the error numbers to SQLite's own codes: a constant that no longer fits stops the build
// instead of giving an error the wrong meaning at run time.
static_assert(ErrSqlError == SqliteErrorBase + SQLITE_ERROR && ErrBusy == SqliteErrorBase + SQLITE_BUSY &&
              ErrLocked == SqliteErrorBase + SQLITE_LOCKED && ErrIoError == SqliteErrorBase + SQLITE_IOERR &&
              ErrDiskFull == SqliteErrorBase + SQLITE_FULL && ErrNotADatabase == SqliteErrorBase + SQLITE_NOTADB);

namespace {

// Engine steps between two asks of the interrupt check: a stop comes within microseconds, and
// an indirect call with an atomic load per thousand steps costs nothing measurable.
constexpr int kInterruptCheckSteps = 1000;

// One check for the whole process, shared by all connections; null lets statements run without
// being asked.
std::atomic<InterruptCheck> interruptCheck{nullptr};

// The engine's progress handler: non-zero ends the statement with SQLITE_INTERRUPT.
int AskInterruptCheck(void*) {
    // Loaded once into a local, so the pointer tested for null is the one called even if another
    // thread replaces the check in between.
    const auto check = interruptCheck.load(std::memory_order_relaxed);
    return check && check() ? 1 : 0;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff gives 5,
// SQLITE_BUSY. The text and code are read from the connection, so no other call on it may come
// between the failure and this one. Without a connection only the general text for rc is
// available.
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const std::string& context) {
    if ((rc & 0xff) == SQLITE_INTERRUPT) throw Interrupted();
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (!context.empty()) message += " (" + context + ")";
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    throw DbError(SqliteErrorBase + (code & 0xff), message);
}

// CSng(x): x rounded to a 32-bit float, for statements that compute into SINGLE columns.
void CSngFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite reads a NULL as 0.0 when asked for a double, so NULL must be passed on by hand to
    // stay NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, ToSingle(sqlite3_value_double(argv[0])));
}

bool IsWholeIsoDate(std::string_view s) {
    // YYYY-MM-DD, optionally followed by " HH:MM:SS".
    auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i)
            if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        return true;
    };
    // Makes the fixed positions below valid indexes. "2024-01-05 10:30" has 16 characters and is
    // refused. Only the shape is tested, not whether the day exists in the calendar.
    if (s.size() != 10 && s.size() != 19) return false;
    if (!digits(0, 4) || s[4] != '-' || !digits(5, 2) || s[7] != '-' || !digits(8, 2)) return false;
    if (s.size() == 19)
        return s[10] == ' ' && digits(11, 2) && s[13] == ':' && digits(14, 2) && s[16] == ':' && digits(17, 2);
    return true;
}

}  // namespace

// Returns the check that was set before, so a caller can put it back afterwards.
InterruptCheck SetInterruptCheck(InterruptCheck check) noexcept {
    return interruptCheck.exchange(check);
}

std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // A quote inside the name is doubled, as SQL asks: my"col becomes "my""col".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)), sql_(std::move(other.sql_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before the other one is taken over, or it would
        // leak and keep its connection alive.
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) ThrowSqlite(db_, rc, sql_);
}

// A Number is bound as a double even when it is whole, and a Date as its text, since SQLite has no
// storage class for dates.
void Statement::bind(int i, const Value& v) {
    switch (v.kind) {
        case ValueKind::Null: bindNull(i); break;
        case ValueKind::Number: bind(i, v.number); break;
        case ValueKind::Text:
        case ValueKind::Date: bind(i, std::string_view(v.text)); break;
    }
}

void Statement::bind(int i, double v) {
    // SQLite would store a NaN as NULL without an error, so a value that is not finite is refused
    // before it reaches the engine.
    if (!std::isfinite(v)) throw DbError(ErrDataTypeConversion, "Data type conversion error. (" + sql_ + ")");
    check(sqlite3_bind_double(stmt_, i, v));
}
void Statement::bind(int i, std::int64_t v) { check(sqlite3_bind_int64(stmt_, i, v)); }
void Statement::bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes the engine copy the text, so the caller's string may go right after
    // the call.
    check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}
// The engine keeps only the pointer: the text must stay unchanged in its place until the statement
// has run. TableCursor can promise that for the values in pending_, which saves a copy per text.
void Statement::bindStatic(int i, std::string_view text) {
    check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
}
void Statement::bindNull(int i) { check(sqlite3_bind_null(stmt_, i)); }

void Statement::bindAll(const std::vector<Value>& params) {
    // SQLite numbers parameters from 1, so params[0] goes to the first question mark.
    for (size_t i = 0; i < params.size(); ++i) bind(static_cast<int>(i) + 1, params[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Ends the failed run so the statement can be used again. The connection still has the error
    // when ThrowSqlite reads it.
    sqlite3_reset(stmt_);
    ThrowSqlite(db_, rc, sql_);
}

void Statement::reset() {
    // A reset alone would keep the old parameters; clearing them makes any that is not bound again
    // NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Rows are stepped over and dropped. The closing reset makes the statement ready for its next run,
// as the cursor needs for row after row, but unlike reset() it leaves the parameters bound.
void Statement::run() {
    while (step()) {
    }
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
std::string Statement::columnName(int i) const {
    const char* name = sqlite3_column_name(stmt_, i);
    return name ? name : "";
}
std::optional<std::string> Statement::columnDeclaredType(int i) const {
    const char* t = sqlite3_column_decltype(stmt_, i);
    // The engine knows a declared type only for a result column taken straight from a table
    // column; an expression has none.
    if (!t) return std::nullopt;
    return std::string(t);
}
bool Statement::columnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
double Statement::columnDouble(int i) const { return sqlite3_column_double(stmt_, i); }
std::int64_t Statement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
std::string Statement::columnText(int i) const { return std::string(columnTextView(i)); }
std::string_view Statement::columnTextView(int i) const {
    // The text is asked for before the length: this call may convert the value, and the byte count
    // must be that of the converted text. The view points into the engine's memory and ends with
    // the next step or reset; columnText makes a copy to keep.
    const unsigned char* t = sqlite3_column_text(stmt_, i);
    if (!t) return {};
    return std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
}
StorageClass Statement::columnStorageClass(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return StorageClass::Integer;
        case SQLITE_FLOAT: return StorageClass::Real;
        case SQLITE_TEXT: return StorageClass::Text;
        case SQLITE_BLOB: return StorageClass::Blob;
        default: return StorageClass::Null;
    }
}

Value Statement::columnValue(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_NULL:
            return Value::Null();
        case SQLITE_INTEGER:
            // Whole numbers become doubles, which is exact up to 2 to the power of 53.
            return Value::Number(static_cast<double>(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return Value::Number(sqlite3_column_double(stmt_, i));
        default: {
            std::string text = columnText(i);
            // Only the declared type tells a date from other text, so a date computed by an
            // expression comes back as Text. A blob also takes this branch and is read as text.
            const auto declared = columnDeclaredType(i);
            if (declared && TypeCodeOfDeclaredType(*declared) == TypeCode::Date) return Value::Date(std::move(text));
            return Value::Text(std::move(text));
        }
    }
}

TypeCode Statement::columnType(int i) const {
    // The declared type holds for the whole column. Without one, the type is that of the value in
    // the current row, and a NULL there counts as Text.
    if (const auto declared = columnDeclaredType(i)) return TypeCodeOfDeclaredType(*declared);
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return TypeCode::Long;
        case SQLITE_FLOAT: return TypeCode::Double;
        default: return TypeCode::Text;
    }
}

// ---------------------------------------------------------------- Result

Result::Result(Database& db, std::string sql, std::vector<Value> params)
    : db_(&db), sql_(std::move(sql)), params_(std::move(params)), stmt_(db.prepare(sql_)) {
    // The first row is fetched at once, so a new Result already stands on it, or is at its end
    // when the query gives none.
    stmt_.bindAll(params_);
    eof_ = !stmt_.step();
}

void Result::moveNext() {
    // Raises at the end instead of stepping on: SQLite would run a finished statement again from
    // its first row.
    requireRow();
    eof_ = !stmt_.step();
}

// Counts with a second statement, so the position in the rows is not disturbed. The number is kept
// after the first call and does not follow later changes of the table.
long Result::recordCount() {
    if (!count_) {
        // A statement may end with ';' (and blanks), which cannot stand inside a sub-select.
        std::string inner = sql_;
        // "SELECT * FROM T ; " is cut back to "SELECT * FROM T" before it goes between the
        // brackets.
        while (!inner.empty() && (inner.back() == ';' || std::isspace(static_cast<unsigned char>(inner.back()))))
            inner.pop_back();
        Statement counter = db_->prepare("SELECT COUNT(*) FROM (" + inner + ")");
        counter.bindAll(params_);
        counter.step();
        count_ = static_cast<long>(counter.columnInt(0));
    }
    return *count_;
}

int Result::fieldIndex(std::string_view name) const {
    const std::string wanted = Lower(name);
    // Names are compared without regard to case; when two columns share a name, the first one is
    // taken.
    for (int i = 0; i < stmt_.columnCount(); ++i)
        if (Lower(stmt_.columnName(i)) == wanted) return i;
    throw DbError(ErrItemNotFound, "Item not found in this collection: " + std::string(name));
}

void Result::requireRow() const {
    if (eof_) throw DbError(ErrNoCurrentRecord, "No current record.");
}

Value Result::field(std::string_view name) const { return field(fieldIndex(name)); }

Value Result::field(int index) const {
    requireRow();
    return stmt_.columnValue(index);
}

TypeCode Result::fieldType(std::string_view name) const {
    const int i = fieldIndex(name);
    // Works without a current row for columns with a declared type. At the end a computed column
    // has no value to judge by and counts as Text.
    if (const auto declared = stmt_.columnDeclaredType(i)) return TypeCodeOfDeclaredType(*declared);
    return eof_ ? TypeCode::Text : stmt_.columnType(i);
}

// ---------------------------------------------------------------- TableCursor

TableCursor::TableCursor(Database& db, std::string table) : db_(&db), table_(std::move(table)) {
    // The table's column order rules the whole cursor: index_, columns_, pending_ and the
    // parameters of both statements use the same positions.
    for (const auto& info : db.columns(table_)) {
        index_.emplace(Lower(info.name), static_cast<int>(columns_.size()));
        columns_.push_back({info.name, info.type});
        names_.push_back(info.name);
    }
    // The engine's table_info answers an unknown table with no rows rather than an error, so the
    // error is raised here.
    if (columns_.empty()) throw DbError(ErrSqlError, "no such table: " + table_);
    // For columns A and B this gives "A", "B" and ?, ? for the INSERT, and "A" = ?, "B" = ? for
    // the UPDATE, whose rowid then is parameter 3.
    std::string cols, marks, sets;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (i) {
            cols += ", ";
            marks += ", ";
            sets += ", ";
        }
        cols += QuoteName(columns_[i].name);
        marks += "?";
        sets += QuoteName(columns_[i].name) + " = ?";
    }
    // Both statements are prepared once here and run again for each row, which saves parsing the
    // SQL per row.
    insert_ = db.prepare("INSERT INTO " + QuoteName(table_) + " (" + cols + ") VALUES (" + marks + ")");
    updateRow_ = db.prepare("UPDATE " + QuoteName(table_) + " SET " + sets + " WHERE rowid = ?");
    pending_.assign(columns_.size(), Value::Null());
    touched_.assign(columns_.size(), false);
}

int TableCursor::fieldIndex(std::string_view name) const {
    const auto it = index_.find(Lower(name));
    if (it == index_.end()) throw DbError(ErrItemNotFound, "Item not found in this collection: " + std::string(name));
    return it->second;
}

void TableCursor::addNew() {
    // The INSERT names all columns, so one that is not set before update() is written as NULL and
    // not as the table's default.
    mode_ = Mode::AddNew;
    // Keeps the strings' storage: appending millions of rows reuses it.
    for (auto& v : pending_) v.kind = ValueKind::Null;
}

void TableCursor::open(const std::string& whereClause, std::vector<Value> params) {
    // The rowid comes first so that update() can find the row again; the table's own columns are
    // therefore shifted by one in the result.
    std::string sql = "SELECT rowid, * FROM " + QuoteName(table_);
    if (!whereClause.empty()) sql += " WHERE " + whereClause;
    sql += " ORDER BY rowid";
    select_ = db_->prepare(sql);
    select_.bindAll(params);
    rowAvailable_ = select_.step();
    if (rowAvailable_) rowid_ = select_.columnInt(0);
}

void TableCursor::moveNext() {
    if (!rowAvailable_) throw DbError(ErrNoCurrentRecord, "No current record.");
    rowAvailable_ = select_.step();
    // rowid_ has to follow each step, as it decides which row an edit changes.
    if (rowAvailable_) rowid_ = select_.columnInt(0);
}

Value TableCursor::field(std::string_view name) const { return field(fieldIndex(name)); }

Value TableCursor::field(int index) const {
    if (!rowAvailable_) throw DbError(ErrNoCurrentRecord, "No current record.");
    // Skips the rowid in result column 0: table column 2 is result column 3.
    Value v = select_.columnValue(index + 1);
    if (columns_[index].type == TypeCode::Date && v.isText()) v.kind = ValueKind::Date;
    return v;
}

void TableCursor::edit() {
    if (!rowAvailable_) throw DbError(ErrNoCurrentRecord, "No current record.");
    mode_ = Mode::Edit;
    // The UPDATE sets all columns, so the whole row is loaded first; columns the caller does not
    // touch are written back with the values they had.
    for (size_t i = 0; i < columns_.size(); ++i) pending_[i] = field(static_cast<int>(i));
}

// Only stores the value; whether it fits the column is decided in update(). Copying into the
// existing string keeps its storage for the next row.
void TableCursor::setField(int index, const Value& v) {
    if (mode_ == Mode::None) throw DbError(ErrNoCurrentRecord, "Update without AddNew or Edit.");
    Value& p = pending_.at(static_cast<size_t>(index));
    p.kind = v.kind;
    p.number = v.number;
    p.text.assign(v.text);
}
void TableCursor::setField(int index, double v) {
    if (mode_ == Mode::None) throw DbError(ErrNoCurrentRecord, "Update without AddNew or Edit.");
    Value& p = pending_.at(static_cast<size_t>(index));
    // The old text may stay behind in the value: the kind alone says which part counts.
    p.kind = ValueKind::Number;
    p.number = v;
}
void TableCursor::setField(int index, std::string_view text) {
    if (mode_ == Mode::None) throw DbError(ErrNoCurrentRecord, "Update without AddNew or Edit.");
    Value& p = pending_.at(static_cast<size_t>(index));
    p.kind = ValueKind::Text;
    p.text.assign(text);
}

// Binds one pending value in the form its column demands, or raises an error that names the table
// and the column. NULL is accepted for every type before any conversion is tried.
void TableCursor::bindConverted(Statement& stmt, int param, int index, const Value& v) {
    const Column& column = columns_[index];
    auto conversionError = [&]() -> DbError {
        return DbError(ErrDataTypeConversion, "Data type conversion error. (" + table_ + "." + column.name + ")");
    };
    // The value as a finite number for the numeric columns; a date or a text that is no number is refused.
    auto numberOf = [&]() {
        if (v.isDate()) throw conversionError();
        double x = 0;
        // The error of asDouble is replaced by one that names the column, which asDouble cannot
        // know.
        try {
            x = v.asDouble();
        } catch (const DbError&) {
            throw conversionError();
        }
        if (!std::isfinite(x)) throw conversionError();
        return x;
    };
    if (v.isNull()) {
        stmt.bindNull(param);
        return;
    }
    switch (column.type) {
        case TypeCode::Single:
        case TypeCode::Double: {
            const double x = numberOf();
            // A Single keeps only 32-bit precision: 0.1 is stored as about 0.10000000149.
            stmt.bind(param, column.type == TypeCode::Single ? ToSingle(x) : x);
            return;
        }
        case TypeCode::Short:
        case TypeCode::Long: {
            const double x = std::nearbyint(numberOf());  // halves to even, as the engine converts
            // The range reaches one further below zero: -32768 to 32767 for a Short. It is tested
            // after the rounding, so 32767.4 fits as 32767, while 32767.5 becomes 32768 and
            // overflows.
            const double limit = column.type == TypeCode::Short ? 32767.0 : 2147483647.0;
            if (!(x >= -limit - 1 && x <= limit)) throw DbError(6, "Overflow (" + table_ + "." + column.name + ")");
            stmt.bind(param, static_cast<std::int64_t>(x));
            return;
        }
        case TypeCode::Date:
            // A text is accepted for a date column when it has the full ISO shape; a number is
            // never taken for a day count.
            if (v.isNumber() || !IsWholeIsoDate(v.text)) throw conversionError();
            // Bound without a copy: v is an element of pending_, which update() leaves alone until
            // the statement has run.
            stmt.bindStatic(param, v.text);
            return;
        case TypeCode::Text:
            // The text made from a number is a temporary, so it needs the copying bind, unlike the
            // stored text below.
            if (v.isNumber()) stmt.bind(param, v.asText());
            else stmt.bindStatic(param, v.text);
            return;
    }
}

// Writes the pending row by the mode that addNew() or edit() set. The mode is cleared only at the
// very end: after a conversion error the row is still pending, and the caller may correct a field
// and call again.
void TableCursor::update() {
    if (mode_ == Mode::AddNew) {
        for (size_t i = 0; i < columns_.size(); ++i)
            bindConverted(insert_, static_cast<int>(i) + 1, static_cast<int>(i), pending_[i]);
        insert_.run();
        for (auto& v : pending_) v.kind = ValueKind::Null;
    } else if (mode_ == Mode::Edit) {
        for (size_t i = 0; i < columns_.size(); ++i)
            bindConverted(updateRow_, static_cast<int>(i) + 1, static_cast<int>(i), pending_[i]);
        // The rowid follows the columns: with 6 columns it is parameter 7.
        updateRow_.bind(static_cast<int>(columns_.size()) + 1, static_cast<std::int64_t>(rowid_));
        updateRow_.run();
    } else {
        throw DbError(ErrNoCurrentRecord, "Update without AddNew or Edit.");
    }
    mode_ = Mode::None;
}

// ---------------------------------------------------------------- Database

namespace {

// The engine takes whatever stands at a journal's name for the journal: a folder there
// failed every opening with a "disk I/O error" that named nothing. A folder is never deleted
// in the place of a file either: it is the user's.
void RefuseFolderAt(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw FolderInPlaceOfFile(path);
}

}  // namespace

void CreateEmptyDatabase(const std::string& path) {
    if (path.empty()) throw FileError(err::BadFileName, path);
    std::error_code ec;
    // A journal left beside the old file belongs to it and must not meet the new one. It
    // goes first: when it cannot be deleted, the old file is still there.
    for (const std::string& p : {path + "-journal", path}) {
        // Each name is checked right before its deletion, since remove would also delete an empty
        // folder.
        RefuseFolderAt(p);
        if (std::filesystem::exists(p, ec) && !std::filesystem::remove(p, ec))
            throw FileError(err::PathFileAccess, p, ec.message());
    }
    // A file built afresh needs no rollback journal: a failure is repaired by building it again.
    Database db = Database::Create(path, OpenOptions{.journal = false});
    // Closed explicitly, because a failing commit raises here but would pass unnoticed in the
    // destructor.
    db.close();
}

namespace {

// Writes the file's (or folder's) data through to the disk; the errno text on failure.
std::optional<std::string> SyncToDisk(const std::string& path, bool folder) {
    // fsync needs no write access, so opening for reading is enough; O_DIRECTORY makes the opening
    // fail when the path is no folder.
    const int fd = ::open(path.c_str(), folder ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::generic_category().message(errno);
    const int rc = ::fsync(fd);
    // Saved at once, as the close below may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (rc != 0) return std::generic_category().message(error);
    return std::nullopt;
}

}  // namespace

size_t MaxDatabasePathLength() {
    // The engine refuses a database whose path leaves no room for the "-journal" it appends
    // (measured: 504 of 512 on Unix).
    constexpr size_t kJournalRoom = 8;
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const size_t limit = vfs ? static_cast<size_t>(vfs->mxPathname) : 512;
    // The sizes are unsigned: without this test a limit below 8 would wrap round to a huge length.
    return limit > kJournalRoom ? limit - kJournalRoom : 0;
}

size_t DatabasePathLength(const std::string& path) {
    std::error_code ec;
    // The engine works with the full path, so a short relative name in a deep folder is measured
    // by its absolute form.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path.size() : absolute.string().size();
}

void RemoveStaleJournal(const std::string& path) {
    const std::string journal = path + "-journal";
    std::error_code ec;
    if (!std::filesystem::exists(journal, ec)) return;
    RefuseFolderAt(journal);
    // A hot journal holds the pages of a transaction that never ended (a split edit cut
    // off): deleting it without rolling it back would leave the file half-changed. Opening
    // the file makes the engine roll it back; a file it cannot open keeps nothing to save.
    if (std::filesystem::is_regular_file(path, ec)) {
        try {
            // The roll-back happens inside Open: begin() reads the schema version, and that first
            // read makes the engine deal with the journal.
            Database db = Database::Open(path);
            db.close();
        } catch (const Error&) {
        }
    }
    // Asked again because a roll-back normally removes the journal itself; only one that is still
    // there needs deleting.
    if (std::filesystem::exists(journal, ec) && !std::filesystem::remove(journal, ec))
        throw FileError(err::PathFileAccess, journal, ec.message());
}

void ReplaceDatabase(const std::string& newPath, const std::string& path) {
    // Unsynced pages could still be lost after the rename, leaving a torn file in place of a good one.
    if (const auto failure = SyncToDisk(newPath, false)) throw FileError(err::PathFileAccess, newPath, *failure);
    // The old file's journal would be rolled into the new file on its next opening.
    RemoveStaleJournal(path);
    std::error_code ec;
    // Both paths must be on one file system, as rename does not copy. The old file is replaced in
    // one step, so the name leads to either the old or the new database and not to a part of one.
    std::filesystem::rename(newPath, path, ec);
    if (ec) throw FileError(err::PathFileAccess, path, ec.message());
    // The rename itself is durable only once the folder is synced.
    const std::string folder = std::filesystem::absolute(path, ec).parent_path().string();
    // An error here comes after the swap: the new file already stands in its place, only its
    // durability is in doubt.
    if (const auto failure = SyncToDisk(folder, true)) throw FileError(err::PathFileAccess, folder, *failure);
}

// Takes over the handle, which this object closes from now on.
Database::Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      uninterruptible_(std::exchange(other.uninterruptible_, 0)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // The connection held so far is finished as in the destructor, since an assignment that is
        // noexcept cannot raise.
        if (db_ && CommitAndClose(db_) != SQLITE_OK) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        uninterruptible_ = std::exchange(other.uninterruptible_, 0);
    }
    return *this;
}

// Commits like close() but cannot report a failure: the connection is then closed and its open
// transaction is lost. It also runs while an exception unwinds, so what was written up to then is
// committed. Code that must know its writes are saved calls close().
Database::~Database() {
    if (db_ && CommitAndClose(db_) != SQLITE_OK) sqlite3_close_v2(db_);
}

// On success the handle is closed. On failure it stays open, so that the caller can still read the
// error from it, and the caller must close it.
int Database::CommitAndClose(sqlite3* db) {
    // The commit is the work after the last cancel point: stopped halfway, it would leave
    // a half-written file.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    // No transaction is left only when an earlier failure (or an interrupted write) rolled
    // it back, and that was raised then.
    const int rc = sqlite3_get_autocommit(db) == 0 ? sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (rc == SQLITE_OK) sqlite3_close_v2(db);
    return rc;
}

void Database::close() {
    if (!db_) return;
    // Cleared before the commit, so that the destructor does not commit or close the same handle
    // again when this raises.
    sqlite3* db = std::exchange(db_, nullptr);
    // Once a transaction is open, a failing COMMIT must raise even when SQLite has rolled it
    // back, or the lost writes would pass for saved.
    if (const int rc = CommitAndClose(db); rc != SQLITE_OK) {
        // The error text lives in the connection, so the exception is built first and the handle
        // closed after it.
        try {
            ThrowSqlite(db, rc, "COMMIT " + path_);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
    }
}

Database Database::Create(const std::string& path, OpenOptions options) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        throw DbError(ErrDatabaseExists, "Database already exists: " + path);
    RefuseFolderAt(path + "-journal");
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is looked at: SQLite usually gives a handle even when opening fails, and
    // the destructor then closes it.
    Database db(handle, path);
    if (rc != SQLITE_OK) ThrowSqlite(handle, rc, path);
    // Large pages make the bulk appends of an import about a third faster.
    db.execute("PRAGMA page_size = 32768");
    db.begin(options);
    return db;
}

Database Database::Open(const std::string& path, OpenOptions options) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw DbError(ErrFileNotFound, "Could not find file '" + path + "'.");
    RefuseFolderAt(path + "-journal");
    sqlite3* handle = nullptr;
    // SQLITE_OPEN_CREATE is left out, so a missing file is not created. NOMUTEX drops the
    // connection's own locking: a Database and its statements may be used by only one thread at a
    // time.
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    Database db(handle, path);
    if (rc != SQLITE_OK) ThrowSqlite(handle, rc, path);
    db.begin(options);
    return db;
}

void Database::begin(const OpenOptions& options) {
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_create_function(db_, "CSng", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CSngFunction, nullptr, nullptr);
    // Reading the schema version fails at once on a file that is not a database.
    execute("PRAGMA schema_version");
    // Has to come before BEGIN, as SQLite does not change these settings inside a transaction.
    // Without a journal nothing can be rolled back, so this suits only files that can be built
    // again.
    if (!options.journal && !options.readOnly) {
        execute("PRAGMA journal_mode = OFF");
        execute("PRAGMA synchronous = OFF");
    }
    // A negative size is in KiB, a positive one would be in pages: a cacheKiB of 2000 gives -2000.
    execute("PRAGMA cache_size = " + std::to_string(-options.cacheKiB));
    execute("PRAGMA temp_store = MEMORY");
    execute("BEGIN");
    // Switched on last, so the interrupt check cannot stop the set-up halfway.
    allowInterrupt(true);
}

void Database::allowInterrupt(bool allow) {
    if (allow)
        sqlite3_progress_handler(db_, kInterruptCheckSteps, AskInterruptCheck, nullptr);
    else
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

Uninterruptible::Uninterruptible(Database& db) : db_(db) {
    // Guards may be nested: the count goes 0, 1, 2 and back, and only the first switches the check
    // off and the last on again. A Database without a connection is left alone.
    if (db_.db_ && db_.uninterruptible_++ == 0) db_.allowInterrupt(false);
}

Uninterruptible::~Uninterruptible() {
    if (db_.db_ && --db_.uninterruptible_ == 0) db_.allowInterrupt(true);
}

void Database::execute(const std::string& sql, const std::vector<Value>& params) {
    // Without parameters the text may hold several statements, which sqlite3_exec runs in turn.
    // With parameters it is prepared, and SQLite then compiles only the first one.
    if (params.empty()) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            // Copied before it is freed, because the message belongs to SQLite and the exception
            // needs the text afterwards.
            const std::string text = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            if ((rc & 0xff) == SQLITE_INTERRUPT) throw Interrupted();
            const int code = sqlite3_extended_errcode(db_);
            throw DbError(SqliteErrorBase + (code & 0xff), text + " (" + sql + ")");
        }
        return;
    }
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    stmt.run();
}

Statement Database::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) ThrowSqlite(db_, rc, sql);
    return Statement(db_, stmt, sql);
}

Result Database::query(const std::string& sql, std::vector<Value> params) { return Result(*this, sql, std::move(params)); }

Result Database::openTable(const std::string& table) { return Result(*this, "SELECT * FROM " + QuoteName(table), {}); }

bool Database::tableExists(const std::string& table) {
    // Views count as well, and case is ignored as in SQLite's own table names. The name is bound
    // as a value, so it needs no quoting.
    Statement stmt = prepare("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE");
    stmt.bind(1, std::string_view(table));
    return stmt.step();
}

std::vector<Database::ColumnInfo> Database::columns(const std::string& table) {
    std::vector<ColumnInfo> out;
    Statement stmt = prepare("PRAGMA table_info(" + QuoteName(table) + ")");
    // Of each table_info row, column 1 is the name and column 2 the declared type. An unknown
    // table gives an empty list, which TableCursor relies on.
    while (stmt.step()) {
        ColumnInfo info;
        info.name = stmt.columnText(1);
        info.declaredType = stmt.columnText(2);
        info.type = TypeCodeOfDeclaredType(info.declaredType);
        out.push_back(std::move(info));
    }
    return out;
}

std::int64_t Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

// Counts the rows of the latest INSERT, UPDATE or DELETE, so it must be read before the next one
// runs.
std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

// Creates the table with full declared types before filling it, since SQLite's own CREATE TABLE
// ... AS reduces them to a few basic ones and columns() could no longer tell a date or a SINGLE.
// The query runs twice: once for its columns and first row, then for the data.
void Database::selectInto(const std::string& table, const std::string& select, const std::vector<Value>& params,
                          const std::vector<std::pair<std::string, TypeCode>>& computedTypes) {
    if (tableExists(table)) throw DbError(ErrTableExists, "Table '" + table + "' already exists.");
    Statement source = prepare(select);
    source.bindAll(params);
    // The first row is fetched only for the storage classes of computed columns that have no type
    // given.
    const bool hasRow = source.step();
    std::string definition;
    bool convertRows = false;
    std::vector<TypeCode> types;
    for (int i = 0; i < source.columnCount(); ++i) {
        const std::string name = source.columnName(i);
        std::string declared;
        if (const auto d = source.columnDeclaredType(i)) {
            declared = *d;
        } else {
            const auto given = std::find_if(computedTypes.begin(), computedTypes.end(),
                                            [&](const auto& p) { return Lower(p.first) == Lower(name); });
            // The type of a computed column comes from computedTypes, else from the first row: an
            // integer gives Long, a text Text. A real number, a NULL or an empty result leaves
            // Double.
            TypeCode code = TypeCode::Double;
            if (given != computedTypes.end()) {
                code = given->second;
                // These types need rounding or a range check that a plain INSERT ... SELECT would
                // not make.
                if (code == TypeCode::Single || code == TypeCode::Short || code == TypeCode::Long) convertRows = true;
            } else if (hasRow && sqlite3_column_type(source.stmt_, i) == SQLITE_INTEGER) {
                code = TypeCode::Long;
            } else if (hasRow && sqlite3_column_type(source.stmt_, i) == SQLITE_TEXT) {
                code = TypeCode::Text;
            }
            declared = DeclaredTypeOf(code);
        }
        types.push_back(TypeCodeOfDeclaredType(declared));
        if (i) definition += ", ";
        definition += QuoteName(name) + " " + declared;
    }
    // Ends the read before the schema changes. It also clears the parameters, which is why they
    // are bound again before the row-by-row copy.
    source.reset();
    execute("CREATE TABLE " + QuoteName(table) + " (" + definition + ")");
    if (!convertRows) {
        execute("INSERT INTO " + QuoteName(table) + " " + select, params);
        return;
    }
    // Computed SINGLE or whole-number columns: convert value by value, as the cursor does.
    TableCursor cursor(*this, table);
    source.bindAll(params);
    while (source.step()) {
        cursor.addNew();
        for (int i = 0; i < source.columnCount(); ++i) cursor.setField(i, source.columnValue(i));
        cursor.update();
    }
}

}  // namespace korvalin::db
