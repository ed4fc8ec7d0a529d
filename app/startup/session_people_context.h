// The people context the composition hands the people module: made over the
// signed-in user's session each time it is asked, so a page made after the
// next sign-in reads that user's file and e-mail. UI thread.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

// The session's file and its user's e-mail at the deployment's
// AUTH_EMAIL_DOMAIN; the main-user question asks the account server's
// answer. Throws NoOpenDatabaseError while nobody is signed in.
[[nodiscard]] HrServiceContext sessionPeopleContext();

}  // namespace orvo
