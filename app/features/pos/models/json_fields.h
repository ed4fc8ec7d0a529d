// Typed reads of the members of a stored JSON object (the till's drafts): a
// member of the wrong JSON type throws JsonTypeError naming the key, so a
// reader of a stored document fails whole instead of guessing. Plain
// functions, any thread.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orvo {

class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class JsonFields {
public:
    // Missing and null are "absent" for every optional read.
    [[nodiscard]] static bool isAbsent(const QJsonObject& object, const QString& key);

    [[nodiscard]] static QString requiredString(const QJsonObject& object, const QString& key);
    [[nodiscard]] static std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
    // Text, or an integer taken as its decimal text.
    [[nodiscard]] static std::optional<QString> optionalId(const QJsonObject& object, const QString& key);
    // A whole number; 2.5 is refused. Qt's JSON keeps no difference between
    // 2 and 2.0, so both read as 2.
    [[nodiscard]] static std::optional<qint64> optionalInteger(const QJsonObject& object, const QString& key);
    [[nodiscard]] static std::optional<double> optionalNumber(const QJsonObject& object, const QString& key);
    [[nodiscard]] static std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
    // ISO-8601 text; a text that does not parse throws.
    [[nodiscard]] static std::optional<QDateTime> optionalDateTime(const QJsonObject& object, const QString& key);

    // Local date-time as "2024-03-05T14:07:09.120", microseconds never
    // (QDateTime keeps milliseconds); UTC times end with "Z".
    [[nodiscard]] static QString dateTimeText(const QDateTime& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<QString>& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<double>& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<qint64>& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<QDateTime>& value);
};

}  // namespace orvo
