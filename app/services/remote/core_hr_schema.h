// The people-management schema `hr` of an account database: 37 tables keyed
// by UUID with their indexes, named foreign keys, update triggers and
// admit-all policies. Built or completed in one transaction, so a failed
// run leaves the schema as it was; an index, trigger or policy that existing
// rows or objects prevent costs only itself (a savepoint each). Blocking;
// call off the UI thread. Stateless.
#pragma once

#include <QString>
#include <QStringList>

#include <pqxx/connection>

namespace orvo {

class CoreHrSchema {
public:
    // Makes what is missing of the schema on an account database that has
    // the public schema. Throws (after logging) when a table or a named
    // foreign key cannot be made; returns false when an index, trigger or
    // policy was left out (each logged as a warning).
    [[nodiscard]] static bool applyPostgres(pqxx::connection& connection);

    // The 37 tables in creation order.
    [[nodiscard]] static const QStringList& tables();

    // Every text the schema runs, so a change of it is seen by the creation's checksum.
    [[nodiscard]] static QString fingerprint();
};

}  // namespace orvo
