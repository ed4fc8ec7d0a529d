// Plural choice for the localised texts: exact 1 and 2 first (where the text
// has those forms), then the CLDR cardinal rule of the language; zero and any
// missing form fall back to "other". Stateless.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

enum class PluralCategory { zero, one, two, few, many, other };

struct PluralForms {
    std::optional<QString> one{};
    std::optional<QString> two{};
    std::optional<QString> few{};
    std::optional<QString> many{};
    QString other;
};

class PluralRules {
public:
    // CLDR cardinal category of an integer count: "ar" has all six, every
    // other language here (English) one and other.
    [[nodiscard]] static PluralCategory category(const QString& localeName, qint64 count);
    [[nodiscard]] static QString select(const QString& localeName, qint64 count, const PluralForms& forms);
};

}  // namespace orvo
