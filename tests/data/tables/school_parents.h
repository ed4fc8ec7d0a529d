// Parent and sibling rows of the school and attendance tables with the least
// each table takes, for the table tests. Free functions over a LocalBusinessFile.
#pragma once

#include "tests/data/tables/local_business_file.h"
#include "app/data/tables/school_tables.h"

#include <optional>

namespace orvo::test {

// A local midnight in March 2024.
[[nodiscard]] sql::DateTime schoolDay(int day);

qint64 addEvent(LocalBusinessFile& f, const QString& name = QStringLiteral("Morning class"));
qint64 addSubject(LocalBusinessFile& f);
// 10 members, 7 present, 3 absent on schoolDay(4).
qint64 addStats(LocalBusinessFile& f, qint64 eventId);
qint64 addAlert(LocalBusinessFile& f, qint64 statsId, qint64 eventId);
qint64 addAggregate(LocalBusinessFile& f, const std::optional<qint64>& studentGroupId);
// With its customer "c-sub" and product "p-sub".
qint64 addSubscription(LocalBusinessFile& f);
// The seven required student fields plus an optional external student code.
[[nodiscard]] db::StudentsCompanion studentWithCode(const QString& firstName, const std::optional<QString>& code);

}  // namespace orvo::test
