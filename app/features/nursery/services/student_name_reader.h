// The "<first name> <last name>" of live students by id, in one query, for
// the screens that title student subjects by the child rather than the
// parent. Deleted or missing students are absent from the answer. Throws on
// a failure. Stateless over the database it is given; its thread.
#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;

class StudentNameReader {
public:
    [[nodiscard]] static QHash<qint64, QString> read(AppDatabase& db, const std::vector<qint64>& studentIds);
};

}  // namespace orvo
