/*
 * Keeps a small map from notification id to message id as one JSON object in QSettings. Writing
 * adds an entry stamped with the current time and trims the map to its limit; consuming takes an
 * entry out and then decides by its age whether it still counts. Both hold the same mutex from the
 * read to the write, and both read the time through a replaceable clock.
 */
#include "chat/services/reaction_scroll_target.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSettings>

#include <algorithm>
#include <vector>

namespace orvo::chat {

namespace {

std::function<qint64()>& clock()
{
    static std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return now;
}

// None when the entry is there but not an object.
std::optional<QJsonObject> readEntry(QSettings& settings)
{
    const QString text = settings.value(QLatin1String(ReactionScrollTarget::kKey)).toString();
    if (text.isEmpty()) return QJsonObject{};
    const QJsonDocument decoded = QJsonDocument::fromJson(text.toUtf8());
    // Kept apart from the empty object: on none, both callers return without writing, so the text
    // they could not read is not overwritten.
    if (!decoded.isObject()) return std::nullopt;
    return decoded.object();
}

void writeEntry(QSettings& settings, const QJsonObject& targets)
{
    settings.setValue(QLatin1String(ReactionScrollTarget::kKey),
                      QString::fromUtf8(QJsonDocument(targets).toJson(QJsonDocument::Compact)));
}

// Each call reads, changes and writes the whole entry; one at a time, so none is lost.
QMutex& entryLock()
{
    static QMutex lock;
    return lock;
}

qint64 storedAt(const QJsonValue& value)
{
    const QJsonValue ts = value.toObject().value(QStringLiteral("ts"));
    // An entry without a numeric time counts as 0, the oldest there is, so it is among the first
    // to go when the map is trimmed.
    return ts.isDouble() ? qint64(ts.toDouble()) : 0;
}

}  // namespace

void ReactionScrollTarget::setClockForTests(std::function<qint64()> now)
{
    // An empty function brings the system clock back.
    clock() = now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void ReactionScrollTarget::set(qint64 notificationId, const QString& messageId)
{
    if (messageId.isEmpty()) return;
    QMutexLocker lock(&entryLock());
    QSettings settings;
    std::optional<QJsonObject> targets = readEntry(settings);
    if (!targets) return;
    // A second call for the same notification replaces its message and its time.
    targets->insert(QString::number(notificationId),
                    QJsonObject{{QStringLiteral("mid"), messageId}, {QStringLiteral("ts"), double(clock()())}});
    if (targets->size() > kMaxTargets) {
        std::vector<std::pair<qint64, QString>> byAge;
        for (auto it = targets->begin(); it != targets->end(); ++it) byAge.emplace_back(storedAt(it.value()), it.key());
        std::sort(byAge.begin(), byAge.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        // Sorted newest first, so what lies past the limit is oldest: with 51 entries only index
        // 50 is removed.
        for (std::size_t i = kMaxTargets; i < byAge.size(); ++i) targets->remove(byAge[i].second);
    }
    writeEntry(settings, *targets);
}

std::optional<QString> ReactionScrollTarget::consume(const std::optional<qint64>& notificationId)
{
    if (!notificationId) return std::nullopt;
    QMutexLocker lock(&entryLock());
    QSettings settings;
    std::optional<QJsonObject> targets = readEntry(settings);
    if (!targets || targets->isEmpty()) return std::nullopt;
    const QString key = QString::number(*notificationId);
    const QJsonObject value = targets->value(key).toObject();
    const QJsonValue mid = value.value(QStringLiteral("mid"));
    const QJsonValue ts = value.value(QStringLiteral("ts"));
    // The time must be a whole number. An entry of the wrong shape, or none under this key, ends
    // the call before anything is written.
    if (!mid.isString() || mid.toString().isEmpty() || !ts.isDouble() || ts.toDouble() != double(qint64(ts.toDouble())))
        return std::nullopt;
    // Removed before the age is checked, so an expired entry is cleared as well. An age of exactly
    // 1800000 ms still answers; 1800001 ms does not.
    targets->remove(key);
    writeEntry(settings, *targets);
    if (clock()() - qint64(ts.toDouble()) > kLifetimeMs) return std::nullopt;
    return mid.toString();
}

}  // namespace orvo::chat
