/*
 * Reads the stored JSON id array of a talent pool into a list of texts, turning elements that are
 * not strings into text.
 */
#include "app/features/hr/models/talent_pool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace orvo {

namespace {

// A whole number without a fraction or exponent, any other as the shortest
// text that reads back as it: 12345678901 and 0.1, not 1.2345678901e+10 or
// 0.10000000000000001.
QString numberText(double value)
{
    // Below 2^53 in size a double holds whole numbers exactly, so the cast to qint64 loses
    // nothing.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QStringList TalentPool::employeeIdsList() const
{
    if (!employeeIds || employeeIds->isEmpty()) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(employeeIds->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
    QStringList out;
    for (const QJsonValue& v : doc.array()) {
        // No element is skipped or merged, so the list is as long as the array and employeeCount
        // can count it: ["a", 7, null] gives "a", "7", "null" and a count of 3.
        if (v.isString()) out << v.toString();
        else if (v.isNull()) out << QStringLiteral("null");
        else if (v.isBool()) out << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (v.isDouble()) out << numberText(v.toDouble());
        else if (v.isArray()) out << QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        else out << QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return out;
}

}  // namespace orvo
