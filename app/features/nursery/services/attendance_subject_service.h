// Who is expected at attendance events: the subjects (a contact, a student
// through its parent, a subscription's customer) resolved for display, their
// links to events with their starting dates, and a contact group's or a
// class's members linked in one step. A list of subjects reads the contacts,
// classes and subscriptions once, not once per subject.
// One live subject per student, per subscription and per contact's own
// subject, and one live link per event and subject: each write looks and
// writes in one transaction, so a second caller gets the row the first made.
// Writes log and rethrow; reads log and give none or empty. Used on the
// database's thread.
#pragma once

#include "app/features/nursery/services/attendance_subject.h"

#include <QDateTime>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class AttendanceSubjectService {
public:
    explicit AttendanceSubjectService(AppDatabase& db) : db_(db) {}

    // Live subjects, resolved, in table order; none or empty on a failure.
    [[nodiscard]] std::vector<AttendanceSubject> getAllSubjects() const;
    [[nodiscard]] std::optional<AttendanceSubject> getSubjectById(qint64 subjectId) const;
    // Live subjects with a live link to the event, each once.
    [[nodiscard]] std::vector<AttendanceSubject> getSubjectsForEvent(qint64 eventId) const;

    // The live subject of the student, else of the subscription, else the
    // contact's own subject (no student); a new one when there is none.
    qint64 createIndividualSubject(const std::optional<QString>& contactId, std::optional<qint64> studentId = {},
                                   std::optional<qint64> subscriptionId = {});
    // The live subject carrying the subscription, else a new one for its
    // customer; "Subscription not found" for an unknown id.
    qint64 createSubjectFromSubscription(qint64 subscriptionId);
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
    // (subject id, event id) to the live link's starting date.
    [[nodiscard]] QMap<QPair<qint64, qint64>, QDateTime> getStartingDatesForSubjects(
        const std::vector<qint64>& subjectIds) const;
    // The given subjects and the live ones standing for the same student,
    // contact (without a student), contact group or student class: the
    // subject filter shows such twins as one tile, so its choice means all.
    [[nodiscard]] std::vector<qint64> getSameSubjectIds(const std::vector<qint64>& subjectIds) const;
    // Moves the live link's start to the local midnight of the date's day;
    // false when the pair has no live link.
    bool updateStartingDateForLink(qint64 eventId, const QDateTime& date, qint64 subjectId);

    // Links each member (its own subject, made when missing) not yet linked,
    // from the event's first day from today; the number of new links. Stops
    // at the first failure, keeping the links made before it.
    int autoLinkGroupMembersToEvent(qint64 eventId, qint64 groupId);
    int autoLinkStudentGroupMembersToEvent(qint64 eventId, qint64 studentGroupId);

private:
    struct MemberKey {
        std::optional<QString> contactId;
        std::optional<qint64> studentId;
    };
    int linkMembers(qint64 eventId, const std::vector<MemberKey>& members);
    // Links the members `read` gives of a `kind` ("group", "student group") of contacts, logging the walk.
    int autoLinkMembers(qint64 eventId, const QString& kind, qint64 groupId,
                        const std::function<std::vector<MemberKey>()>& read);

    AppDatabase& db_;
};

}  // namespace orvo
