// A scoped transaction: rolls back unless commit() ran. Inside another
// transaction it becomes a savepoint, so services can nest their writes.
// The tables a transaction touched are announced once, after the outermost
// commit, and never for a rollback.
#pragma once

#include <QSet>
#include <QString>

#include <string>

namespace orvo::sql {

class Connection;

class Transaction {
public:
    enum class Mode { deferred, immediate, exclusive };

    // `immediate` takes the write lock at once, so two writers queue on the
    // busy time-out instead of failing when a read turns into a write.
    explicit Transaction(Connection& connection, Mode mode = Mode::immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    [[nodiscard]] bool isNested() const { return !savepoint_.empty(); }

private:
    Connection& connection_;
    std::string savepoint_;
    QSet<QString> pendingBefore_;
    bool done_ = false;
};

// A savepoint inside the current transaction: release() keeps its changes,
// leaving the scope without release() undoes them.
class Savepoint {
public:
    explicit Savepoint(Connection& connection);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();

private:
    Connection& connection_;
    std::string name_;
    QSet<QString> pendingBefore_;
    bool done_ = false;
};

}  // namespace orvo::sql
