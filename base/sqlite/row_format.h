// Text, JSON and hash forms of field values, shared by the generated row
// classes and companions: "null", "true", reals with a decimal point,
// date-times in local text form, bytes as a bracketed list.
#pragma once

#include "base/sqlite/date_time.h"
#include "base/sqlite/value.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvo::sql {

// Each family is an overload set chosen by the field's C++ type. The optional and Value forms
// unwrap and call the family again, so a nested type such as Value<std::optional<qint64>> resolves
// layer by layer.
class RowFormat {
public:
    // Integers must arrive as qint64: a plain int converts equally well to qint64, double and
    // bool, so the call would be ambiguous.
    [[nodiscard]] static QString text(qint64 v) { return QString::number(v); }
    [[nodiscard]] static QString text(double v);
    // A string literal would land here and give "true", because pointer to bool ranks before a
    // conversion to QString; pass a QString.
    [[nodiscard]] static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    [[nodiscard]] static QString text(const QString& v) { return v; }
    [[nodiscard]] static QString text(const QByteArray& v);
    [[nodiscard]] static QString text(const DateTime& v) { return v.toString(); }
    template <typename T>
    [[nodiscard]] static QString text(const std::optional<T>& v)
    {
        return v ? text(*v) : QStringLiteral("null");
    }
    // A companion slot: "Value(<value>)" or "Value.absent()".
    template <typename T>
    [[nodiscard]] static QString slot(const Value<T>& v)
    {
        // With an optional T, a slot that is present but empty reads "Value(null)", distinct from
        // an absent one.
        return v.present() ? QStringLiteral("Value(") + text(v.value()) + QLatin1Char(')')
                           : QStringLiteral("Value.absent()");
    }

    [[nodiscard]] static QJsonValue json(qint64 v) { return QJsonValue(v); }
    [[nodiscard]] static QJsonValue json(double v) { return QJsonValue(v); }
    [[nodiscard]] static QJsonValue json(bool v) { return QJsonValue(v); }
    [[nodiscard]] static QJsonValue json(const QString& v) { return QJsonValue(v); }
    [[nodiscard]] static QJsonValue json(const QByteArray& v);
    // Milliseconds since the epoch.
    [[nodiscard]] static QJsonValue json(const DateTime& v) { return QJsonValue(v.toMSecsSinceEpoch()); }
    template <typename T>
    [[nodiscard]] static QJsonValue json(const std::optional<T>& v)
    {
        // An explicit null keeps the key when put into a QJsonObject; an undefined value would
        // remove it.
        return v ? json(*v) : QJsonValue(QJsonValue::Null);
    }

    static void hashAdd(std::size_t& seed, qint64 v) { mix(seed, qHash(v)); }
    // -0.0 equals 0.0, so both hash alike.
    static void hashAdd(std::size_t& seed, double v) { mix(seed, qHash(v == 0.0 ? 0.0 : v)); }
    static void hashAdd(std::size_t& seed, bool v) { mix(seed, v ? 1231u : 1237u); }
    static void hashAdd(std::size_t& seed, const QString& v) { mix(seed, qHash(v)); }
    static void hashAdd(std::size_t& seed, const QByteArray& v) { mix(seed, qHash(v)); }
    static void hashAdd(std::size_t& seed, const DateTime& v)
    {
        // Values that differ only in their microseconds hash alike, though they compare unequal;
        // that costs a collision, not a wrong match. The UTC flag is mixed in because equality
        // compares it too.
        mix(seed, qHash(v.toMSecsSinceEpoch()) ^ (v.isUtc() ? 0x5bd1e995u : 0u));
    }
    template <typename T>
    static void hashAdd(std::size_t& seed, const std::optional<T>& v)
    {
        if (v)
            hashAdd(seed, *v);
        else
            mix(seed, 0x2545F491u);
    }
    template <typename T>
    static void hashAdd(std::size_t& seed, const Value<T>& v)
    {
        // Absent has a constant of its own, different from that of an empty optional, so "not set"
        // and "set to null" feed different numbers into the seed.
        if (v.present())
            hashAdd(seed, v.value());
        else
            mix(seed, 0x9E3779B9u);
    }

private:
    // The old seed is shifted into the result, so the order of calls matters: equal objects must
    // add their fields in the same order.
    static void mix(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }
};

}  // namespace orvo::sql
