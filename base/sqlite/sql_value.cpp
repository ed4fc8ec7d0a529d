/*
 * Renders a value for messages, by its stored type.
 */
#include "base/sqlite/sql_value.h"

namespace orvo::sql {

QString SqlValue::toDebugString() const
{
    switch (type()) {
    case Type::null:
        return QStringLiteral("null");
    case Type::integer:
        return QString::number(integer());
    case Type::real:
        // 17 significant digits tell any two doubles apart, at the price of 0.1 reading
        // 0.10000000000000001.
        return QString::number(real(), 'g', 17);
    case Type::text:
        return QLatin1Char('\'') + text() + QLatin1Char('\'');
    case Type::bytes:
        return QStringLiteral("x'") + QString::fromLatin1(bytes().toHex()) + QLatin1Char('\'');
    }
    return {};
}

}  // namespace orvo::sql
