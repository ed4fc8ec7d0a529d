// Who is expected at attendance events: the subjects (a contact, a student
// through its parent, a subscription's customer) and their links to events.
// One live subject per student, per subscription and per contact's own
// subject, and one live link per event and subject: each write looks and
// writes in one transaction, so a second caller gets the row the first made.
// Writes log and rethrow; reads log and give none or empty. Used on the
// database's thread.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace orvo {

namespace db {
class AppDatabaseBase;
}  // namespace db

class AttendanceSubjectService {
public:
    explicit AttendanceSubjectService(db::AppDatabaseBase& db) : db_(db) {}

    // The live subject of the student, else of the subscription, else the
    // contact's own subject (no student); a new one when there is none.
    qint64 createIndividualSubject(const std::optional<QString>& contactId, std::optional<qint64> studentId = {},
                                   std::optional<qint64> subscriptionId = {});
    // The live link of the pair when there is one (its starting date kept),
    // else a new link starting on the given date or, without one, on the
    // event's first day from today.
    qint64 linkSubjectToEvent(qint64 eventId, qint64 subjectId, std::optional<QDateTime> startingDate = {});
    // Archives every live link of the pair; nothing to do is not a failure.
    void unlinkSubjectFromEvent(qint64 eventId, qint64 subjectId);

    // Live subjects with a live link to the event, each once, in table order.
    [[nodiscard]] std::vector<qint64> getSubjectIdsForEvent(qint64 eventId) const;
    // Subject id to its live link's starting date (invalid when none).
    [[nodiscard]] QMap<qint64, QDateTime> getStartingDatesForEvent(qint64 eventId) const;

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
