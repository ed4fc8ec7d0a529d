/*
 * Maps C++ scopes onto BEGIN/COMMIT and SAVEPOINT/RELEASE pairs of one Connection. Transaction
 * chooses its form in the constructor, and a non-empty savepoint_ steers commit() and rollback()
 * from then on. Both classes take names from the connection's one counter and put back its
 * pending_ set when undone. Scopes must end in reverse order of opening, as releasing an outer
 * savepoint also ends the inner ones.
 */
#include "base/sqlite/transaction.h"

#include "base/sqlite/connection.h"

#include <sqlite3.h>

namespace orvo::sql {

namespace {

std::string nextSavepointName(int& counter)
{
    return "orvo_sp_" + std::to_string(++counter);
}

}  // namespace

Transaction::Transaction(Connection& connection, Mode mode) : connection_(connection)
{
    if (connection_.inTransaction()) {
        savepoint_ = nextSavepointName(connection_.savepointCounter_);
        pendingBefore_ = connection_.pending_;
        connection_.exec("SAVEPOINT " + savepoint_);
        return;
    }
    connection_.letWaitingWritersIn();
    static const char* const begin[] = {"BEGIN DEFERRED", "BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"};
    // Mode's declaration order is the index: immediate is 1, so BEGIN IMMEDIATE. A nested
    // transaction never gets here and ignores its mode.
    connection_.exec(begin[int(mode)]);
}

Transaction::~Transaction()
{
    if (done_) return;
    try {
        rollback();
    } catch (const std::exception& error) {
        qWarning("Transaction rollback failed: %s", error.what());
    }
}

void Transaction::commit()
{
    if (done_) return;
    if (isNested()) {
        connection_.exec("RELEASE " + savepoint_);
    } else {
        connection_.exec("COMMIT");  // publishes the touched tables once committed
    }
    // Set only after the statement succeeded: if COMMIT throws, the destructor still rolls back.
    done_ = true;
}

void Transaction::rollback()
{
    if (done_) return;
    // Set first, so a rollback that throws is not run again by the destructor.
    done_ = true;
    if (isNested()) {
        connection_.exec("ROLLBACK TO " + savepoint_);
        connection_.pending_ = pendingBefore_;
        connection_.lastChanged_.clear();
        connection_.exec("RELEASE " + savepoint_);
        return;
    }
    // SQLite may already have rolled back on its own (e.g. after SQLITE_FULL).
    if (sqlite3_get_autocommit(connection_.handle())) {
        connection_.discardChanges();
        return;
    }
    connection_.exec("ROLLBACK");
}

Savepoint::Savepoint(Connection& connection)
    : connection_(connection), name_(nextSavepointName(connection.savepointCounter_)),
      pendingBefore_(connection.pending_)
{
    connection_.exec("SAVEPOINT " + name_);
}

Savepoint::~Savepoint()
{
    if (done_) return;
    try {
        rollback();
    } catch (const std::exception& error) {
        qWarning("Savepoint rollback failed: %s", error.what());
    }
}

void Savepoint::release()
{
    if (done_) return;
    connection_.exec("RELEASE " + name_);
    done_ = true;
}

void Savepoint::rollback()
{
    if (done_) return;
    done_ = true;
    connection_.exec("ROLLBACK TO " + name_);
    connection_.pending_ = pendingBefore_;
    connection_.lastChanged_.clear();
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE takes it off the
    // stack.
    connection_.exec("RELEASE " + name_);
}

}  // namespace orvo::sql
