/*
 * Holds the rules for a transfer order's status as fixed tables of strings: which moves are
 * allowed, and what each one does to stock. stockStep names the step for a move, while shippedFrom
 * and receivedIn tell what stock a status has already moved, which a reversal needs. A new status
 * has to be considered in all of these places.
 */
#include "app/features/warehouse/services/transfer_status_table.h"

#include <QHash>

namespace orvo {

namespace {

// "completed" and "cancelled" lead nowhere, and "received" can no longer be cancelled, only
// completed.
const QHash<QString, QStringList>& allowedMoves()
{
    static const QHash<QString, QStringList> moves{
        {QStringLiteral("draft"), {QStringLiteral("requested"), QStringLiteral("in_transit"), QStringLiteral("cancelled")}},
        {QStringLiteral("requested"), {QStringLiteral("approved"), QStringLiteral("cancelled")}},
        {QStringLiteral("approved"), {QStringLiteral("in_transit"), QStringLiteral("cancelled")}},
        {QStringLiteral("in_transit"),
         {QStringLiteral("received"), QStringLiteral("partial_received"), QStringLiteral("cancelled")}},
        {QStringLiteral("partial_received"), {QStringLiteral("received"), QStringLiteral("cancelled")}},
        {QStringLiteral("received"), {QStringLiteral("completed")}},
        {QStringLiteral("completed"), {}},
        {QStringLiteral("cancelled"), {}},
    };
    return moves;
}

}  // namespace

// Holds the same eight statuses as the keys of allowedMoves; the two lists are kept separately and
// must agree.
const QStringList& TransferStatusTable::statuses()
{
    static const QStringList all{QStringLiteral("draft"),      QStringLiteral("requested"),
                                 QStringLiteral("approved"),   QStringLiteral("in_transit"),
                                 QStringLiteral("partial_received"), QStringLiteral("received"),
                                 QStringLiteral("completed"),  QStringLiteral("cancelled")};
    return all;
}

bool TransferStatusTable::isValidTransition(const QString& from, const QString& to)
{
    // An unknown status yields an empty list, so the move is refused. So is staying put: no status
    // lists itself.
    return allowedMoves().value(from).contains(to);
}

TransferStatusTable::StockStep TransferStatusTable::stockStep(const QString& from, const QString& to)
{
    // A forbidden move has no stock step, so "draft" to "received" gives none rather than
    // receiveAll.
    if (!isValidTransition(from, to)) return StockStep::none;
    if (to == QLatin1String("in_transit")) return StockStep::shipFromSource;
    if (to == QLatin1String("partial_received")) return StockStep::receiveEntered;
    if (to == QLatin1String("received")) {
        return from == QLatin1String("partial_received") ? StockStep::receiveRemainder : StockStep::receiveAll;
    }
    if (to == QLatin1String("cancelled")) return StockStep::reverse;
    return StockStep::none;
}

bool TransferStatusTable::shippedFrom(const QString& status)
{
    // "cancelled" is absent because the reversal has put the units back by then.
    static const QStringList shipped{QStringLiteral("in_transit"), QStringLiteral("partial_received"),
                                     QStringLiteral("received"), QStringLiteral("completed")};
    return shipped.contains(status);
}

bool TransferStatusTable::receivedIn(const QString& status)
{
    // Each status here is also in the shipped list: units can only arrive after they have left the
    // source.
    static const QStringList received{QStringLiteral("partial_received"), QStringLiteral("received"),
                                      QStringLiteral("completed")};
    return received.contains(status);
}

QString TransferStatusTable::invalidTransitionMessage(const QString& from, const QString& to)
{
    return QStringLiteral("Invalid status transition from %1 to %2").arg(from, to);
}

}  // namespace orvo
