/*
 * Serves rows held in memory to SQLite as a virtual table. The constructor composes a schema and
 * registers a module with the address of State; connecting stores that address in the table, where
 * the cursors find it. A scan then runs through SourceFilter, SourceEof, SourceColumn and
 * SourceNext, with the cursor holding a bare row index and each requested cell fetched by a call
 * to the reader. State has to outlive the module, so the destructor drops the module first.
 */
#include "db/RowSource.h"

#include <sqlite3.h>

#include "db/Database.h"

namespace korvalin::db {

struct RowSource::State {
    std::string name;
    std::string schema;  // the CREATE TABLE text the module declares
    std::size_t rowCount = 0;
    CellReader reader;
};

namespace {

// The module's objects; SQLite hands back pointers to their first members.
struct SourceTable {
    // Must stay the first member: the callbacks cast its address back to the whole object.
    sqlite3_vtab base;
    // Borrowed from the RowSource; SourceDisconnect frees the table but not this.
    const RowSource::State* state;
};
struct SourceCursor {
    sqlite3_vtab_cursor base;
    std::size_t row;
};

const RowSource::State& StateOf(sqlite3_vtab_cursor* cursor) {
    return *reinterpret_cast<SourceTable*>(cursor->pVtab)->state;
}

// The schema is declared before the table is allocated, so a failed declaration returns its code
// with nothing to free.
int SourceConnect(sqlite3* handle, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const auto* state = static_cast<const RowSource::State*>(aux);
    const int rc = sqlite3_declare_vtab(handle, state->schema.c_str());
    if (rc != SQLITE_OK) return rc;
    auto* table = new SourceTable{};
    table->state = state;
    *out = &table->base;
    return SQLITE_OK;
}
// No constraint is claimed, so SQLite passes no arguments to SourceFilter and tests the WHERE
// conditions itself.
int SourceBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    // A full scan is the only plan; a high cost keeps it the outer loop of any join.
    info->estimatedCost = 1e9;
    return SQLITE_OK;
}
int SourceDisconnect(sqlite3_vtab* table) {
    delete reinterpret_cast<SourceTable*>(table);
    return SQLITE_OK;
}
int SourceOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new SourceCursor{};
    *out = &cursor->base;
    return SQLITE_OK;
}
int SourceClose(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<SourceCursor*>(cursor);
    return SQLITE_OK;
}
// SQLite may filter an open cursor again to repeat the scan, so the row goes back to 0 here and
// not just when the cursor is created.
int SourceFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
    reinterpret_cast<SourceCursor*>(cursor)->row = 0;
    return SQLITE_OK;
}
int SourceNext(sqlite3_vtab_cursor* cursor) {
    ++reinterpret_cast<SourceCursor*>(cursor)->row;
    return SQLITE_OK;
}
// With 3 rows the scan reads 0, 1 and 2 and ends at 3; with none it is at its end straight after
// SourceFilter, before the reader is asked for anything.
int SourceEof(sqlite3_vtab_cursor* cursor) {
    return reinterpret_cast<SourceCursor*>(cursor)->row >= StateOf(cursor).rowCount;
}
int SourceRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<SourceCursor*>(cursor)->row);
    return SQLITE_OK;
}

sqlite3_module MakeModule(int (*column)(sqlite3_vtab_cursor*, sqlite3_context*, int)) {
    sqlite3_module m{};
    m.xConnect = SourceConnect;  // no xCreate: usable only under its own name
    m.xBestIndex = SourceBestIndex;
    m.xDisconnect = SourceDisconnect;
    m.xOpen = SourceOpen;
    m.xClose = SourceClose;
    m.xFilter = SourceFilter;
    m.xNext = SourceNext;
    m.xEof = SourceEof;
    m.xColumn = column;
    m.xRowid = SourceRowid;
    return m;
}

}  // namespace

void Cell::set(std::int64_t v) {
    sqlite3_result_int64(static_cast<sqlite3_context*>(context_), v);
}
void Cell::set(double v) {
    sqlite3_result_double(static_cast<sqlite3_context*>(context_), v);
}
void Cell::set(std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a reader may pass a view of
    // a temporary. The explicit length means no terminating zero is needed.
    sqlite3_result_text(static_cast<sqlite3_context*>(context_), text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
}
void Cell::setNull() {
    sqlite3_result_null(static_cast<sqlite3_context*>(context_));
}

// Only the module makes cells, each for the result slot SQLite hands it.
struct CellAccess {
    static Cell Make(sqlite3_context* context) { return Cell(context); }
};

namespace {
// A reader that returns without setting the cell leaves it NULL, SQLite's default for a column
// result.
int SourceColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    Cell cell = CellAccess::Make(context);
    try {
        StateOf(cursor).reader(reinterpret_cast<SourceCursor*>(cursor)->row, column, cell);
    } catch (...) {
        // An exception must not cross SQLite's C frames; the statement fails instead.
        sqlite3_result_error(context, "row source reader failed", -1);
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
// SQLite keeps a pointer to this table of functions, so it needs static storage.
const sqlite3_module kModule = MakeModule(SourceColumn);
}  // namespace

RowSource::RowSource(Database& db, std::string name, std::vector<RowSourceColumn> columns, std::size_t rowCount,
                     CellReader reader)
    : db_(db), state_(std::make_unique<State>()) {
    state_->name = std::move(name);
    state_->rowCount = rowCount;
    state_->reader = std::move(reader);
    // SQLite ignores the table name in a declared schema, so "x" serves every source. Columns of
    // type Long and Double are declared as INTEGER and DOUBLE after their quoted names.
    state_->schema = "CREATE TABLE x(";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) state_->schema += ", ";
        state_->schema += QuoteName(columns[i].name) + " " + DeclaredTypeOf(columns[i].type);
    }
    state_->schema += ")";
    // The null last argument is the destroy callback: SQLite never frees State, which stays owned
    // by state_.
    const int rc = sqlite3_create_module_v2(db.db_, state_->name.c_str(), &kModule, state_.get(), nullptr);
    // The low byte of a result code is its primary code: the extended code 266 becomes 10 and is
    // reported as 20010, which is ErrIoError.
    if (rc != SQLITE_OK)
        throw DbError(SqliteErrorBase + (rc & 0xff), std::string(sqlite3_errstr(rc)) + " (" + state_->name + ")");
}

RowSource::~RowSource() {
    // Dropping the module disconnects its table, which points into state_.
    if (db_.db_) sqlite3_create_module_v2(db_.db_, state_->name.c_str(), nullptr, nullptr, nullptr);
}

const std::string& RowSource::name() const {
    return state_->name;
}

}  // namespace korvalin::db
