// The one order the synced tables run in: the order they were declared in,
// except that a table's references are moved just before it, so a row never
// goes up before the rows it names. Made once by the composition from every
// module's declarations; read by the sync worker. Immutable once made.
#pragma once

#include "app/services/sync/synced_table.h"

#include <stdexcept>
#include <vector>

namespace orvo {

// Declarations no order can serve, naming the tables: a cycle, a reference
// to an undeclared table, a table declared twice.
class SyncOrderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SyncOrder {
public:
    // No tables: a run over it syncs nothing.
    SyncOrder() = default;
    // Throws SyncOrderError.
    [[nodiscard]] static SyncOrder of(const std::vector<SyncedTable>& declared);

    [[nodiscard]] const std::vector<SyncedTable>& tables() const { return tables_; }
    [[nodiscard]] QStringList keys() const;
    // The declaration of `key`, or null.
    [[nodiscard]] const SyncedTable* find(const QString& key) const;
    // `keys` and every declared table they reference, directly or through
    // others, in the order; keys nobody declared are left out.
    [[nodiscard]] std::vector<const SyncedTable*> chainFor(const QStringList& keys) const;
    // The tables that run under `feature`, in the order.
    [[nodiscard]] std::vector<const SyncedTable*> tablesOf(const QString& feature) const;

private:
    std::vector<SyncedTable> tables_;
};

}  // namespace orvo
