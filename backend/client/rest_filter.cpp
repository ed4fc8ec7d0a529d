/*
 * Builds row conditions and writes them as query text. A filter is either a leaf, with a column,
 * an operator and values, or a group, with `or` or `and` as its operator and other filters as
 * members. `key` and `value` write a filter as a top-level pair, while `nested` writes it as one
 * piece of text inside a group. A group's `value` calls `nested` on its members, and `nested`
 * calls `key` and `value` for a group, so the recursion follows the depth of the tree.
 */
#include "backend/client/rest_filter.h"

namespace orvo::backend {

namespace {
QString valueText(const QVariant& value)
{
    // Must come before the text conversion: a null variant would otherwise turn into an empty
    // string, and `is` would send `is.` instead of `is.null`.
    if (value.isNull()) return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}
}  // namespace

RestFilter RestFilter::make(const QString& column, const QString& op, const QVariant& value)
{
    RestFilter filter;
    filter.column_ = column;
    filter.op_ = op;
    filter.values_ = {valueText(value)};
    return filter;
}

RestFilter RestFilter::eq(const QString& c, const QVariant& v) { return make(c, QStringLiteral("eq"), v); }
RestFilter RestFilter::neq(const QString& c, const QVariant& v) { return make(c, QStringLiteral("neq"), v); }
RestFilter RestFilter::gt(const QString& c, const QVariant& v) { return make(c, QStringLiteral("gt"), v); }
RestFilter RestFilter::gte(const QString& c, const QVariant& v) { return make(c, QStringLiteral("gte"), v); }
RestFilter RestFilter::lt(const QString& c, const QVariant& v) { return make(c, QStringLiteral("lt"), v); }
RestFilter RestFilter::lte(const QString& c, const QVariant& v) { return make(c, QStringLiteral("lte"), v); }
RestFilter RestFilter::like(const QString& c, const QString& p) { return make(c, QStringLiteral("like"), p); }
RestFilter RestFilter::ilike(const QString& c, const QString& p) { return make(c, QStringLiteral("ilike"), p); }
RestFilter RestFilter::is(const QString& c, const QVariant& v) { return make(c, QStringLiteral("is"), v); }

RestFilter RestFilter::in(const QString& column, const QStringList& values)
{
    RestFilter filter;
    filter.column_ = column;
    filter.op_ = QStringLiteral("in");
    filter.values_ = values;
    return filter;
}

RestFilter RestFilter::anyOf(const QList<RestFilter>& filters)
{
    RestFilter filter;
    filter.op_ = QStringLiteral("or");
    filter.members_ = filters;
    return filter;
}

RestFilter RestFilter::allOf(const QList<RestFilter>& filters)
{
    RestFilter filter;
    filter.op_ = QStringLiteral("and");
    filter.members_ = filters;
    return filter;
}

RestFilter RestFilter::negated() const
{
    // Works on a copy and flips the flag, so negating twice gives back the first condition.
    RestFilter filter = *this;
    filter.negated_ = !negated_;
    return filter;
}

QString RestFilter::quoted(const QString& value)
{
    // Commas and parentheses split lists and groups; a quote or backslash
    // inside a quoted value is escaped so it cannot end the value early.
    static const QString reserved = QStringLiteral(",()\"\\");
    // The empty check comes first because `front` and `back` may not be called on an empty string.
    // An empty value is written as `""` so that it stays visible as a list item.
    bool needs = value.isEmpty() || value.front().isSpace() || value.back().isSpace();
    for (const QChar c : value)
        if (reserved.contains(c)) needs = true;
    if (!needs) return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        // The backslash goes in before the character it escapes: `a"b` becomes `"a\"b"`.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString RestFilter::operand(bool insideGroup) const
{
    const QString prefix = negated_ ? QStringLiteral("not.") : QString();
    if (op_ == QLatin1String("in")) {
        QStringList items;
        // List items are quoted at top level too, since their commas would split the list: `a`,
        // `b,c` and an empty text give `in.(a,"b,c","")`.
        for (const QString& value : values_) items.append(quoted(value));
        return prefix + QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    const QString& value = values_.value(0);
    // At top level the value runs to the end of the pair, so quotes would become part of it;
    // inside a group a comma or parenthesis would end it.
    return prefix + op_ + QLatin1Char('.') + (insideGroup ? quoted(value) : value);
}

QString RestFilter::key() const
{
    // A group has no column, so its operator is the key, and a negation goes there as `not.or`.
    // For a leaf the negation is in the value instead, as in `not.eq.1`.
    if (!members_.isEmpty() || op_ == QLatin1String("or") || op_ == QLatin1String("and"))
        return (negated_ ? QStringLiteral("not.") : QString()) + op_;
    return column_;
}

QString RestFilter::value() const
{
    if (op_ == QLatin1String("or") || op_ == QLatin1String("and")) {
        QStringList parts;
        for (const RestFilter& member : members_) parts.append(member.nested());
        return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return operand(false);
}

QString RestFilter::nested() const
{
    // A negated group reads `not.or(a.eq.1,b.eq.2)`, while a negated leaf reads `a.not.eq.1`, with
    // the negation after the column.
    if (op_ == QLatin1String("or") || op_ == QLatin1String("and")) return key() + value();
    return column_ + QLatin1Char('.') + operand(true);
}

}  // namespace orvo::backend
