// The SQLite C API called directly, for benchmarks that compare our layer
// against the bare transaction of the same rows.
#pragma once

#include <sqlite3.h>

#include <stdexcept>

namespace orvo::bench {

inline void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    return st;
}

inline void step(sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error("step failed");
    sqlite3_reset(st);
}

}  // namespace orvo::bench
