// The REST layer's query language, parsed into trees: select lists with
// embedded resources, horizontal filters with `not.` and `or`/`and` trees,
// and `order` terms. Pure parsing with no database; bad syntax is an error
// the server answers with 400 rather than a guess.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace orvo::standin {

struct QueryError {
    QString message;
    QString details;
};

struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    QString name;     // column or related table
    QString alias;    // "alias:name"
    QString cast;     // "name::text"
    QString hint;     // "table!hint(...)"
    bool inner = false;
    QList<SelectItem> children;
};

struct Filter {
    QString column;
    QString op;        // eq neq gt gte lt lte like ilike in is
    bool negate = false;
    QString value;
    QStringList list;  // for in
};

struct LogicTree;
using Condition = std::variant<Filter, LogicTree>;

struct LogicTree {
    bool isOr = false;
    bool negate = false;
    QList<Condition> children;
};

struct OrderTerm {
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

template <typename T>
struct Parsed {
    std::optional<T> value;
    QueryError error;
    [[nodiscard]] bool ok() const { return value.has_value(); }
};

[[nodiscard]] Parsed<QList<SelectItem>> parseSelect(const QString& text);
// The value of "column=<text>": "op.value" or "not.op.value".
[[nodiscard]] Parsed<Filter> parseFilter(const QString& column, const QString& text);
// The value of "or=" / "and=": "(cond,cond,...)"; `negate` from a "not.or" key.
[[nodiscard]] Parsed<LogicTree> parseLogic(bool isOr, bool negate, const QString& text);
[[nodiscard]] Parsed<QList<OrderTerm>> parseOrder(const QString& text);

}  // namespace orvo::standin
