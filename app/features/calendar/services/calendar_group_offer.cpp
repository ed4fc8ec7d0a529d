/*
 * Works out which student groups a new calendar can be tied to. read() settles first whether the
 * user is the main one, then whether groups apply at all, and opens its own database connection
 * only if both leave something to look up. Failures end in the log and a smaller offer, so a
 * caller always gets a usable value.
 */
#include "app/features/calendar/services/calendar_group_offer.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/nursery/services/student_group_service.h"

namespace orvo::calendar_group_offer {

namespace {

bool checkMainUser(const std::optional<QString>& userId, const MainUserCheck& isMainUser)
{
    try {
        // An empty check counts as false and is not called.
        const bool main = isMainUser && isMainUser();
        AppLogger::i(QStringLiteral("Current user ID for calendar creation: %1").arg(userId.value_or(QString())));
        AppLogger::i(QStringLiteral("Is main user: %1").arg(main ? QStringLiteral("true") : QStringLiteral("false")));
        return main;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting current user ID"), error);
        return false;
    }
}

}  // namespace

CalendarGroupOffer read(const QString& path, bool nurseryEnabled, const std::optional<QString>& userId,
                        const MainUserCheck& isMainUser)
{
    CalendarGroupOffer offer;
    offer.nurseryEnabled = nurseryEnabled;
    // Asked before the nursery test, so mainUser is filled in even when no groups are read.
    offer.mainUser = checkMainUser(userId, isMainUser);
    if (!nurseryEnabled) {
        AppLogger::i(QStringLiteral("Cannot load groups: nurseryEnabled=false"));
        return offer;
    }
    // Without an id there is nobody to look up as admin. This return is also what makes *userId
    // valid further down.
    if (!offer.mainUser && !userId) return offer;
    try {
        const auto db = AppDatabase::open(path);
        StudentGroupService groups(*db);
        if (offer.mainUser) {
            offer.groups = groups.getActiveGroups();
            AppLogger::i(QStringLiteral("Main user: Found %1 active groups").arg(offer.groups.size()));
        } else {
            offer.groups = groups.getGroupsWhereUserIsAdmin(*userId);
            AppLogger::i(QStringLiteral("Found %1 groups where user is admin").arg(offer.groups.size()));
        }
        db->connection().close();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading groups"), error);
        // Groups already read are dropped if a later step, such as the close, throws.
        offer.groups.clear();
    }
    return offer;
}

}  // namespace orvo::calendar_group_offer
