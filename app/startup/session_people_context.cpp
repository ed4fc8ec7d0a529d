/*
 * Builds the people context from the current session at each call and keeps nothing between calls.
 */
#include "app/startup/session_people_context.h"

#include "app/core/env_config.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/services/remote/postgres_service.h"

namespace orvo {

HrServiceContext sessionPeopleContext()
{
    const auto session = UserSession::current();
    if (!session) throw NoOpenDatabaseError();
    // The main-user question is passed as a function, so the account service is consulted when it
    // is asked, not here.
    return HrServiceContext::forSession(*session, EnvConfig::current().value(QStringLiteral("AUTH_EMAIL_DOMAIN")),
                                        [] { return PostgresService::instance().isMainUser(); });
}

}  // namespace orvo
