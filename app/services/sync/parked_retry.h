// Parked pulled rows whose retry is due, read again from the server by id
// and applied, or released when the server no longer has them. Sync thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <pqxx/connection>
#include <pqxx/row>

namespace orvo {

class ParkedRows;

// `select` reads one row and ends in "WHERE id = $1::bigint"; `apply` stores
// or parks it again. A row that fails is logged under `failure` and stays parked.
void retryParkedRows(pqxx::connection& remote, sql::Connection& local, ParkedRows& parked, const QString& entity,
                     const QStringList& due, const QString& select, const std::function<void(const pqxx::row&)>& apply,
                     const QString& failure);

}  // namespace orvo
