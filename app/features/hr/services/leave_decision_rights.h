// Who may decide a leave request, and file one for someone else: a user other
// than the requester who is the requester's line manager (a live reporting
// line whose end lies ahead), or the business's main user, who holds every
// right over the business's people. One is always allowed to file one's own
// request, never to decide it. Worked out once from the signed-in user's
// sign-in e-mail and the reporting lines; any thread with a context over its
// own connection.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QSet>
#include <QString>

#include <optional>

namespace orvo {

class LeaveDecisionRights {
public:
    explicit LeaveDecisionRights(HrServiceContext context);

    // The English text that refuses the signed-in user a decision on
    // `requesterId`'s request; none when the user may decide it.
    [[nodiscard]] std::optional<QString> decisionRefusal(const QString& requesterId) const;
    [[nodiscard]] bool mayDecideFor(const QString& requesterId) const { return !decisionRefusal(requesterId); }
    // Whether the user may file leave for `employeeId`: their own, or one
    // they may decide.
    [[nodiscard]] bool mayFileFor(const QString& employeeId) const;
    // Whether the user may file for anyone at all (the main user).
    [[nodiscard]] bool mayFileForEveryone() const { return mainUser_; }

    [[nodiscard]] const std::optional<QString>& signedInEmployee() const { return self_; }

    // The refusals, as the pages show them translated.
    static const char* const kOwnRequest;
    static const char* const kNoRight;

private:
    std::optional<QString> self_;
    bool mainUser_ = false;
    QSet<QString> reports_;  // employees the signed-in employee manages now
};

}  // namespace orvo
