/*
 * Parses the text of the select, filter, and/or and order query parameters into typed values,
 * without checking that the named tables or columns exist. The select, in-list and logic parsers
 * first cut their text at top-level commas, then parse each piece, recursing for embeds and nested
 * logic. Internal helpers report failure as a bare nullopt, which passes straight up; the four
 * functions outside the anonymous namespace turn it into a QueryError naming the parameter. One
 * bad piece therefore rejects the whole parameter, never just that piece.
 */
#include "tools/backend-standin/rest_query.h"

namespace orvo::standin {

namespace {
// Bounds the recursion of parseSelectList and parseTree, so deeply nested input cannot exhaust the
// stack. The outermost list is depth 0, which leaves room for 12 levels inside it.
constexpr int kMaxDepth = 12;
// An operator missing from this list fails the parse, so Filter::op holds one of these words.
// Matching is case-sensitive.
const QStringList kOperators = {QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("gt"),
                                QStringLiteral("gte"), QStringLiteral("lt"), QStringLiteral("lte"),
                                QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("in"),
                                QStringLiteral("is")};

QueryError syntax(const QString& where, const QString& text)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the caller's text is
    // not expanded. Long input is cut to 200 characters.
    return {QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(where, text.left(200)),
            QStringLiteral("unexpected input")};
}

// Letters and digits of any script count. A dot does not, because it separates column, operator
// and value; names with other characters must be quoted.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(' ') || c == QLatin1Char('-'); }

// Splits at commas outside parentheses and double quotes; nullopt when they do not balance.
std::optional<QStringList> splitTopLevel(const QString& text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Quotes and backslashes stay in the piece, since unquote removes them later.
            current += c;
            // Takes the escaped character along, so that \" does not end the quoted stretch.
            if (c == QLatin1Char('\\') && i + 1 < text.size()) current += text[++i];
            else if (c == QLatin1Char('"')) quoted = false;
            continue;
        }
        // For example, a,b(c,d),"e,f" splits into a, b(c,d) and "e,f". A closing parenthesis
        // without an opening one fails at once.
        if (c == QLatin1Char('"')) quoted = true;
        else if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')') && --depth < 0) return std::nullopt;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (depth != 0 || quoted) return std::nullopt;
    // Empty text yields one empty piece, not an empty list, and a trailing comma adds an empty
    // piece. Callers that accept emptiness must test for it first.
    parts.append(current);
    return parts;
}

// "abc" -> abc with \" and \\ unescaped; bare text as it stands.
std::optional<QString> unquote(const QString& text)
{
    if (!text.startsWith(QLatin1Char('"'))) return text;
    // The length test catches a lone quote character, which both starts and ends with a quote.
    if (text.size() < 2 || !text.endsWith(QLatin1Char('"'))) return std::nullopt;
    QString out;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        // The bound keeps the closing quote from being taken as the escaped character. Any escaped
        // character stands for itself, so \n gives n.
        if (text[i] == QLatin1Char('\\') && i + 2 < text.size()) ++i;
        else if (text[i] == QLatin1Char('"')) return std::nullopt;
        out += text[i];
    }
    return out;
}

std::optional<QString> parseName(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty()) return std::nullopt;
    // A quoted name skips the character check and may contain nearly anything, so users of the
    // result cannot rely on the alphabet of bare names.
    if (name.startsWith(QLatin1Char('"'))) return unquote(name);
    for (const QChar c : name)
        if (!isNameChar(c)) return std::nullopt;
    return name;
}

// Declared ahead because items and lists call each other: an embed holds a list of items.
std::optional<SelectItem> parseSelectItem(const QString& raw, int depth);

std::optional<QList<SelectItem>> parseSelectList(const QString& text, int depth)
{
    if (depth > kMaxDepth) return std::nullopt;
    const auto parts = splitTopLevel(text);
    if (!parts) return std::nullopt;
    QList<SelectItem> items;
    for (const QString& part : *parts) {
        // Trimmed here because the item parser compares the whole text with "*".
        auto item = parseSelectItem(part.trimmed(), depth);
        if (!item) return std::nullopt;
        items.append(*item);
    }
    return items;
}

// Reads either a column, alias:name::cast, or an embed, alias:name!hint!inner(children).
// "author:users!inner(id,name)" gives alias author, name users, inner set and two children;
// "total:amount::text" gives alias total, name amount and cast text.
std::optional<SelectItem> parseSelectItem(const QString& raw, int depth)
{
    SelectItem item;
    if (raw == QLatin1String("*")) {
        item.kind = SelectItem::Kind::Star;
        return item;
    }
    QString text = raw;
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // The first colon ends an alias unless it lies inside the parentheses, as in users(n:name), or
    // begins a cast, as in amount::text.
    if (colon > 0 && (paren < 0 || colon < paren) && text.mid(colon, 2) != QLatin1String("::")) {
        auto alias = parseName(text.left(colon));
        if (!alias) return std::nullopt;
        item.alias = *alias;
        text = text.mid(colon + 1);
    }
    if (text.contains(QLatin1Char('('))) {
        if (!text.endsWith(QLatin1Char(')'))) return std::nullopt;
        // Searched again because removing an alias has shifted the positions found above.
        const qsizetype open = text.indexOf(QLatin1Char('('));
        QStringList head = text.left(open).split(QLatin1Char('!'));
        auto name = parseName(head.takeFirst());
        if (!name) return std::nullopt;
        item.kind = SelectItem::Kind::Embed;
        item.name = *name;
        // Marks may come in any order. The first that is neither inner nor left becomes the hint,
        // and a second such word is refused.
        for (const QString& mark : head) {
            auto word = parseName(mark);
            if (!word) return std::nullopt;
            if (*word == QLatin1String("inner")) item.inner = true;
            else if (*word == QLatin1String("left")) item.inner = false;
            else if (item.hint.isEmpty()) item.hint = *word;
            else return std::nullopt;
        }
        // Drops the opening and closing parentheses: in "users(id)", open is 5 and the size 9,
        // leaving the two characters "id".
        const QString inside = text.mid(open + 1, text.size() - open - 2);
        // Empty parentheses mean an embed without children. They bypass parseSelectList, which
        // would reject the empty piece as a nameless item.
        auto children = inside.trimmed().isEmpty() ? std::optional<QList<SelectItem>>(QList<SelectItem>{})
                                                   : parseSelectList(inside, depth + 1);
        if (!children) return std::nullopt;
        item.children = *children;
        return item;
    }
    const qsizetype cast = text.indexOf(QLatin1String("::"));
    if (cast >= 0) {
        auto type = parseName(text.mid(cast + 2));
        if (!type) return std::nullopt;
        item.cast = *type;
        text = text.left(cast);
    }
    auto name = parseName(text);
    if (!name) return std::nullopt;
    item.name = *name;
    return item;
}

std::optional<QStringList> parseInList(const QString& text)
{
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')'))) return std::nullopt;
    const QString inside = text.mid(1, text.size() - 2);
    // Without this test "()" would become a list holding one empty string.
    if (inside.isEmpty()) return QStringList{};
    const auto parts = splitTopLevel(inside);
    if (!parts) return std::nullopt;
    QStringList values;
    for (const QString& part : *parts) {
        // Pieces are not trimmed, so "(1, 2)" gives "1" and " 2".
        auto value = unquote(part);
        if (!value) return std::nullopt;
        values.append(*value);
    }
    return values;
}

// Reads [not.]operator.value; "not.in.(1,2)" gives negate, operator in and a list of two. The
// column is stored as passed, so checking it is up to the caller.
std::optional<Filter> parseFilterText(const QString& column, const QString& text, bool inTree)
{
    Filter filter;
    filter.column = column;
    QString rest = text;
    if (rest.startsWith(QLatin1String("not."))) {
        filter.negate = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot <= 0) return std::nullopt;
    filter.op = rest.left(dot);
    if (!kOperators.contains(filter.op)) return std::nullopt;
    // Everything after the operator's dot belongs to the value, so "eq.1.5" compares with "1.5"
    // and "eq." with an empty string.
    const QString value = rest.mid(dot + 1);
    if (filter.op == QLatin1String("in")) {
        auto list = parseInList(value);
        if (!list) return std::nullopt;
        filter.list = *list;
        return filter;
    }
    if (filter.op == QLatin1String("is")) {
        static const QStringList allowed = {QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("false"),
                                            QStringLiteral("unknown")};
        if (!allowed.contains(value.toLower())) return std::nullopt;
        // Stored in lower case, so "is.NULL" and "is.null" give the same filter.
        filter.value = value.toLower();
        return filter;
    }
    // Inside a logic tree commas and parentheses are separators, so values may be quoted to
    // contain them. A filter standing alone has no such need and keeps its quotes as part of the
    // value.
    if (inTree) {
        auto unquoted = unquote(value);
        if (!unquoted) return std::nullopt;
        filter.value = *unquoted;
    } else {
        filter.value = value;
    }
    return filter;
}

// Expects the text from its opening to its closing parenthesis.
// "(a.eq.1,not.or(b.gt.2,c.is.null))" gives two children: the filter on a, and a negated or-tree
// of two filters.
std::optional<LogicTree> parseTree(bool isOr, bool negate, const QString& text, int depth)
{
    if (depth > kMaxDepth || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')'))) return std::nullopt;
    const auto parts = splitTopLevel(text.mid(1, text.size() - 2));
    if (!parts) return std::nullopt;
    LogicTree tree;
    tree.isOr = isOr;
    tree.negate = negate;
    for (const QString& raw : *parts) {
        QString part = raw.trimmed();
        bool subNegate = false;
        // Strips a "not." that stands before a group. A single filter carries its negation after
        // the column, as in a.not.eq.1, and parseFilterText handles that.
        if (part.startsWith(QLatin1String("not.and(")) || part.startsWith(QLatin1String("not.or("))) {
            subNegate = true;
            part = part.mid(4);
        }
        if (part.startsWith(QLatin1String("and(")) || part.startsWith(QLatin1String("or("))) {
            const bool subOr = part.startsWith(QLatin1String("or("));
            // Skips the keyword but keeps the parenthesis that the recursive call requires.
            auto sub = parseTree(subOr, subNegate, part.mid(subOr ? 2 : 3), depth + 1);
            if (!sub) return std::nullopt;
            tree.children.append(*sub);
            continue;
        }
        const qsizetype dot = part.indexOf(QLatin1Char('.'));
        // Also rejects "()", whose single empty piece has no dot.
        if (dot <= 0) return std::nullopt;
        auto column = parseName(part.left(dot));
        if (!column) return std::nullopt;
        auto filter = parseFilterText(*column, part.mid(dot + 1), true);
        if (!filter) return std::nullopt;
        tree.children.append(*filter);
    }
    if (tree.children.isEmpty()) return std::nullopt;
    return tree;
}
}  // namespace

Parsed<QList<SelectItem>> parseSelect(const QString& text)
{
    Parsed<QList<SelectItem>> out;
    // A missing selection means every column, but an error still quotes the text as it was
    // received.
    out.value = parseSelectList(text.isEmpty() ? QStringLiteral("*") : text, 0);
    if (!out.value) out.error = syntax(QStringLiteral("select"), text);
    return out;
}

Parsed<Filter> parseFilter(const QString& column, const QString& text)
{
    Parsed<Filter> out;
    // A bad column name leaves the value unset just as a bad filter text does, so both end in the
    // same error.
    if (parseName(column)) out.value = parseFilterText(column, text, false);
    if (!out.value) out.error = syntax(column, text);
    return out;
}

Parsed<LogicTree> parseLogic(bool isOr, bool negate, const QString& text)
{
    Parsed<LogicTree> out;
    // The text begins at the parenthesis; the and/or keyword and its negation arrive as arguments.
    out.value = parseTree(isOr, negate, text, 0);
    if (!out.value) out.error = syntax(isOr ? QStringLiteral("or") : QStringLiteral("and"), text);
    return out;
}

// Each term is a column followed by optional words: "name.desc.nullslast,id" gives two terms, the
// second with default directions. When words contradict each other, the last one wins.
Parsed<QList<OrderTerm>> parseOrder(const QString& text)
{
    Parsed<QList<OrderTerm>> out;
    QList<OrderTerm> terms;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        QStringList words = raw.trimmed().split(QLatin1Char('.'));
        OrderTerm term;
        // Splitting yields at least one word, so takeFirst is valid even for empty text, which
        // then fails as an empty name.
        auto column = parseName(words.takeFirst());
        if (!column) {
            out.error = syntax(QStringLiteral("order"), text);
            return out;
        }
        term.column = *column;
        for (const QString& word : words) {
            if (word == QLatin1String("asc")) term.descending = false;
            else if (word == QLatin1String("desc")) term.descending = true;
            else if (word == QLatin1String("nullsfirst")) term.nullsFirst = true;
            else if (word == QLatin1String("nullslast")) term.nullsFirst = false;
            else {
                out.error = syntax(QStringLiteral("order"), text);
                return out;
            }
        }
        terms.append(term);
    }
    // Set after the last term has parsed, so an error never comes with a partial list.
    out.value = terms;
    return out;
}

}  // namespace orvo::standin
