// Fills the service locator at start and refreshes the per-user entries when
// another user's database is opened. UI thread.
#pragma once

#include <QString>

#include <functional>

namespace orvo {

// Registers the process's services once; a second call changes nothing.
void setupInjector();

// Opens `username`'s database (closing another user's first; a failure
// reaches the caller), registers the per-user services again and refreshes
// the business-module switches (a failure there is logged, not passed on).
void reinitializeDatabaseForUser(const QString& username);

// How the module switches are re-read after a user change; set by the
// feature framework at start-up. Nothing runs until one is set.
void setFeatureRefreshAfterUserChange(std::function<void()> refresh);

}  // namespace orvo
