// Whoever is expected at attendance events, resolved for display: the row of
// `attendance_subjects` with its contact, contact group, class and
// subscription looked up. A reference that cannot be found stays empty.
// Pure value, any thread.
#pragma once

#include "app/features/nursery/models/student_group.h"
#include "app/features/recurring/models/subscription.h"
#include "app/models/contact.h"
#include "app/models/group.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

enum class SubjectType { individual, group };

struct AttendanceSubject {
    qint64 id = 0;
    std::optional<qint64> remoteId;
    SubjectType type = SubjectType::individual;
    // For a student subject, the student's parent contact.
    std::optional<Contact> individualContact;
    std::optional<qint64> studentId;
    std::optional<Group> group;
    std::optional<StudentGroup> studentGroup;
    std::optional<Subscription> subscription;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool isPushed = false;

    // "individual" reads as individual, any other stored text as group.
    [[nodiscard]] static SubjectType typeFromText(const QString& text);
    // The group's or class's name; the contact's name, else "Student #<id>";
    // "Unknown" otherwise.
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] bool hasActiveSubscription(const QDateTime& now) const;
    [[nodiscard]] bool hasActiveSubscription() const;
};

}  // namespace orvo
