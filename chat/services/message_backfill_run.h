// The parts of MessageBackfill its two source files share: a run's state
// and the small readers of rows and preferences. Internal to the backfill.
#pragma once

#include "chat/database/tables/messages_tables.h"
#include "chat/services/backfill_cursor.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/message_sequence.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPromise>
#include <QSettings>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace orvo::chat {

namespace backfill_detail {


inline QString backfillText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

inline QString preference(const QString& key)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    return QSettings().value(key).toString();
}

inline void setPreference(const QString& key, const QVariant& value)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    QSettings().setValue(key, value);
}

inline QJsonObject jsonPreference(const QString& key)
{
    return QJsonDocument::fromJson(preference(key).toUtf8()).object();
}

inline void setJsonPreference(const QString& key, const QJsonObject& value)
{
    setPreference(key, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

inline std::shared_ptr<QPromise<void>> backfillPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

inline QDateTime backfillTime(const QString& text)
{
    // The server's own form without the date-time parser: each row of a page has one.
    if (const std::optional<qint64> ms = IncomingMessageRow::zonedIsoMs(text)) return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

// One run of the backfill, from its first page to its end.
struct Run {
    std::shared_ptr<QPromise<bool>> promise = std::make_shared<QPromise<bool>>();
    BackfillCursor cursor;
    std::optional<BackfillCursor> moved;
    QJsonArray page;
    int next = 0;
    qint64 startedMs = 0;
    int fresh = 0;
    int skipped = 0;
    int statuses = 0;
    bool finished = false;
    bool batched = false;  // the receive path holds this page's new rows for one store
    bool unacknowledged = false;  // new rows stored, their acknowledgements not answered yet
    bool fromUnacknowledged = false;  // started where such a run began
    QSet<QString> stored;  // rows stored here when the page was read
    // Where the cursor stood before the first row kept back for that store.
    std::optional<std::optional<BackfillCursor>> beforeBatch;
    // A row the live path was handling was passed: the cursor stays before it,
    // so that a failure there reads it again in the next run.
    bool heldBack = false;
    int tails = 0;  // the catch-ups after the page still running
    bool pumping = false;  // nextRow's loop is running
    bool again = false;    // a row asked for the next one from inside it
    QFuture<void> membership;  // the chats from membership, started with the run
    // The catch-ups' local reads, asked as the run starts and done while the page
    // is read: own rows are never in a page, and the edit catch-up passes the page's rows.
    QFuture<QStringList> recentTexts;
    QFuture<std::vector<Message>> ownSent;
    QHash<QString, QString> locked;  // received texts locked here, with the ciphertext they hold
};

}  // namespace backfill_detail

}  // namespace orvo::chat
