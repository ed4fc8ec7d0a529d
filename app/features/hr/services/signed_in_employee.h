// Who the signed-in user is among the employees: the one live employee whose
// e-mail is the user's sign-in e-mail (blanks and case ignored). None when
// the e-mail is unknown, no employee has it, or several do, so a decision
// never names the wrong person. Any thread with a context over its own
// connection.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <optional>

namespace orvo {

class SignedInEmployee {
public:
    explicit SignedInEmployee(HrServiceContext context) : context_(std::move(context)) {}

    // The employee's id; a failed read logs and answers none.
    [[nodiscard]] std::optional<QString> employeeId() const;

private:
    HrServiceContext context_;
};

}  // namespace orvo
