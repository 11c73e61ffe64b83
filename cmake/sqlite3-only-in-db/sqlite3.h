// Found before the real sqlite3.h by every target above the database layer.
#error "Only src/db includes sqlite3.h; use the interface of db/Database.h, db/RowSource.h and db/Error.h."
