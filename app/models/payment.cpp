/*
 * Builds the JSON form of a payment, the date as ISO text with milliseconds; missing notes stay in
 * the object as an explicit null.
 */
#include "app/models/payment.h"

#include <QJsonValue>

namespace orvo {

QJsonObject Payment::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("invoiceId"), invoiceId},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("date"), date.toString(Qt::ISODateWithMs)},
        {QStringLiteral("paymentMethod"), paymentMethod},
        {QStringLiteral("notes"), notes ? QJsonValue(*notes) : QJsonValue(QJsonValue::Null)},
    };
}

}  // namespace orvo
