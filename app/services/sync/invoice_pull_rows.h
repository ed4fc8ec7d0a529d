// How the invoice pull reads the server's rows and stores them here: the
// columns it asks for (those the account's tables have), where it finds each
// value, and a document's and a line's local statements and values. A pulled
// document row is id, customer_id, warehouse_id, original_invoice_id,
// updated_at, the shared columns, then the change mark,
// confirmed_sales_order_id, subscription_id, order_number, the record of
// its edits (sync_edits as text) and the period a renewal bills; a line is id,
// product_id, warehouse_id, updated_at, the probed columns, invoice_id.
// Plain; made once a pull for the columns the server has.
#pragma once

#include "app/services/sync/child_tables.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "base/sqlite/sql_value.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include <pqxx/result>

namespace orvo {

class InvoicePullRows {
public:
    // `have`: the server's columns ("invoice_lines.cost"), as invoice_columns::probe finds them.
    InvoicePullRows(const child_tables::ChildTable& lines, QSet<QString> have);

    [[nodiscard]] QString documentColumns() const;
    [[nodiscard]] QString lineSelect() const;  // the lines of the documents of $1 (an id array)
    [[nodiscard]] int markColumn() const;
    [[nodiscard]] int width() const { return markColumn() + 6; }
    [[nodiscard]] int lineDocumentColumn() const;
    static constexpr int kOriginal = 3;
    static constexpr int kUpdated = 4;
    [[nodiscard]] int confirmedColumn() const { return markColumn() + 1; }
    [[nodiscard]] int subscriptionColumn() const { return markColumn() + 2; }
    [[nodiscard]] int editsColumn() const { return markColumn() + 4; }
    [[nodiscard]] int renewalColumn() const { return markColumn() + 5; }

    // The local columns of a document (in the order of its values) and its insert.
    [[nodiscard]] const QStringList& documentNames() const { return names_; }
    [[nodiscard]] const std::string& insertDocument() const { return insert_; }
    [[nodiscard]] const child_tables::PullStatements& lineStatements() const { return lines_; }
    // The document's local values; its references already local.
    [[nodiscard]] sql::Args documentValues(const pqxx::row& r, const QString& customer, const std::optional<QString>& warehouse,
                                           const sql::SqlValue& original, const sql::SqlValue& confirmed,
                                           const sql::SqlValue& subscription, const std::optional<QDateTime>& updated) const;
    // What a stored document keeps of its own: a server without the column cannot say the link is gone.
    [[nodiscard]] QSet<QString> keptHere() const;
    // A line's local values; `received` (what this device received, unsent) in place of the server's.
    [[nodiscard]] child_tables::PulledChild line(const pqxx::row& l, const std::optional<QString>& product,
                                                 const std::optional<QString>& warehouse, std::optional<qint64> received) const;
    [[nodiscard]] bool hasReceived() const { return receivedAt_ >= 0; }

private:
    QSet<QString> have_;
    std::vector<invoice_columns::Column> lineColumns_;
    QStringList names_;
    std::string insert_;
    child_tables::PullStatements lines_;
    int receivedAt_ = -1;  // among the line's probed columns
};

}  // namespace orvo
