// How the invoice push writes a document's own row and names its lines'
// values: the document upserted over the server's with only the fields its
// FieldGuard plan lets go (the server ids of what it names given), the guard
// of those fields, and a line's columns after its id and document. Plain; on
// the sync worker, in the document's remote transaction.
#pragma once

#include "app/services/sync/child_tables.h"
#include "app/services/sync/field_guard.h"
#include "app/services/sync/sync_records.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <pqxx/transaction>

namespace orvo {

namespace sql {
class Connection;
}

namespace invoice_push {

// What a document names, as the server's ids.
struct ServerNames {
    QVariant id, original, confirmed, subscription;
};

// The fields of a document a push may overwrite, and how each goes up.
[[nodiscard]] FieldGuard guard(sql::Connection& local);
// The document's row in `tx`: inserted when the server lacks it, else the fields `plan` lets go.
// `have`: the server's columns (invoice_columns::probe).
void upsertDocument(pqxx::work& tx, const SyncRow& invoice, const ServerNames& names, const FieldGuard::Plan& plan,
                    const QSet<QString>& have);
// A line's columns after its id and document, and their values (a line without its own warehouse books from the document's).
[[nodiscard]] child_tables::ChildColumns lineColumns(const SyncRow& invoice, const QSet<QString>& have);

}  // namespace invoice_push
}  // namespace orvo
