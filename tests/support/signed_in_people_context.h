// The people context of the signed-in user's session, made as the
// composition makes it (sessionPeopleContext) but without asking the account
// server who the main user is: what people pages and services over the
// process's signed-in file are handed in tests and benchmarks.
#pragma once

#include "app/core/env_config.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_service_context.h"

namespace orvo::test {

// Throws NoOpenDatabaseError while nobody is signed in.
[[nodiscard]] inline HrServiceContext signedInPeopleContext()
{
    const auto session = UserSession::current();
    if (!session) throw NoOpenDatabaseError();
    return HrServiceContext::forSession(*session, EnvConfig::current().value(QStringLiteral("AUTH_EMAIL_DOMAIN")), {});
}

}  // namespace orvo::test
