/*
 * Compares the signed-in employee's leave requests with the statuses read last time and reports
 * the ones newly decided. Commits to the watched tables start a zero-delay timer, whose timeout
 * runs check(). The first check that finds an employee only records statuses, and later ones tell.
 */
#include "app/features/hr/services/leave_decision_notices.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "base/sqlite/connection.h"

#include <QPointer>
#include <QTimer>

namespace orvo {

LeaveDecisionNotices::LeaveDecisionNotices(HrServiceContext context, Tell tell, QObject* parent)
    : QObject(parent), context_(std::move(context)), tell_(std::move(tell))
{
    // A pull writes in short batches: one reading per turn of the loop.
    batch_ = new QTimer(this);
    // Starting a running timer restarts it, so several commits within one turn of the event loop
    // end in a single check.
    batch_->setSingleShot(true);
    batch_->setInterval(0);
    connect(batch_, &QTimer::timeout, this, &LeaveDecisionNotices::check);
    // The callback holds only this guarded pointer, not the object itself: once the timer is
    // destroyed, a late change does nothing.
    QPointer<QTimer> guard(batch_);
    changes_ = std::make_unique<sql::ChangeSubscription>(
        context_.database().connection().subscribe([guard](const QSet<QString>& tables) {
            // Employees are watched too, because the signed-in user may become an employee only
            // when a pull brings her record.
            if (guard && (tables.contains(QStringLiteral("leave_requests")) ||
                          tables.contains(QStringLiteral("employees"))))
                guard->start();
        }));
    // Read after subscribing, so a commit that lands between the two still starts the timer.
    check();
}

LeaveDecisionNotices::~LeaveDecisionNotices() = default;

void LeaveDecisionNotices::check()
{
    const auto self = SignedInEmployee(context_).employeeId();
    if (!self) return;  // not an employee (yet): nothing of hers to tell
    LeaveService leave(context_);
    // The old value is kept before the flag is set. Without an employee the method has already
    // returned, so recording starts only once there is one.
    const bool telling = seeded_;
    seeded_ = true;
    for (const LeaveRequest& request : leave.getEmployeeLeaveRequests(*self)) {
        // operator[] creates an empty entry for a request not seen before. The old status is
        // copied out because the reference is overwritten next.
        QString& known = statuses_[request.id];
        const QString before = known;
        known = request.status;
        const bool decided =
            request.status == QLatin1String("approved") || request.status == QLatin1String("rejected");
        if (!telling || before == request.status || !decided) continue;
        // Pending to approved is told, and so is a new request that arrives already rejected
        // (empty before). A change from approved to rejected is not.
        if (!before.isEmpty() && before != QLatin1String("pending")) continue;
        LeaveDecisionNotice notice;
        notice.requestId = request.id;
        notice.approved = request.isApproved();
        const auto type = leave.getLeaveTypeById(request.leaveTypeId);
        notice.leaveType = type ? type->name : QString();
        const auto days = request.leaveDays();
        if (!days.empty()) {
            // The days are in ascending order, so the first and last elements bound the leave.
            // With no days both dates stay invalid.
            notice.firstDay = *days.begin();
            notice.lastDay = *days.rbegin();
        }
        notice.days = request.daysRequested;
        told_.push_back(notice);
        AppLogger::i(QStringLiteral("Told the requester of the decision on leave request ") + request.id);
        if (tell_) tell_(notice);
    }
}

}  // namespace orvo

#include "moc_leave_decision_notices.cpp"
