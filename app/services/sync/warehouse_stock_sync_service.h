// The stock per warehouse (`warehouse_stock`) through the engine's pull, and
// this device's counts (`stock_counts`) up to the server. Stock travels as
// moves: the server books documents into its rows, so a row never goes up as
// a figure; a pulled row shows the server's figure plus what moved here and
// is not booked there yet (`sync_unbooked_stock`), so a pull never overwrites
// a move not sent. Counts go up as records, each once, so two devices' counts
// of one pair meet on the server. Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <QHash>
#include <QSet>

namespace orvo {

class WarehouseStockSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit WarehouseStockSyncService(AppDatabase& db);
    ~WarehouseStockSyncService() override;

    // Counts up, then the stock down; a failure is logged only, so the
    // documents after it still go.
    void pullThenPush() override;
    // The server's figure of each pair plus what moved here and is not booked
    // there yet; the live local products are read once per pull.
    void pull() override;
    [[nodiscard]] QString getSelectColumns() const override;
    // None: stock goes up as the moves of its documents, never as a figure.
    [[nodiscard]] std::vector<SyncRow> getLocalRecordsToPush(const std::optional<QDateTime>& watermark) override;
    // The counts made here, each once, in one server transaction; the server
    // records a conflict where one meets another device's count it had not seen.
    void push() override;
    // The pulled row names a local product. Throws the state error when the
    // product is not here yet (the row is retried).
    [[nodiscard]] std::optional<SyncRow> mapRemoteRow(const SyncRow& row);

private:
    struct PullCaches {
        QSet<QString> liveProducts;
        QHash<QString, qint64> unbooked;  // "warehouse|product" -> stock moved here, not booked there
        qint64 unbookedVersion = 0;       // the file's data version `unbooked` was read at
    };
    // `unbooked` as it stands: read again when another connection (a sale on
    // the UI thread) committed since.
    [[nodiscard]] const QHash<QString, qint64>& currentUnbooked();
    std::optional<PullCaches> caches_;
};

}  // namespace orvo
