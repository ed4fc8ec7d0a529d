// Typed reads of the members of a stored JSON object (the till's drafts): a
// member of the wrong JSON type throws JsonTypeError naming the key, so a
// reader of a stored document fails whole instead of guessing. Plain
// functions, any thread.
#pragma once

#include <QDateTime>
#include <QJsonArray>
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
    // As the optional reads, but an absent member throws, naming the key and
    // `owner` (as "a product").
    [[nodiscard]] static QString requiredId(const QJsonObject& object, const QString& key, const char* owner);
    [[nodiscard]] static qint64 requiredInteger(const QJsonObject& object, const QString& key, const char* owner);
    [[nodiscard]] static double requiredNumber(const QJsonObject& object, const QString& key, const char* owner);

    // Hands each object of the list at `key` to `read`; an absent list holds
    // none. A member that is no list, or an element (`element`, as "a cart
    // line") that is no object, throws. Answers how many elements the list held.
    template <class Read>
    static qsizetype forEachObject(const QJsonObject& object, const QString& key, const char* element, Read read)
    {
        if (isAbsent(object, key)) return 0;
        const QJsonValue list = object.value(key);
        if (!list.isArray()) throw JsonTypeError(QStringLiteral("\"%1\" must be a list").arg(key));
        const QJsonArray elements = list.toArray();
        for (const QJsonValue& e : elements) {
            if (!e.isObject()) throw JsonTypeError(QStringLiteral("%1 must be an object").arg(QLatin1String(element)));
            read(e.toObject());
        }
        return elements.size();
    }

    // Local date-time as "2024-03-05T14:07:09.120", microseconds never
    // (QDateTime keeps milliseconds); UTC times end with "Z".
    [[nodiscard]] static QString dateTimeText(const QDateTime& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<QString>& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<double>& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<qint64>& value);
    [[nodiscard]] static QJsonValue orNull(const std::optional<QDateTime>& value);
};

}  // namespace orvo
