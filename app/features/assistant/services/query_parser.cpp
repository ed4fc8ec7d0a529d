/*
 * Sorts a typed line into one of five kinds by trying tests in a fixed order, the first that fits
 * deciding. Page routes come first, then arithmetic, currency amounts and percentages, then action
 * words, question words and, failing all these, a plain search. The calculation tests read a copy
 * of the line with Western digits, while the word tests and the search use the trimmed line. The
 * patterns and word lists are built on first use and then shared.
 */
#include "app/features/assistant/services/query_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvo {

namespace {

// Without UseUnicodePropertiesOption \d, \w and \s are ASCII classes.
const QRegularExpression& navigationPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^\/(\w+)$)"));
    return re;
}

const QRegularExpression& arithmeticPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^[\d\s\+\-\*\/\(\)\.\,]+$)"));
    return re;
}

const QRegularExpression& percentagePattern()
{
    static const QRegularExpression re(QStringLiteral(u"^([\\d\\.]+)\\s*%\\s*(?:(?:of|\u0645\u0646)\\s*)?([\\d,\\.]+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& operatorPattern()
{
    static const QRegularExpression re(QStringLiteral(R"([\+\-\*\/])"));
    return re;
}

const QStringList& actionWords()
{
    static const QStringList words{"new",  "create",   "add",  "open", "go to",
                                   "navigate", "show", "edit", "delete", "remove"};
    return words;
}

// The words are looked for anywhere in the line, and the first in list order is the one reported:
// "total sales" gives the keyword "sales".
const QStringList& questionWords()
{
    static const QStringList words{
        "sales",   "revenue", "stock",   "how much", "how many", "what is",   "what are",   "who is",
        "who are", "top",     "best",    "worst",    "lowest",   "highest",   "total",      "count",
        "average", "today",   "yesterday", "this week", "this month", "last week", "last month",
        // Arabic questions about sales and revenue.
        "مبيعات", "إيرادات",
        // The answers' phrases that hold none of the words above, so that
        // they are asked as questions rather than searched for.
        "pending orders", "unpaid orders", "orders pending", "biggest customers", "most sold", "popular products",
        "الأكثر مبيع", "أفضل المنتجات"};
    return words;
}

QString valueText(const QVariant& value)
{
    // This form keeps six significant digits, so 1234567 prints as 1.23457e+06. It serves the text
    // of ParsedQuery::toString, not the stored values.
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble());
    return value.toString();
}

}  // namespace

const QRegularExpression& QueryParser::currencyAmountPattern()
{
    static const QRegularExpression re(QStringLiteral(u"^([\\d,\\.]+)\\s*(usd|lbp|USD|LBP|\\$|\u0644\\.\u0644)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString toString(ZibboQueryType type)
{
    switch (type) {
    case ZibboQueryType::search: return QStringLiteral("ZibboQueryType.search");
    case ZibboQueryType::calculation: return QStringLiteral("ZibboQueryType.calculation");
    case ZibboQueryType::naturalLanguage: return QStringLiteral("ZibboQueryType.naturalLanguage");
    case ZibboQueryType::action: return QStringLiteral("ZibboQueryType.action");
    case ZibboQueryType::navigation: return QStringLiteral("ZibboQueryType.navigation");
    }
    return {};
}

QString ParsedQuery::toString() const
{
    QStringList pairs;
    for (auto it = values.cbegin(); it != values.cend(); ++it) pairs << it.key() + QStringLiteral(": ") + valueText(*it);
    // The orvo:: is needed because the member toString hides the free function of the same name.
    // QVariantMap is sorted by key, so "20$" prints its values as {amount: 20, currency: USD}.
    return QStringLiteral("ParsedQuery(type: ") + orvo::toString(type) + QStringLiteral(", normalized: ") + normalized +
           QStringLiteral(", values: {") + pairs.join(QStringLiteral(", ")) + QStringLiteral("})");
}

QString QueryParser::withWesternDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Both digit ranges run in order from zero, so the distance from the first gives the
        // digit: U+0665 less U+0660 is 5, which becomes '5'. One character replaces one, so the
        // length stays the same.
        if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B) c = u'.';  // Arabic decimal separator
        else if (u == 0x066C) c = u',';  // Arabic thousands separator
        else if (u == 0x066A) c = u'%';  // Arabic percent sign
    }
    return out;
}

std::optional<double> QueryParser::readNumber(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString QueryParser::normalizeCurrency(const QString& currency)
{
    const QString lower = currency.toLower();
    if (lower == QLatin1String("usd") || lower == QLatin1String("$")) return QStringLiteral("USD");
    if (lower == QLatin1String("lbp") || lower == QStringLiteral(u"\u0644.\u0644")) return QStringLiteral("LBP");
    return currency.toUpper();
}

ParsedQuery QueryParser::parse(const QString& query)
{
    const QString q = query.trimmed();
    if (q.isEmpty()) return {};
    // Figures are read in their ASCII form; a search keeps the line as typed.
    const QString figures = withWesternDigits(q);

    // This has to come before the arithmetic test, because "/12" consists of digits and an
    // operator and would pass there too.
    if (const auto m = navigationPattern().match(q); m.hasMatch()) {
        return {ZibboQueryType::navigation, m.captured(1).toLower(), {{QStringLiteral("route"), m.captured(1)}}};
    }
    // The operator is asked for separately, so a bare number such as "1500" is not a calculation
    // and goes on to the later tests. "1,500 + 2" is normalized to "1500 + 2", while "expression"
    // keeps the line as typed.
    if (arithmeticPattern().match(figures).hasMatch() && operatorPattern().match(figures).hasMatch()) {
        QString normalized = figures;
        normalized.remove(QLatin1Char(','));
        return {ZibboQueryType::calculation, normalized, {{QStringLiteral("expression"), q}}};
    }
    if (const auto m = QueryParser::currencyAmountPattern().match(figures); m.hasMatch()) {
        QString amount = m.captured(1);
        amount.remove(QLatin1Char(','));
        const QString currency = normalizeCurrency(m.captured(2));
        // The pattern accepts any run of digits, commas and dots, so text such as "1.2.3 usd" can
        // get here; its amount is stored as 0.
        return {ZibboQueryType::calculation,
                amount + QLatin1Char(' ') + currency,
                {{QStringLiteral("amount"), readNumber(amount).value_or(0.0)}, {QStringLiteral("currency"), currency}}};
    }
    if (const auto m = percentagePattern().match(figures); m.hasMatch()) {
        QString base = m.captured(2);
        base.remove(QLatin1Char(','));
        return {ZibboQueryType::calculation,
                figures,
                {{QStringLiteral("percentage"), readNumber(m.captured(1)).value_or(0.0)},
                 {QStringLiteral("baseValue"), readNumber(base).value_or(0.0)}}};
    }
    const QString lower = q.toLower();
    // Actions are tried before questions, so "show sales today" is an action with the keyword
    // "show" although it holds question words. The lower-cased copy serves the comparison; the
    // normalized text keeps the user's capitals.
    for (const QString& word : actionWords()) {
        if (lower.startsWith(word)) return {ZibboQueryType::action, q, {{QStringLiteral("actionKeyword"), word}}};
    }
    for (const QString& word : questionWords()) {
        if (lower.contains(word)) return {ZibboQueryType::naturalLanguage, q, {{QStringLiteral("queryKeyword"), word}}};
    }
    return {ZibboQueryType::search, q, {}};
}

}  // namespace orvo
