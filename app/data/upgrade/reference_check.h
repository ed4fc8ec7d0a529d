// Guards an upgrade step against losing references: counts, for the
// references the current schema declares (child column -> parent id), the
// values that point at no row, before and after a change. A change may keep
// the dangling references an older file already had (they stay visible), but
// never add one.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace orvo::sql {
class Connection;
}

namespace orvo {

class ReferenceCheck {
public:
    struct Reference {
        QString table;
        QString column;
        QString parent;
    };

    // Takes the counts of the references from or into `tables` (all when empty).
    ReferenceCheck(sql::Connection& c, const QSet<QString>& tables = {});
    // Throws when any of them now counts more dangling values than before.
    void verify() const;

    // The references declared by the current schema.
    [[nodiscard]] static const std::vector<Reference>& currentReferences();
    // Values of `reference` that name no parent row; -1 when not measurable
    // (a table or column missing).
    [[nodiscard]] static qint64 dangling(sql::Connection& c, const Reference& reference);
    // After the whole schema is current: PRAGMA foreign_key_check per child table.
    [[nodiscard]] static QHash<QString, qint64> foreignKeyViolations(sql::Connection& c);
    // The same counts as foreignKeyViolations, taken by value before the schema is current.
    [[nodiscard]] QHash<QString, qint64> danglingByTable() const;

private:
    sql::Connection& c_;
    std::vector<Reference> scope_;
    std::vector<qint64> before_;
};

}  // namespace orvo
