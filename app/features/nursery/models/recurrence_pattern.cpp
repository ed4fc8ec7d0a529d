#include "app/features/nursery/models/recurrence_pattern.h"

#include "app/features/nursery/models/attendance_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cmath>
#include <limits>

namespace orvo {
namespace {

constexpr std::array<const char*, 4> kFrequencyNames{"daily", "weekly", "monthly", "custom"};

// A JSON number that is a whole int; text "3" or 2.5 is not.
std::optional<int> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

bool isAbsent(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isUndefined() || value.isNull();
}

QString compact(const QJsonValue& value)
{
    if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A scalar: wrap it so the document writer escapes it, then unwrap.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

}  // namespace

QString recurrenceFrequencyName(RecurrenceFrequency frequency)
{
    return QString::fromLatin1(kFrequencyNames.at(static_cast<std::size_t>(frequency)));
}

RecurrenceFrequency recurrenceFrequencyFromName(const QString& name)
{
    for (std::size_t i = 0; i < kFrequencyNames.size(); ++i)
        if (name == QLatin1String(kFrequencyNames[i])) return static_cast<RecurrenceFrequency>(i);
    return RecurrenceFrequency::daily;
}

RecurrencePattern RecurrencePattern::copyWith(std::optional<QDateTime> newEndDate, std::optional<int> newOccurrences,
                                              bool clearEndDate, bool clearOccurrences) const
{
    RecurrencePattern copy = *this;
    copy.endDate = clearEndDate ? std::nullopt : (newEndDate ? newEndDate : endDate);
    copy.occurrences = clearOccurrences ? std::nullopt : (newOccurrences ? newOccurrences : occurrences);
    return copy;
}

QJsonObject RecurrencePattern::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("frequency"), recurrenceFrequencyName(frequency));
    json.insert(QStringLiteral("daysOfWeek"), attendance_json::optional(daysOfWeek, [](const std::vector<int>& days) {
                    QJsonArray array;
                    for (int day : days) array.append(day);
                    return array;
                }));
    json.insert(QStringLiteral("endDate"), attendance_json::dateTime(endDate));
    json.insert(QStringLiteral("occurrences"), attendance_json::optional(occurrences, [](int n) { return n; }));
    json.insert(QStringLiteral("customPattern"),
                attendance_json::optional(customPattern, [](const QJsonObject& options) { return options; }));
    return json;
}

QString RecurrencePattern::toJsonText() const
{
    const QJsonObject json = toJson();
    QString text = QStringLiteral("{");
    for (const char* key : {"frequency", "daysOfWeek", "endDate", "occurrences", "customPattern"}) {
        if (text.size() > 1) text += QLatin1Char(',');
        text += QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\":") + compact(json.value(QLatin1String(key)));
    }
    return text + QLatin1Char('}');
}

std::optional<RecurrencePattern> RecurrencePattern::fromJson(const QJsonObject& json)
{
    RecurrencePattern pattern;
    pattern.frequency = recurrenceFrequencyFromName(json.value(QStringLiteral("frequency")).toString());
    if (!isAbsent(json, "daysOfWeek")) {
        const QJsonValue days = json.value(QStringLiteral("daysOfWeek"));
        if (!days.isArray()) return std::nullopt;
        std::vector<int> list;
        for (const QJsonValue& day : days.toArray()) {
            const std::optional<int> number = wholeNumber(day);
            if (!number) return std::nullopt;
            list.push_back(*number);
        }
        pattern.daysOfWeek = std::move(list);
    }
    if (!isAbsent(json, "endDate")) {
        const QJsonValue end = json.value(QStringLiteral("endDate"));
        const QDateTime parsed = QDateTime::fromString(end.toString(), Qt::ISODateWithMs);
        if (!end.isString() || !parsed.isValid()) return std::nullopt;
        pattern.endDate = parsed;
    }
    if (!isAbsent(json, "occurrences")) {
        pattern.occurrences = wholeNumber(json.value(QStringLiteral("occurrences")));
        if (!pattern.occurrences) return std::nullopt;
    }
    if (!isAbsent(json, "customPattern")) {
        const QJsonValue options = json.value(QStringLiteral("customPattern"));
        if (!options.isObject()) return std::nullopt;
        pattern.customPattern = options.toObject();
    }
    return pattern;
}

}  // namespace orvo
