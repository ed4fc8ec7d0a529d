/*
 * Derives the display texts and the order type from an event's plain fields without changing them;
 * the date text builds on the time text, and the type falls back on the title when none is stored.
 */
#include "app/features/pos/services/order_event.h"

namespace orvo {

OrderType OrderEvent::effectiveOrderType() const
{
    return orderType ? *orderType : orderTypeFromTitle(title);
}

QString OrderEvent::formattedTime() const
{
    return dateTime.time().toString(QStringLiteral("HH:mm"));
}

QString OrderEvent::formattedDateTime() const
{
    return dateTime.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ") + formattedTime();
}

QString OrderEvent::formattedDuration() const
{
    // No duration gives a null string, but a stored 0 passes this test and prints "0m". 135
    // minutes split into 2 and 15.
    if (!durationMinutes) return {};
    const int hours = *durationMinutes / 60;
    const int minutes = *durationMinutes % 60;
    if (hours == 0) return QStringLiteral("%1m").arg(minutes);
    if (minutes == 0) return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

OrderType OrderEvent::orderTypeFromTitle(const QString& title)
{
    if (title.contains(QLatin1String("POS Order"))) return OrderType::posOrder;
    if (title.contains(QLatin1String("Sales Order"))) return OrderType::salesOrder;
    if (title.contains(QLatin1String("Purchase Order"))) return OrderType::purchaseOrder;
    return OrderType::posOrder;
}

}  // namespace orvo
