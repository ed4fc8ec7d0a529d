// The attendance figures of one contact's own attendance subjects (those
// naming the contact and no student): counts by status over a period, and
// the events the subjects are linked to. Reads only; failures are logged and
// give neutral answers. Used on the database's thread.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;

class GenericAttendanceService {
public:
    explicit GenericAttendanceService(AppDatabase& db) : db_(db) {}

    // "present", "absent", "late", "excused" and "total", plus a key for any
    // other status (in lower case); records dated from start to end inclusive.
    [[nodiscard]] QMap<QString, int> getAttendanceStatsForContact(const QString& contactId, const QDateTime& start,
                                                                  const QDateTime& end) const;
    // Distinct ids of the events linked (links not deleted) to the subjects.
    [[nodiscard]] std::vector<qint64> getEventIdsForContact(const QString& contactId) const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
