/*
 * Holds questions and answers between the sync worker and the UI in two containers under one
 * mutex. A clash moves from unknown to asking on its first ask, from asking to answered when the
 * user chooses, and back to unknown once a later ask takes the answer. Both sides name a clash by
 * the same key, so the key must come out equal from one run to the next.
 */
#include "app/services/sync/sync_clash_desk.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/services/sync/sync_conflict_records.h"
#include "app/services/sync/sync_refusals.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

namespace orvo {

namespace {

// Guards both containers below; every read or write of them takes it.
QMutex deskMutex;
QSet<QString> deskAsking;
QHash<QString, QVariantMap> deskChoices;

QVariantMap localRow(const QString& kind, const QVariantMap& info)
{
    return info.value(kind == QLatin1String(kContactClashKind) ? QStringLiteral("localContact")
                                                                 : QStringLiteral("localProduct"))
        .toMap();
}

}  // namespace

SyncClashDesk& SyncClashDesk::instance()
{
    static SyncClashDesk desk;
    return desk;
}

SyncClashDesk::SyncClashDesk()
{
    // The capture of this stays valid because the one desk is a static object.
    UserSession::addBeginListener([this] { clear(); });
}

QString SyncClashDesk::keyOf(const QString& kind, const QVariantMap& info)
{
    const QVariantMap local = localRow(kind, info);
    // A local row without an id is identified by its name instead.
    const QString localKey = local.value(QStringLiteral("id")).toString().isEmpty()
                                 ? local.value(QStringLiteral("name")).toString()
                                 : local.value(QStringLiteral("id")).toString();
    // The separator keeps neighbouring parts from running together. Row 42 clashing on a barcode
    // with "Milk" and later with "Bread" gives two keys, hence two questions.
    return QStringList{kind, localKey, info.value(QStringLiteral("conflictType")).toString(),
                       info.value(QStringLiteral("remoteName")).toString()}
        .join(QLatin1Char('\x1f'));
}

SyncClashDesk::Asked SyncClashDesk::ask(const QString& kind, const QVariantMap& info)
{
    Asked out;
    out.key = keyOf(kind, info);
    {
        QMutexLocker lock(&deskMutex);
        const auto found = deskChoices.constFind(out.key);
        if (found != deskChoices.constEnd()) {
            out.choice = *found;
            // The choice is copied out first, since erasing invalidates the iterator; a second ask
            // then finds no answer and asks anew.
            deskChoices.erase(found);
            return out;
        }
        // A question already open is not shown twice, yet the row is still recorded as refused
        // below.
        if (!deskAsking.contains(out.key)) {
            deskAsking.insert(out.key);
            out.showQuestion = true;
        }
    }
    const bool contact = kind == QLatin1String(kContactClashKind);
    const QVariantMap local = localRow(kind, info);
    const QString id = local.value(QStringLiteral("id")).toString();
    const QString reason = QStringLiteral("waits for your choice on a clash with \"%1\": %2")
                               .arg(info.value(QStringLiteral("remoteName")).toString(),
                                    info.value(QStringLiteral("message")).toString());
    AppLogger::w(QStringLiteral("%1 \"%2\" set aside: %3")
                     .arg(contact ? QStringLiteral("Contact") : QStringLiteral("Product"),
                          local.value(QStringLiteral("name")).toString(), reason));
    SyncRefusals::record(contact ? QStringLiteral("contacts") : QStringLiteral("products"),
                         id.isEmpty() ? local.value(QStringLiteral("name")).toString() : id, reason);
    return out;
}

void SyncClashDesk::choose(const QString& key, std::optional<QVariantMap> choice)
{
    QMutexLocker lock(&deskMutex);
    // Removed even without a choice, which lets the next ask show the question again.
    deskAsking.remove(key);
    if (choice) deskChoices.insert(key, *choice);
}

bool SyncClashDesk::isAsking(const QString& key) const
{
    QMutexLocker lock(&deskMutex);
    return deskAsking.contains(key);
}

void SyncClashDesk::clear()
{
    QMutexLocker lock(&deskMutex);
    deskAsking.clear();
    deskChoices.clear();
}

}  // namespace orvo
