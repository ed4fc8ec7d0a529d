// The student groups a new calendar may be tied to: every active group for
// the account's main user, the groups a user administers for anyone else,
// none while the nursery feature is off. Asking whether the user is the main
// user goes to the remote server, so the offer is read on a worker.
#pragma once

#include "app/data/tables/school_tables.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

struct CalendarGroupOffer {
    bool nurseryEnabled = false;
    bool mainUser = false;
    std::vector<db::StudentGroup> groups;
};

// Whether the signed-in user is the account's main user; may throw. Called on a worker.
using MainUserCheck = std::function<bool()>;

namespace calendar_group_offer {

// Reads the offer on its own connection to the file at `path`; logs each
// step and never throws (a failed check counts as not the main user, failed
// reads offer no group). Any thread.
[[nodiscard]] CalendarGroupOffer read(const QString& path, bool nurseryEnabled, const std::optional<QString>& userId,
                                      const MainUserCheck& isMainUser);

}  // namespace calendar_group_offer

}  // namespace orvo
