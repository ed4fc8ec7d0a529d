/*
 * Rewrites "@name" placeholders to the "$n" form PostgreSQL takes and sends the values beside the
 * statement as text. bind only collects values; exec does the rewriting, puts the values in the
 * order of the numbers and refuses any mismatch between names and values before the server sees
 * the statement.
 */
#include "app/services/remote/named_query.h"

#include <pqxx/result>
#include <pqxx/prepared_statement>

#include <algorithm>

#include <optional>
#include <stdexcept>

namespace orvo {

namespace {

// A digit or sign after "@" starts no name, so operators such as "@>" pass through unchanged.
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Index just past the quoted run that starts at `i` with `quote`; a doubled
// quote inside stays in the run.
qsizetype skipQuoted(const QString& sql, qsizetype i, QChar quote)
{
    // For 'it''s' the doubled quote is stepped over as a pair and the run ends at the last quote.
    // A run that is never closed reaches to the end of the text.
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != quote) continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

std::optional<std::string> toText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? std::string("true") : std::string("false");
    return value.toString().toStdString();
}

}  // namespace

NamedQuery::NamedQuery(QString sql) : sql_(std::move(sql)) {}

// `name` comes without the "@". Binding a name again replaces its value, so one query can be run
// repeatedly with different values.
NamedQuery& NamedQuery::bind(const QString& name, const QVariant& value)
{
    for (auto& entry : values_) {
        if (entry.first == name) {
            entry.second = value;
            return *this;
        }
    }
    values_.emplace_back(name, value);
    return *this;
}

// Example: "a = @x AND b = @y AND c = @x" becomes "a = $1 AND b = $2 AND c = $1" with the names x,
// y. A repeated name keeps its first number, so its value is sent once.
std::pair<std::string, std::vector<QString>> NamedQuery::toPositional(const QString& sql)
{
    QString out;
    std::vector<QString> names;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = skipQuoted(sql, i, c);
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0) end = sql.size();
        } else if (c == QLatin1Char('@') && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            end = i + 1;
            while (end < sql.size() && isNamePart(sql[end])) ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end()) found = names.insert(names.end(), name);
            out += QLatin1Char('$') + QString::number(found - names.begin() + 1);
            i = end;
            continue;
        }
        // Copies one plain character, or a whole quoted run or comment, so that an "@" inside it
        // is never looked at.
        out += sql.mid(i, end - i);
        i = end;
    }
    return {out.toStdString(), names};
}

pqxx::result NamedQuery::exec(pqxx::transaction_base& tx) const
{
    const auto [statement, names] = toPositional(sql_);
    std::vector<std::optional<std::string>> texts;
    texts.reserve(names.size());
    // Follows the order of the numbers, not that of the bind calls: texts[0] belongs to $1.
    for (const QString& name : names) {
        auto bound = std::find_if(values_.begin(), values_.end(), [&](const auto& v) { return v.first == name; });
        if (bound == values_.end()) throw std::invalid_argument("no value bound for @" + name.toStdString());
        texts.push_back(toText(bound->second));
    }
    for (const auto& value : values_) {
        if (std::find(names.begin(), names.end(), value.first) == names.end())
            throw std::invalid_argument("bound value @" + value.first.toStdString() + " is not used");
    }
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    // Taken only once `texts` is complete, since the pointers lead into its strings, which must
    // stay unchanged until the call returns. A null pointer is sent as SQL NULL, unlike an empty
    // string.
    for (const auto& text : texts) pointers.push_back(text ? text->c_str() : nullptr);
    return tx.exec_params(statement, pqxx::prepare::make_dynamic_params(pointers));
}

}  // namespace orvo
