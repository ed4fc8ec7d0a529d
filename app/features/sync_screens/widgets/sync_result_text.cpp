/*
 * Turns run results, unsent-row counts and run times into display text, with the words taken from
 * the SyncTexts handed in. headline() picks an opening phrase by outcome and adds the counts that
 * are above zero. tableLine() builds on countLine() and appends the reason, so a table's count
 * reads the same with or without one.
 */
#include "app/features/sync_screens/widgets/sync_result_text.h"

#include "app/l10n/sync_texts.h"
#include "app/services/remote/connection_limit.h"

namespace orvo {

namespace {

// Cuts an error to its first line so that it fits a headline: a text of two lines, "disk full" and
// "retry later", gives "disk full".
QString firstLine(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

}  // namespace

QString SyncResultText::headline(const SyncRunResult& result, const SyncTexts& texts)
{
    using Outcome = SyncRunResult::Outcome;
    QString head;
    switch (result.outcome) {
    // A completed run returns here, so the counts below are not added to its text.
    case Outcome::completed: return texts.completed();
    case Outcome::failed: head = texts.failed(firstLine(result.error)); break;
    case Outcome::offline:
        // A session limit reached is told as such: the server answered, and the next run retries.
        if (const auto limit = ConnectionLimit::reached(result.error, ConnectionLimit::kUserSessions))
            head = texts.tooManyDevices(*limit);
        else
            head = texts.unreachable();
        break;
    case Outcome::stopped: head = texts.stopped(); break;
    // This outcome has no phrase of its own: 3 unsent and 1 parked give just those two parts
    // joined by the dot, and with both at 0 the text is empty.
    case Outcome::incomplete: break;
    }
    QStringList parts;
    if (!head.isEmpty()) parts << head;
    if (result.unsent > 0) parts << texts.notSent(result.unsent);
    if (result.parked > 0) parts << texts.parked(result.parked);
    return parts.join(QStringLiteral(" · "));
}

QString SyncResultText::countLine(const QString& table, int unsent, const SyncTexts& texts)
{
    return texts.paragraph(texts.tableName(table) + QStringLiteral(": ") + texts.rows(unsent));
}

QString SyncResultText::tableLine(const SyncTableShortfall& table, const SyncTexts& texts)
{
    QString why;
    switch (table.reason) {
    case SyncShortfallReason::refused: why = texts.reasonRefused(table.detail); break;
    case SyncShortfallReason::failed: why = texts.reasonFailed(table.detail); break;
    case SyncShortfallReason::offline: why = texts.unreachable(); break;
    case SyncShortfallReason::stopped: why = texts.stopped(); break;
    case SyncShortfallReason::waiting: why = texts.reasonWaiting(); break;
    }
    return countLine(table.table, table.unsent, texts) + QStringLiteral(" — ") + why;
}

QString SyncResultText::when(const QDateTime& at, const SyncTexts& texts)
{
    if (!at.isValid()) return texts.unknownTime();
    const QDateTime local = at.toLocalTime();
    // The day comes before the month and neither is padded, so 5 March reads 5/3; hours and
    // minutes keep two digits.
    return QStringLiteral("%1/%2/%3 %4")
        .arg(local.date().day())
        .arg(local.date().month())
        .arg(local.date().year())
        .arg(local.time().toString(QStringLiteral("HH:mm")));
}

}  // namespace orvo
