// A commit touching a table, as any writer's would announce it.
#pragma once

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QString>

namespace orvo::test {

inline void commitTouching(sql::Connection& connection, const QString& table)
{
    sql::Transaction tx(connection, sql::Transaction::Mode::immediate);
    connection.markChanged(table);
    tx.commit();
}

}  // namespace orvo::test
