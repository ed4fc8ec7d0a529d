#include "app/services/remote/connection_limit.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvo {

std::optional<int> ConnectionLimit::reached(const QString& error, int fallback)
{
    // PostgreSQL's texts for a refused session (SQLSTATE 53300 at connect).
    static const QStringList kServerTexts = {QStringLiteral("too many connections for role"),
                                             QStringLiteral("too many connections for database")};
    static const QRegularExpression kOwn(QStringLiteral("Too many devices are signed in .*\\(limit (\\d+)\\)"));
    if (const auto own = kOwn.match(error); own.hasMatch()) return own.captured(1).toInt();
    for (const QString& text : kServerTexts)
        if (error.contains(text, Qt::CaseInsensitive)) return fallback;
    return std::nullopt;
}

QString ConnectionLimit::englishMessage(int limit)
{
    return QStringLiteral("Too many devices are signed in for this business right now (limit %1); try again in a minute")
        .arg(limit);
}

}  // namespace orvo
