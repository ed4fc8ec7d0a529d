// Keeps the business settings row (local row 1 of `settings`) equal to the
// account's remote `settings` row. Pull: remote rows changed since the pull
// watermark (at most 100, oldest first) written onto row 1; a local edit not
// yet pushed and newer than the remote row stays (and goes up next), unless
// this device never synced its settings, which adopts the business's row.
// Push: an unpushed row 1, sent whole under id 1, marked pushed only if not
// edited meanwhile. Each watermark write keeps the other watermark.
// Blocking; runs on the sync worker with the run's database object.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <QDateTime>
#include <QJsonArray>

namespace pqxx {
class row;
}

namespace orvo {

class PostgresSettingsSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    static constexpr int kPullLimit = 100;

    explicit PostgresSettingsSyncService(AppDatabase& db);

    // The remote payment methods as JSON text: none "[]", a text itself, a list its encoding.
    [[nodiscard]] static QString _parsePaymentMethods(const QVariant& remote);
    // The stored list: every element's text; empty or unreadable gives ["Cash"].
    [[nodiscard]] static QJsonArray paymentMethodsList(const QString& json);

    [[nodiscard]] std::optional<QDateTime> _getLastPullWatermark() const;
    [[nodiscard]] std::optional<QDateTime> _getLastPushWatermark() const;
    void _setLastPullWatermark(const QDateTime& value);
    void _setLastPushWatermark(const QDateTime& value);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // Writes one remote row onto row 1; false when a newer local edit was kept.
    bool applyRow(const pqxx::row& row, bool adoptRemote);
    void setWatermark(bool pull, const QDateTime& value);
};

}  // namespace orvo
