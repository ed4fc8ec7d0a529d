/*
 * Builds a map from student id to full name by querying the students table in chunks of distinct
 * ids.
 */
#include "app/features/nursery/services/student_name_reader.h"

#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <algorithm>

namespace orvo {

QHash<qint64, QString> StudentNameReader::read(AppDatabase& db, const std::vector<qint64>& studentIds)
{
    QHash<qint64, QString> names;
    // Works on a sorted copy without duplicates, so repeated ids take up no extra placeholders and
    // the caller's list keeps its order.
    std::vector<qint64> ids = studentIds;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // SQLite's bound-parameter limit is far above what a page asks for, but chunk anyway.
    constexpr std::size_t kChunk = 500;
    // With 1200 distinct ids the chunks hold 500, 500 and 200. An empty list skips the loop, so no
    // "IN ()" is ever built.
    for (std::size_t from = 0; from < ids.size(); from += kChunk) {
        const std::size_t to = std::min(ids.size(), from + kChunk);
        std::string sql = "SELECT id, first_name, last_name FROM students WHERE deleted_at IS NULL AND id IN (";
        sql::Args args;
        for (std::size_t i = from; i < to; ++i) {
            // One placeholder for each bound id, with a comma before all but the chunk's first:
            // three ids give "?,?,?".
            sql += i == from ? "?" : ",?";
            args.emplace_back(ids[i]);
        }
        sql += ")";
        for (const sql::ResultRow& row : db.connection().query(sql, args)) {
            names.insert(row.value(QStringLiteral("id")).integer(), row.value(QStringLiteral("first_name")).text() +
                                                                       QLatin1Char(' ') +
                                                                       row.value(QStringLiteral("last_name")).text());
        }
    }
    return names;
}

}  // namespace orvo
