/*
 * Decides whether a recorded sync conflict is only a difference in spelling, and deletes such
 * records from sync_conflicts. clearLocal() reads each record and asks isFalse(), which tries the
 * cheap tests first: same device, same text, same amount, same JSON.
 */
#include "app/data/upgrade/false_conflicts.h"

#include "base/sqlite/connection.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvo {

namespace {

QString emptyList(const QString& value)
{
    return value == QLatin1String("[]") || value == QLatin1String("{}") ? QString() : value;
}

// Counts the characters after the point: "12.345" gives 6 - 2 - 1 = 3, and a text without a point
// gives 0.
int places(const QString& number)
{
    const auto point = number.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(number.size() - point - 1);
}

// One amount: equal, or the longer text is a binary fraction's noise (seven
// places or more) that rounds to the shorter at its places.
bool sameAmount(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (!okA || !okB) return false;
    // The tolerance grows with the amount: 1e-9 up to 1, but 0.001 at 1,000,000.
    if (std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x))) return true;
    // "3.3333333" and "3.33" are the same: seven places, and a difference of 0.0033 within 0.005.
    // "3.333" and "3.33" are not, as three places are too few to be noise.
    const int shorter = std::min(places(a), places(b));
    return std::max(places(a), places(b)) >= 7 && std::fabs(x - y) <= 0.5 * std::pow(10.0, -shorter) + 1e-9;
}

// One list or object in two spellings: the server's JSON columns print their
// own ("[\"a\", \"b\"]" for "[\"a\",\"b\"]").
bool sameJson(const QString& a, const QString& b)
{
    const auto parsed = [](const QString& text) -> std::optional<QJsonDocument> {
        const QString t = text.trimmed();
        if (!t.startsWith(QLatin1Char('[')) && !t.startsWith(QLatin1Char('{'))) return std::nullopt;
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(t.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) return std::nullopt;
        return document;
    };
    const auto x = parsed(a);
    if (!x) return false;
    const auto y = parsed(b);
    // Compares parsed content, so spacing and the order of an object's keys do not count.
    return y && *x == *y;
}

}  // namespace

bool FalseConflicts::isFalse(const QString& kept, const QString& lost, const QString& keptDevice,
                             const QString& lostDevice)
{
    // Two empty device names prove nothing, so such a record is still judged by its values.
    if (!keptDevice.isEmpty() && keptDevice == lostDevice) return true;
    const QString k = emptyList(kept), l = emptyList(lost);
    return k == l || sameAmount(k, l) || sameJson(k, l);
}

int FalseConflicts::clearLocal(sql::Connection& c)
{
    int cleared = 0;
    for (const auto& r : c.query("SELECT id, kept_value, lost_value, kept_device, lost_device FROM sync_conflicts")) {
        // NULL reads as empty text, which makes NULL, "" and "[]" equal in isFalse().
        const auto text = [&r](const char* name) {
            const sql::SqlValue v = r.value(QString::fromLatin1(name));
            return v.isNull() ? QString() : v.text();
        };
        if (!isFalse(text("kept_value"), text("lost_value"), text("kept_device"), text("lost_device"))) continue;
        c.execute("DELETE FROM sync_conflicts WHERE id = ?", {text("id")});
        ++cleared;
    }
    return cleared;
}

}  // namespace orvo
