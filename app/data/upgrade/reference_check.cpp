/*
 * Finds the child-to-parent references in the column constraints of the current schema and counts,
 * for each, the values that name no parent row. The constructor takes the counts, so the object
 * must be built before the change it guards; verify then recounts the same references and throws
 * on an increase. The connection is held by reference and must outlive the object.
 * foreignKeyViolations keeps no state and asks SQLite's own check instead.
 */
#include "app/data/upgrade/reference_check.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/upgrade/legacy_schema.h"

#include <QRegularExpression>

#include <stdexcept>

namespace orvo {

ReferenceCheck::ReferenceCheck(sql::Connection& c, const QSet<QString>& tables) : c_(c)
{
    for (const Reference& reference : currentReferences()) {
        if (!tables.isEmpty() && !tables.contains(reference.table) && !tables.contains(reference.parent)) continue;
        // scope_ and before_ grow together: the count at an index belongs to the reference at that
        // index.
        scope_.push_back(reference);
        before_.push_back(dangling(c, reference));
    }
}

void ReferenceCheck::verify() const
{
    for (std::size_t i = 0; i < scope_.size(); ++i) {
        const qint64 after = dangling(c_, scope_[i]);
        // A reference that could not be measured before (-1) counts as 0, so if the change creates
        // its table or column, each dangling value found there is new. A count that went from 3 to
        // 5 is reported as 2 more.
        const qint64 before = qMax<qint64>(before_[i], 0);
        if (after > before) {
            throw std::runtime_error(QStringLiteral("%1.%2 would point at %3 more missing %4 rows than before")
                                         .arg(scope_[i].table, scope_[i].column)
                                         .arg(after - before)
                                         .arg(scope_[i].parent)
                                         .toStdString());
        }
    }
}

QHash<QString, qint64> ReferenceCheck::danglingByTable() const
{
    QHash<QString, qint64> counts;
    for (std::size_t i = 0; i < scope_.size(); ++i) {
        // Skips the -1 of unmeasured references, which would lower the sum. Two columns of one
        // table with 2 and 3 dangling values give 5.
        if (before_[i] > 0) counts[scope_[i].table] += before_[i];
    }
    return counts;
}

const std::vector<ReferenceCheck::Reference>& ReferenceCheck::currentReferences()
{
    static const std::vector<Reference> references = [] {
        // Matches references to a column named id, with or without quotes round the table: "TEXT
        // REFERENCES warehouses(id)" yields warehouses.
        static const QRegularExpression pattern(QStringLiteral("REFERENCES\\s+\"?(\\w+)\"?\\s*\\(\\s*id\\s*\\)"));
        std::vector<Reference> found;
        for (const sql::TableInfo* info : db::AppDatabaseBase::allTables()) {
            for (const sql::ColumnInfo& column : info->columns) {
                if (!column.constraint) continue;
                const auto match = pattern.match(QString::fromUtf8(column.constraint));
                if (match.hasMatch()) {
                    found.push_back({QString::fromLatin1(info->name), QString::fromLatin1(column.name),
                                     match.captured(1)});
                }
            }
        }
        return found;
    }();
    return references;
}

// The filter on NULL parent ids matters: NOT IN against a set that holds a NULL is never true, so
// one such row would turn the count into 0.
qint64 ReferenceCheck::dangling(sql::Connection& c, const Reference& reference)
{
    if (!LegacySchema::hasColumn(c, reference.table, reference.column) ||
        !LegacySchema::hasColumn(c, reference.parent, QStringLiteral("id"))) {
        return -1;
    }
    // NOT IN looks each value up once in an index of the parent ids, whatever
    // the two columns' declared types are in an older form.
    const auto count = c.queryValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\" AS c WHERE c.\"%2\" IS NOT NULL AND "
                                                   "c.\"%2\" NOT IN (SELECT p.id FROM \"%3\" AS p WHERE p.id IS NOT NULL)")
                                        .arg(reference.table, reference.column, reference.parent)
                                        .toStdString());
    return count ? count->integer() : 0;
}

QHash<QString, qint64> ReferenceCheck::foreignKeyViolations(sql::Connection& c)
{
    QHash<QString, qint64> counts;
    for (const auto& row : c.query("PRAGMA foreign_key_check")) counts[row.value(QStringLiteral("table")).text()] += 1;
    return counts;
}

}  // namespace orvo
