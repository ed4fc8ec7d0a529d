// What the search for a return's original document lists: the stored
// documents a return can be made against, newest first, with the return
// status of each from one grouped read of all returns (never queries per
// document). Deleted documents and stock adjustments (eligible, but with no
// kind of return) are left out. Stateless; runs on the thread of the
// database it is given, normally a worker.
#pragma once

#include "app/models/invoice.h"

#include <QHash>
#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;

struct ReturnCandidates {
    std::vector<Invoice> invoices;  // newest first
    QHash<qint64, InvoiceReturnStatus> statuses;
};

class ReturnSearchService {
public:
    // Throws when a read fails.
    [[nodiscard]] static ReturnCandidates loadCandidates(AppDatabase& db);
    // Kept when the id in decimal, the customer's name or the type label
    // contains `query` in any letter case; order kept; empty keeps all.
    // Pointers into `invoices`, which must outlive them; nothing is copied.
    [[nodiscard]] static std::vector<const Invoice*> filter(const std::vector<Invoice>& invoices, const QString& query);
};

}  // namespace orvo
