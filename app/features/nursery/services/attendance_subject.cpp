/*
 * Answers display and subscription questions from references already resolved, without any lookup
 * of its own.
 */
#include "app/features/nursery/services/attendance_subject.h"

namespace orvo {

SubjectType AttendanceSubject::typeFromText(const QString& text)
{
    return text == QLatin1String("individual") ? SubjectType::individual : SubjectType::group;
}

QString AttendanceSubject::displayName() const
{
    if (type == SubjectType::group) {
        // The contact group goes before the class when both are set.
        if (group) return group->name;
        if (studentGroup) return studentGroup->name;
    } else {
        if (individualContact) return individualContact->name;
        // Reached for a student whose parent contact was not resolved; id 12 gives "Student #12".
        if (studentId) return QStringLiteral("Student #%1").arg(*studentId);
    }
    return QStringLiteral("Unknown");
}

bool AttendanceSubject::hasActiveSubscription(const QDateTime& now) const
{
    // No subscription counts as not active.
    return subscription && subscription->isCurrentlyActive(now);
}

bool AttendanceSubject::hasActiveSubscription() const { return subscription && subscription->isCurrentlyActive(); }

}  // namespace orvo
