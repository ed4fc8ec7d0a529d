// A sync run's result and the unsent rows in the words of the active
// language: the headline the sync button and the sync page show, one line a
// table, and the time of a run. Stateless.
#pragma once

#include "app/services/sync/sync_run_result.h"

#include <QDateTime>
#include <QString>

namespace orvo {

class SyncTexts;

class SyncResultText {
public:
    // "Sync completed: everything was sent", "3 rows not sent", "Sync failed: …".
    [[nodiscard]] static QString headline(const SyncRunResult& result, const SyncTexts& texts);
    // "products: 3 rows — refused by the server: …".
    [[nodiscard]] static QString tableLine(const SyncTableShortfall& table, const SyncTexts& texts);
    // "products: 3 rows".
    [[nodiscard]] static QString countLine(const QString& table, int unsent, const SyncTexts& texts);
    // Local time, "5/3/2024 10:04"; the unknown text for an invalid time.
    [[nodiscard]] static QString when(const QDateTime& at, const SyncTexts& texts);
};

}  // namespace orvo
