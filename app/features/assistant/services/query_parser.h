// Classifies one typed line: a page route, a calculation, an action, a
// question or a plain search. Pure and stateless; its patterns are compiled
// once and shared, so any thread may parse.
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class QRegularExpression;

namespace orvo {

enum class ZibboQueryType { search, calculation, naturalLanguage, action, navigation };

[[nodiscard]] QString toString(ZibboQueryType type);

struct ParsedQuery {
    ZibboQueryType type = ZibboQueryType::search;
    QString normalized;
    // "route", "expression", "amount", "currency", "percentage", "baseValue",
    // "actionKeyword" or "queryKeyword"; empty for a search.
    QVariantMap values;

    [[nodiscard]] QString toString() const;
};

class QueryParser {
public:
    [[nodiscard]] static ParsedQuery parse(const QString& query);
    // "USD" for usd and "$", "LBP" for lbp and the pound sign, else the text in capitals.
    [[nodiscard]] static QString normalizeCurrency(const QString& currency);
    // Digits with at most one decimal point; nullopt for anything else.
    [[nodiscard]] static std::optional<double> readNumber(const QString& text);
    // An amount and its currency ("1,500 lbp", "20$"): the amount, then the currency as typed.
    [[nodiscard]] static const QRegularExpression& currencyAmountPattern();
    // The text with Arabic-Indic and Persian digits, the Arabic decimal and
    // thousands separators and the Arabic percent sign as their ASCII forms,
    // so a figure typed on an Arabic keyboard calculates like one typed in Latin.
    [[nodiscard]] static QString withWesternDigits(const QString& text);
};

}  // namespace orvo
