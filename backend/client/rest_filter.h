// One row condition of a REST query: `column op value`, a negation, or an
// `and`/`or` group of conditions (groups nest). Values are texts; numbers and
// booleans are written as the server reads them. Plain data, any thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvo::backend {

class RestFilter {
public:
    [[nodiscard]] static RestFilter eq(const QString& column, const QVariant& value);
    [[nodiscard]] static RestFilter neq(const QString& column, const QVariant& value);
    [[nodiscard]] static RestFilter gt(const QString& column, const QVariant& value);
    [[nodiscard]] static RestFilter gte(const QString& column, const QVariant& value);
    [[nodiscard]] static RestFilter lt(const QString& column, const QVariant& value);
    [[nodiscard]] static RestFilter lte(const QString& column, const QVariant& value);
    // `*` in a pattern matches any run of characters, as the server reads it.
    [[nodiscard]] static RestFilter like(const QString& column, const QString& pattern);
    [[nodiscard]] static RestFilter ilike(const QString& column, const QString& pattern);
    [[nodiscard]] static RestFilter in(const QString& column, const QStringList& values);
    // `is` takes only null, true, false or unknown; a null QVariant means null.
    [[nodiscard]] static RestFilter is(const QString& column, const QVariant& value);
    [[nodiscard]] static RestFilter anyOf(const QList<RestFilter>& filters);
    [[nodiscard]] static RestFilter allOf(const QList<RestFilter>& filters);
    [[nodiscard]] RestFilter negated() const;

    // As a top-level query pair: ("col", "eq.v"), ("or", "(a.eq.1,b.eq.2)").
    [[nodiscard]] QString key() const;
    [[nodiscard]] QString value() const;
    // As a member of a group: "col.eq.v", "and(a.eq.1,b.eq.2)".
    [[nodiscard]] QString nested() const;

    [[nodiscard]] const QString& column() const { return column_; }
    [[nodiscard]] bool isInList() const { return op_ == QLatin1String("in"); }
    [[nodiscard]] const QStringList& values() const { return values_; }

    // A value inside an `in` list or a group, quoted when the server would
    // otherwise split or misread it.
    [[nodiscard]] static QString quoted(const QString& value);

private:
    [[nodiscard]] static RestFilter make(const QString& column, const QString& op, const QVariant& value);
    [[nodiscard]] QString operand(bool insideGroup) const;

    QString column_;
    QString op_;
    QStringList values_;
    QList<RestFilter> members_;
    bool negated_ = false;
};

}  // namespace orvo::backend
