// Tells the signed-in employee when a leave request of hers is decided
// elsewhere and the decision reaches her file (a sync's pull): once per
// decision, through the notice the composition binds. What the file holds
// when the notices begin is taken as already known, so a fresh start tells
// nothing old; a request seen pending and then decided is told. Lives on the
// UI thread for as long as the user's session; follows the file's committed
// writes to leave requests.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace orvo {

namespace sql {
class ChangeSubscription;
}

// One decision to tell, in the file's own words (the page words it).
struct LeaveDecisionNotice {
    QString requestId;
    bool approved = false;
    QString leaveType;  // empty when the type is unknown here
    QDate firstDay;
    QDate lastDay;
    double days = 0;
};

class LeaveDecisionNotices : public QObject {
    Q_OBJECT
public:
    using Tell = std::function<void(const LeaveDecisionNotice&)>;

    LeaveDecisionNotices(HrServiceContext context, Tell tell, QObject* parent = nullptr);
    ~LeaveDecisionNotices() override;

    // Reads the employee's requests now and tells what was decided since
    // the last reading.
    void check();
    // Every notice given so far, oldest first.
    [[nodiscard]] const std::vector<LeaveDecisionNotice>& told() const { return told_; }

private:
    HrServiceContext context_;
    Tell tell_;
    bool seeded_ = false;
    std::map<QString, QString> statuses_;  // request id -> status last read
    std::vector<LeaveDecisionNotice> told_;
    QTimer* batch_ = nullptr;
    std::unique_ptr<sql::ChangeSubscription> changes_;
};

}  // namespace orvo
