// Who may decide a leave request, and file one for someone else: a user other
// than the requester who is the requester's line manager (a live reporting
// line whose end lies ahead), or a user with people-management rights (the
// business's main user). One is always allowed to file one's own request,
// and never to decide it, save for the one request nobody else could decide:
// that of a requester with no manager who is herself the only holder of the
// rights (the director who owns the business). So someone can always decide.
// Worked out once from the signed-in user's sign-in e-mail and the reporting
// lines; any thread with a context over its own connection.
#pragma once

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/services/people_record_rights.h"

#include <QString>
#include <QStringList>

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
    // Whether the user may file for anyone at all (people-management rights).
    [[nodiscard]] bool mayFileForEveryone() const { return people_.hasPeopleRights(); }

    // Who decides `requesterId`'s requests: the full names of her current
    // line managers; empty when she has none, so the users with
    // people-management rights decide.
    [[nodiscard]] QStringList decidersOf(const QString& requesterId) const;

    [[nodiscard]] const std::optional<QString>& signedInEmployee() const { return people_.signedInEmployee(); }
    [[nodiscard]] const PeopleRecordRights& people() const { return people_; }

    // The refusals, as the pages show them translated.
    static const char* const kOwnRequest;
    static const char* const kNoRight;

private:
    HrServiceContext context_;
    PeopleRecordRights people_;
};

}  // namespace orvo
