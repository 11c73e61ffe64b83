/*
 * Registers a SQL function that hands the arguments of each call to a C++ callback, and runs
 * statements that use it. The outcome travels through State: VisitorCall::Call notes a stop or a
 * caught exception there and makes the statement fail, and run reads those notes to tell a stop, a
 * visitor's exception and an engine failure apart. It clears them before stepping, so the same
 * visitor can serve several runs, one after another.
 */
#include "db/RowVisitor.h"

#include <sqlite3.h>

#include <vector>

namespace korvalin::db {

struct RowVisitor::State {
    std::string name;
    int argCount = 0;
    ArgVisitor visit;
    // Sized once in the constructor and overwritten by each call, so passing the arguments
    // allocates nothing per row.
    std::vector<ArgView> args;
    bool stopped = false;
    std::exception_ptr failure;
};

namespace {

StorageClass ClassOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return StorageClass::Integer;
        case SQLITE_FLOAT:
            return StorageClass::Real;
        case SQLITE_TEXT:
            return StorageClass::Text;
        case SQLITE_BLOB:
            return StorageClass::Blob;
        default:
            return StorageClass::Null;
    }
}

}  // namespace

std::int64_t ArgView::integer() const {
    return sqlite3_value_int64(static_cast<sqlite3_value*>(value_));
}
double ArgView::number() const {
    return sqlite3_value_double(static_cast<sqlite3_value*>(value_));
}
std::string_view ArgView::text() const {
    auto* v = static_cast<sqlite3_value*>(value_);
    // The text has to be fetched before its byte count, because fetching may convert the value and
    // change its length. A NULL value yields a null pointer and so an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// SQLite calls this with the State it was registered with. The C frames of SQLite cannot
// pass an exception on, so it is kept and the statement fails.
struct VisitorCall {
    static void Call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        auto* state = static_cast<RowVisitor::State*>(sqlite3_user_data(ctx));
        // The function is registered for a fixed number of arguments, so argc matches the size of
        // args.
        for (int i = 0; i < argc; ++i) {
            state->args[i].value_ = argv[i];
            state->args[i].type_ = ClassOf(argv[i]);
        }
        try {
            if (!state->visit(std::span<const ArgView>(state->args.data(), static_cast<size_t>(argc)))) {
                // The error is the means of ending the statement early; this flag lets run()
                // report it as a stop.
                state->stopped = true;
                sqlite3_result_error(ctx, "stopped by the visitor", -1);
                return;
            }
        } catch (...) {
            state->failure = std::current_exception();
            sqlite3_result_error(ctx, "the visitor failed", -1);
            return;
        }
        sqlite3_result_int(ctx, 0);
    }
};

RowVisitor::RowVisitor(Database& db, std::string name, int argCount, ArgVisitor visit)
    : db_(db), state_(std::make_unique<State>()) {
    state_->name = std::move(name);
    state_->argCount = argCount;
    state_->visit = std::move(visit);
    state_->args.resize(static_cast<size_t>(argCount));
    // Not deterministic: SQLite must call it for every row, never once for the statement.
    const int rc = sqlite3_create_function(db_.db_, state_->name.c_str(), argCount, SQLITE_UTF8, state_.get(),
                                           &VisitorCall::Call, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DbError(SqliteErrorBase + rc, "Could not register " + state_->name);
}

// SQLite finds a function by name, argument count and encoding, so these repeat the registration;
// null callbacks then delete it while state_ still exists.
RowVisitor::~RowVisitor() {
    if (db_.db_)
        sqlite3_create_function(db_.db_, state_->name.c_str(), state_->argCount, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                nullptr);
}

bool RowVisitor::run(Statement& st) {
    state_->stopped = false;
    state_->failure = nullptr;
    try {
        // Rows that do come out are discarded; the visitor has done its work during the step.
        while (st.step()) {
        }
    } catch (...) {
        // The visitor's own exception replaces the general SQL error that carried it out, so the
        // caller catches the original type. With neither note set, the failure came from elsewhere
        // and passes on unchanged.
        if (state_->failure) std::rethrow_exception(state_->failure);
        if (state_->stopped) return false;
        throw;
    }
    return true;
}

}  // namespace korvalin::db
