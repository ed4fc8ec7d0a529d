// The schedule of a recurring attendance event, and its stored text: a
// compact JSON object of five keys in a fixed order that the remote
// databases carry unchanged. A value: copies never share edits.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

enum class RecurrenceFrequency { daily, weekly, monthly, custom };

[[nodiscard]] QString recurrenceFrequencyName(RecurrenceFrequency frequency);
// `daily` for a missing or unknown name.
[[nodiscard]] RecurrenceFrequency recurrenceFrequencyFromName(const QString& name);

struct RecurrencePattern {
    RecurrenceFrequency frequency = RecurrenceFrequency::daily;
    // 1 = Monday ... 7 = Sunday; read by `weekly`.
    std::optional<std::vector<int>> daysOfWeek;
    // Last day an occurrence may fall on, inclusive; only its date counts.
    std::optional<QDateTime> endDate;
    std::optional<int> occurrences;
    // "interval"/"unit" for `custom`; "monthlyType", "dayOfMonth",
    // "weekOfMonth", "dayOfWeek" for `monthly`.
    std::optional<QJsonObject> customPattern;

    // Keeps frequency, days and options; a clear flag wins over a given value.
    [[nodiscard]] RecurrencePattern copyWith(std::optional<QDateTime> newEndDate = std::nullopt,
                                             std::optional<int> newOccurrences = std::nullopt,
                                             bool clearEndDate = false, bool clearOccurrences = false) const;

    // The map form; QJsonObject orders its keys by name, so the stored
    // text comes from toJsonText(), which keeps the five keys in order.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] QString toJsonText() const;
    // None when a present key holds a value of the wrong kind: days that are
    // not whole numbers, an unreadable end date, a count that is not a whole
    // number, options that are not an object. An unknown frequency reads daily.
    [[nodiscard]] static std::optional<RecurrencePattern> fromJson(const QJsonObject& json);

    bool operator==(const RecurrencePattern&) const = default;
};

}  // namespace orvo
