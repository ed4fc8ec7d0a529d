// Fills the service locator at start and refreshes the per-user entries when
// another user's database is opened. UI thread.
#pragma once

#include <QString>

#include <functional>

namespace orvo {

// Registers the process's services once; a second call changes nothing.
void setupInjector();

// Begins `username`'s session: opens the user's file (ending another user's
// session first) and loads its money settings; a failure ends the new session
// and reaches the caller. Then refreshes the business-module switches (a
// failure there is logged, not passed on).
void reinitializeDatabaseForUser(const QString& username);

// How the module switches are re-read after a user change; set by the
// feature framework at start-up. Nothing runs until one is set.
void setFeatureRefreshAfterUserChange(std::function<void()> refresh);

}  // namespace orvo
