/*
 * Formats a report as plain text, purely from its arguments, and separately asks the backend for
 * the id of the account it goes to, answering through a callback.
 */
#include "chat/services/report_service.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "chat/utils/logger.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace orvo::chat {

namespace {

// A run of breaks collapses into one space, so "Ann\r\n\r\nReason: x" becomes "Ann Reason: x".
// U+2028 and U+2029 are included because they too can be shown as line breaks. Works on a copy,
// since replace() edits in place.
QString oneLine(const QString& text)
{
    static const QRegularExpression kBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    return QString(text).replace(kBreaks, QStringLiteral(" "));
}

}  // namespace

QString ReportService::formatReportMessage(const std::optional<QString>& details, const QString& reason,
                                           const QString& reportedUserId, const QString& reportedUserName,
                                           const QString& reporterDisplayName, const QString& reporterUsername,
                                           const QDateTime& now)
{
    // An empty display name falls back to the username: for "ann" the line reads "Reporter: ann
    // (@ann)".
    const QString displayName = reporterDisplayName.isEmpty() ? reporterUsername : reporterDisplayName;
    QString text = QStringLiteral("\U0001F4E2 USER REPORT\n\n");
    text += QStringLiteral("Reporter: ") + oneLine(displayName) + QStringLiteral(" (@") + oneLine(reporterUsername) +
            QStringLiteral(")\n");
    text += QStringLiteral("Reported User: ") + oneLine(reportedUserName) + QStringLiteral(" (ID: ") +
            oneLine(reportedUserId) + QStringLiteral(")\n");
    text += QStringLiteral("Reason: ") + oneLine(reason) + QLatin1Char('\n');
    if (details && !details->isEmpty()) text += QStringLiteral("Details: ") + *details + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QStringLiteral("Reported at: ") + now.toString(Qt::ISODateWithMs) + QLatin1Char('\n');
    return text;
}

// A failed request and a missing account both answer none; they differ only in what is logged.
void ReportService::getSupportUserId(QObject* context, std::function<void(std::optional<QString>)> done)
{
    rest_.send(backend::RestQuery::from(QStringLiteral("profiles"))
                   .select(QStringLiteral("id"))
                   .eq(QStringLiteral("username"), QStringLiteral("support"))
                   .limit(1)
                   .maybeSingle(),
               context, [done](const backend::RestResponse& response) {
                   if (!response.ok()) {
                       Logger::error(QStringLiteral("REPORT: Error finding support user: ") + response.error->message);
                       return done(std::nullopt);
                   }
                   // If the data holds no object with an id, toObject() and toString() yield an
                   // empty string instead of failing, so the check below covers a missing row.
                   const QString id = response.data.toObject().value(QStringLiteral("id")).toString();
                   if (id.isEmpty()) {
                       Logger::error(QStringLiteral("REPORT: Support user with username \"support\" not found"));
                       return done(std::nullopt);
                   }
                   done(id);
               });
}

}  // namespace orvo::chat
