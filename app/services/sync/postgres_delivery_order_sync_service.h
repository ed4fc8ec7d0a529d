// Delivery orders (one per invoice) between the local file and the account's
// database. Rows meet by invoice: the local invoice id is translated to the
// invoice's server id and back; an invoice the other side lacks is pushed or
// pulled first. Deletions travel both ways; a status this program does not
// know is stored as "new". Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/row>

#include <memory>

namespace orvo {

class PostgresInvoiceSyncService;

class PostgresDeliveryOrderSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresDeliveryOrderSyncService(AppDatabase& db);
    ~PostgresDeliveryOrderSyncService() override;

    [[nodiscard]] std::optional<qint64> _getInvoiceRemoteId(qint64 localInvoiceId);
    [[nodiscard]] std::optional<qint64> _getInvoiceLocalId(qint64 remoteInvoiceId);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    void applyPulled(const pqxx::row& row);
    [[nodiscard]] PostgresInvoiceSyncService& invoices();

    std::unique_ptr<PostgresInvoiceSyncService> invoices_;
};

}  // namespace orvo
