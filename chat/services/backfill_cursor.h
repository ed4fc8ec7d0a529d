// Where the message backfill resumes: the server's "created_at" text of the
// last handled row and that row's id, stored as "<time>|<id>". Older
// installations stored a bare time; such a cursor starts 5 s earlier and is
// stored in the compound form once it moves. Pure.
#pragma once

#include "backend/client/rest_filter.h"

#include <QString>

#include <optional>

namespace orvo::chat {

struct BackfillCursor {
    QString time;
    std::optional<QString> id;
    bool legacy = false;  // read from a bare time text; upgraded when it moves

    // A compound cursor when its first "|" has text on both sides; otherwise legacy.
    // A compound text whose id is no UUID keeps its time, from where the next
    // run reads again (rows already stored are merged, not stored twice).
    [[nodiscard]] static BackfillCursor parse(const QString& stored);
    [[nodiscard]] QString stored() const { return time + QLatin1Char('|') + id.value_or(QString()); }
    // The rows after it: created later, or at its time with a greater id.
    [[nodiscard]] backend::RestFilter rowsAfter() const;

    static QString preferenceKey(const QString& userId) { return QStringLiteral("last_synced_cursor_") + userId; }
    static QString firstLoginKey(const QString& userId) { return QStringLiteral("first_login_time_") + userId; }
};

}  // namespace orvo::chat
