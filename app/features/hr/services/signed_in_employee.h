// Who the signed-in user is among the employees: the one live employee whose
// e-mail is the user's sign-in e-mail (blanks and case ignored). None when
// the e-mail is unknown, no employee has it, or several do, so a decision
// never names the wrong person. Any thread with a context over its own
// connection.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <optional>

namespace orvo {

class SignedInEmployee : public HrService {
public:
    using HrService::HrService;

    // The employee's id; a failed read logs and answers none.
    [[nodiscard]] std::optional<QString> employeeId() const;
    // The user name that signs in as the holder of `employeeEmail`: the part
    // before the "@" when the address is of the signed-in user's sign-in
    // domain; none otherwise.
    [[nodiscard]] std::optional<QString> signInNameOf(const std::optional<QString>& employeeEmail) const;
    // The signed-in user's own sign-in address, when known.
    [[nodiscard]] std::optional<QString> signedInEmail() const;
};

}  // namespace orvo
