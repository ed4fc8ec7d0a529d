/*
 * Walks the per-user database files of a folder, counts the unsent rows in each and words the
 * result as a notice. Each file is opened and judged on its own, so one that fails does not end
 * the search.
 */
#include "app/services/sync/rows_waiting_on_device.h"

#include "app/services/sync/sync_backlog.h"
#include "base/sqlite/connection.h"

#include <QDir>
#include <QRegularExpression>

namespace orvo {

std::vector<UserRowsWaiting> RowsWaitingOnDevice::find(const QString& folder, const QString& signedInUser)
{
    // The file filter below also lets "app_.db" through; this pattern asks for at least one
    // character and captures it as the user: "app_maya.db" gives "maya".
    static const QRegularExpression kUserFile(QStringLiteral("^app_(.+)\\.db$"));
    QStringList tables;
    for (const auto& synced : SyncBacklog::syncedTables()) tables << QString::fromLatin1(synced.table);
    std::vector<UserRowsWaiting> waiting;
    const QStringList files = QDir(folder).entryList({QStringLiteral("app_*.db")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const auto match = kUserFile.match(file);
        if (!match.hasMatch() || match.captured(1) == signedInUser) continue;
        try {
            sql::ConnectionOptions options;
            // A file locked by another connection is waited for about a second, then passed over
            // through the catch below.
            options.busyTimeoutMs = 1000;
            // Only read: the file's own setup (its upgrade) is its user's sign-in to run.
            options.foreignKeys = false;
            sql::Connection connection(QDir(folder).filePath(file), options);
            const int unsent = SyncBacklog::total(SyncBacklog(connection).count(tables));
            if (unsent > 0) waiting.push_back({match.captured(1), unsent});
        } catch (const std::exception&) {
            // Not a business file, or one this program cannot read: nothing to tell of it.
        }
    }
    return waiting;
}

// The two marks around the count isolate it as left-to-right text, so number and brackets keep
// their order inside the Arabic sentence. An empty list still gives the sentence, with no names in
// it.
QString RowsWaitingOnDevice::noticeText(const std::vector<UserRowsWaiting>& waiting, bool arabic)
{
    QStringList names;
    for (const auto& user : waiting)
        names << QStringLiteral("%1 (\u2066%2\u2069)").arg(user.username).arg(user.unsent);
    const QString list = names.join(arabic ? QStringLiteral("، ") : QStringLiteral(", "));
    return arabic ? QString::fromUtf8("بيانات لم تُرسل بعد إلى الخادم تنتظر على هذا الجهاز لـ: %1. تُرسل مع المزامنة التالية هنا.").arg(list)
                  : QStringLiteral("Rows not yet on the server wait on this computer for: %1. They go up with the next "
                                   "sync here.")
                        .arg(list);
}

}  // namespace orvo
