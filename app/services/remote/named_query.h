// A statement written with named parameters ("@username") as the remote
// queries are, sent with every value bound as a positional parameter
// ($1, $2 ...): values never become SQL text. Not shared between threads.
#pragma once

#include <QString>
#include <QVariant>

#include <pqxx/transaction_base>

#include <string>
#include <utility>
#include <vector>

namespace orvo {

class NamedQuery {
public:
    explicit NamedQuery(QString sql);

    // Binds `value` to "@name"; a null QVariant is SQL NULL. Returns *this.
    NamedQuery& bind(const QString& name, const QVariant& value);

    // The statement with "@name" replaced by "$n", and the names in order.
    // "@" inside quoted text, quoted identifiers and comments is left alone.
    [[nodiscard]] static std::pair<std::string, std::vector<QString>> toPositional(const QString& sql);

    // Runs the statement in `tx`. Throws std::invalid_argument when a name in
    // the statement has no value or a bound value is not used.
    pqxx::result exec(pqxx::transaction_base& tx) const;

private:
    QString sql_;
    std::vector<std::pair<QString, QVariant>> values_;
};

}  // namespace orvo
