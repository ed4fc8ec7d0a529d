// Test fixture: a group's key epochs and wraps as the server holds them, read
// with the service key.
#pragma once

#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace orvo::test {

struct GroupEpochRows {
    StandinProcess& server;

    [[nodiscard]] QJsonArray get(const QString& path) const
    {
        return server.send("GET", QStringLiteral("/rest/v1/") + path, {}, server.serviceKey()).json().array();
    }
    [[nodiscard]] int latestEpoch(const QString& conversation) const
    {
        const QJsonArray rows = get(
            QStringLiteral("group_encryption_epochs?select=epoch&conversation_id=eq.%1&order=epoch.desc&limit=1").arg(conversation));
        return rows.isEmpty() ? 0 : rows.first().toObject().value(QStringLiteral("epoch")).toInt();
    }
    // The members an epoch's key is wrapped for, sorted.
    [[nodiscard]] QStringList wrapTargets(const QString& conversation, int epoch) const
    {
        QStringList ids;
        for (const QJsonValue& row : get(QStringLiteral("group_key_wraps?select=target_user_id&conversation_id=eq.%1&epoch=eq.%2")
                                             .arg(conversation)
                                             .arg(epoch)))
            ids << row.toObject().value(QStringLiteral("target_user_id")).toString();
        ids.sort();
        return ids;
    }
};

}  // namespace orvo::test
