// Warehouses and the stock per warehouse between the local file and the
// account's database. The warehouse push treats the built-in default
// warehouse apart, so the account ends with one default warehouse under one
// id everywhere: a remote built-in warehouse is adopted (the local one is
// re-keyed with its six child columns), else the local one is created
// remotely, else the oldest remote default is adopted. Deletions travel as
// `deleted_at`. Stock travels as moves: the server books documents into its
// rows, a pull takes its figure plus what moved here and is not booked yet,
// and counts go up as records so two devices' counts of one pair meet.
// Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_step.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace orvo {

class PostgresWarehouseStockSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit PostgresWarehouseStockSyncService(AppDatabase& db);
    ~PostgresWarehouseStockSyncService() override;

    // The server's figure of each pair plus what moved here and is not booked
    // there yet; the live local products are read once per pull.
    void pull() override;
    [[nodiscard]] QString getSelectColumns() const override;
    // None: stock goes up as the moves of its documents, never as a figure.
    [[nodiscard]] std::vector<SyncRow> getLocalRecordsToPush(const std::optional<QDateTime>& watermark) override;
    // The counts made here (`stock_counts`), each once; the server records a
    // conflict where one meets another device's count it had not seen.
    void push() override;
    // The pulled row names a local product. Throws the state error when the
    // product is not here yet (the row is retried).
    [[nodiscard]] std::optional<SyncRow> mapRemoteRow(const SyncRow& row);

private:
    struct PullCaches {
        QSet<QString> liveProducts;
        QHash<QString, qint64> unbooked;  // "warehouse|product" -> stock moved here, not booked there
    };
    std::optional<PullCaches> caches_;
};

class PostgresWarehouseSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit PostgresWarehouseSyncService(AppDatabase& db);
    ~PostgresWarehouseSyncService() override;

    // Alignment, pull, own push, then the stock (whose failure is logged only).
    void pullThenPush() override;
    void pullThenPush(const SyncProgressCallback& onProgress);
    void push() override;

    // `local` is the local warehouse row; `remote` an open connection with no transaction.
    void syncDefaultWarehouse(const SyncRow& local, pqxx::connection& remote);
    void resolveMultipleDefaultsConflict(const SyncRow& local, pqxx::connection& remote);
    // The live built-in warehouse of the account: "id", "name", "code", "is_default"; none on failure.
    [[nodiscard]] std::optional<QVariantMap> checkPostgresForDefaultWarehouse(pqxx::connection& remote);

    [[nodiscard]] std::vector<SyncRow> getLocalRecordsToPush(const std::optional<QDateTime>& watermark) override;
    [[nodiscard]] std::optional<QList<ChildKeyRef>> uuidSyncChildFkRefs() const override;

    [[nodiscard]] PostgresWarehouseStockSyncService& stock() const { return *stock_; }

    // "DEFAULT_WAREHOUSE", or the built-in code of one device ("DEFAULT_WAREHOUSE-<id>").
    [[nodiscard]] static bool isBuiltInCode(const QString& code);
    // Moves a local warehouse and the six child columns to `newId` (all or
    // nothing) and makes it the one live default, as the server has it.
    void rekeyWarehouse(const QString& oldId, const QString& newId);
    // Pulled: a live default clears every other local default before it is stored.
    [[nodiscard]] std::optional<SyncRow> mapRemoteRow(const SyncRow& row);

private:
    // Before a pull: a local built-in default the server does not know yet
    // takes the id of the server's built-in warehouse, so the pulled row
    // updates it instead of adding a second default.
    void adoptRemoteBuiltInBeforePull();
    void pushOne(pqxx::connection& remote, const SyncRow& row);
    void markDefault(const QString& id);

    std::unique_ptr<PostgresWarehouseStockSyncService> stock_;
};

}  // namespace orvo
