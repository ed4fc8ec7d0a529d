/*
 * Copies an expense under another id and writes one as a JSON object, leaving the original
 * unchanged.
 */
#include "app/features/expenses/services/expense.h"

namespace orvo {

Expense Expense::copyWith(const QString& newId) const
{
    Expense copy = *this;
    copy.id = newId;
    return copy;
}

QJsonObject Expense::toJson() const
{
    // qint64 holds opaque colours: 0xFF4CAF50 is 4283215696, beyond a signed 32-bit int. Absent
    // notes become null, while empty notes stay "".
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("category"), category},
            {QStringLiteral("dateTime"), dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
            {QStringLiteral("color"), qint64(color)},
            {QStringLiteral("notes"), notes ? QJsonValue(*notes) : QJsonValue(QJsonValue::Null)}};
}

}  // namespace orvo
