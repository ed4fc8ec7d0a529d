/*
 * Stores the attendance threshold of a contact group or class at an event and judges a head count
 * against such a threshold. Both reads share one column list and one row decoder and leave out
 * rows with deleted_at set. Creation checks the numbers the threshold type relies on before it
 * inserts anything. The judging functions use no database: determineGroupStatus settles the type
 * "none" itself and passes the other types to meetsThreshold.
 */
#include "app/features/nursery/services/event_group_settings_service.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/tables/app_database_base.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"

#include <QDateTime>

#include <stdexcept>

namespace orvo {
namespace {

// settingsOf reads these columns by position, 0 to 7, so a change of order here must be made there
// too. The trailing space lets callers append their WHERE clause directly.
constexpr const char* kSettingsColumns =
    "SELECT id, event_id, group_id, student_group_id, threshold_type, percentage_threshold, "
    "minimum_count_threshold, apply_to_recurring_instances FROM event_group_settings ";

// Keeps NULL apart from a stored 0: the first gives no value, the second a value of 0.
std::optional<qint64> optionalInteger(const sql::SqlValue& value)
{
    return value.isNull() ? std::nullopt : std::optional(value.integer());
}

EventGroupSettings settingsOf(const sql::ResultRow& row)
{
    EventGroupSettings s;
    s.id = row.valueAt(0).integer();
    s.eventId = row.valueAt(1).integer();
    s.groupId = optionalInteger(row.valueAt(2));
    s.studentGroupId = optionalInteger(row.valueAt(3));
    // A NULL type reads as "none", which meetsThreshold accepts for whatever count it is given.
    s.thresholdType = row.valueAt(4).isNull() ? QStringLiteral("none") : row.valueAt(4).text();
    if (!row.valueAt(5).isNull()) s.percentageThreshold = row.valueAt(5).real();
    s.minimumCountThreshold = optionalInteger(row.valueAt(6));
    s.applyToRecurringInstances = !row.valueAt(7).isNull() && row.valueAt(7).integer() != 0;
    return s;
}

sql::SqlValue orNull(const std::optional<qint64>& value) { return value ? sql::SqlValue(*value) : sql::SqlValue(); }

// The conversion to double comes before the division, so 3 of 4 gives 75.0 rather than 0. A total
// below 1 gives 0.0 instead of dividing by zero, so an empty group still meets a threshold of 0
// percent.
double percentOf(qint64 present, qint64 total) { return total < 1 ? 0.0 : double(present) / double(total) * 100.0; }

}  // namespace

std::optional<EventGroupSettings> EventGroupSettingsService::getSettingsForGroup(qint64 eventId,
                                                                                 const GroupRef& group) const
{
    return readOrEmpty(QStringLiteral("Error getting settings for group"), [&]() -> std::optional<EventGroupSettings> {
        if (!group.groupId && !group.studentGroupId) throw std::invalid_argument("No group given");
        // If both ids are set, groupId wins. The column name and the bound value are chosen by the
        // same test and have to stay in step, or an id would be compared with the wrong column.
        const auto rows = db_.connection().query(
            std::string(kSettingsColumns) + "WHERE event_id = ? AND deleted_at IS NULL AND " +
                (group.groupId ? "group_id = ?" : "student_group_id = ?"),
            {eventId, group.groupId ? *group.groupId : *group.studentGroupId});
        if (rows.size() > 1) throw std::runtime_error("More than one settings row for the group");
        if (rows.empty()) return std::nullopt;
        return settingsOf(rows.front());
    });
}

std::vector<EventGroupSettings> EventGroupSettingsService::getSettingsForEvent(qint64 eventId) const
{
    return readOrEmpty(QStringLiteral("Error getting settings for event %1").arg(eventId), [&] {
        std::vector<EventGroupSettings> list;
        for (const auto& row : db_.connection().query(
                 std::string(kSettingsColumns) + "WHERE event_id = ? AND deleted_at IS NULL ORDER BY id", {eventId}))
            list.push_back(settingsOf(row));
        return list;
    });
}

qint64 EventGroupSettingsService::createGroupSettings(qint64 eventId, const QString& thresholdType,
                                                      std::optional<double> percentageThreshold,
                                                      std::optional<qint64> minimumCountThreshold,
                                                      bool applyToRecurringInstances, const GroupRef& group)
{
    AppLogger::i(QStringLiteral("Creating group settings for event %1").arg(eventId));
    return logFailure(QStringLiteral("Error creating group settings"), [&] {
        const std::string type = thresholdType.toStdString();
        // A number is checked where the type uses it. With "percentage", a minimum count passed
        // along is stored as given, and meetsThreshold leaves it out of its answer.
        if (thresholdType == "percentage" || thresholdType == "both") {
            if (!percentageThreshold)
                throw std::invalid_argument("percentageThreshold is required for type: " + type);
            // NaN fails both comparisons, so it is refused by their negation.
            if (!(*percentageThreshold >= 0.0 && *percentageThreshold <= 100.0))
                throw std::invalid_argument("percentageThreshold must be between 0 and 100");
        }
        if (thresholdType == "minimum_count" || thresholdType == "both") {
            if (!minimumCountThreshold)
                throw std::invalid_argument("minimumCountThreshold is required for type: " + type);
            // A minimum of 0 would be met with nobody present, so the smallest accepted value is
            // 1.
            if (*minimumCountThreshold < 1) throw std::invalid_argument("minimumCountThreshold must be at least 1");
        }
        // One reading of the clock serves both created_at and updated_at, so a new row has them
        // equal.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        sql::Connection& c = db_.connection();
        c.execute("INSERT INTO event_group_settings (event_id, group_id, student_group_id, threshold_type, "
                  "percentage_threshold, minimum_count_threshold, apply_to_recurring_instances, created_at, "
                  "updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                  {eventId, orNull(group.groupId), orNull(group.studentGroupId), thresholdType,
                   percentageThreshold ? sql::SqlValue(*percentageThreshold) : sql::SqlValue(),
                   orNull(minimumCountThreshold), applyToRecurringInstances, now, now});
        // Must be read before another insert on this connection, which would replace the id.
        const qint64 id = c.lastInsertRowId();
        AppLogger::i(QStringLiteral("Successfully created group settings with ID: %1").arg(id));
        return id;
    });
}

// Both comparisons include the limit itself, and a missing number fails its own test. For "both"
// with 8 of 10 present, 75 percent and a minimum of 10, the share of 80.0 passes but 8 >= 10 does
// not, so the answer is false.
bool EventGroupSettingsService::meetsThreshold(const QString& thresholdType, qint64 presentCount, qint64 totalMembers,
                                               std::optional<double> percentageThreshold,
                                               std::optional<qint64> minimumCountThreshold)
{
    if (thresholdType == "none") return true;
    const double pct = percentOf(presentCount, totalMembers);
    const bool byPercent = percentageThreshold && pct >= *percentageThreshold;
    const bool byCount = minimumCountThreshold && presentCount >= *minimumCountThreshold;
    if (thresholdType == "percentage") return byPercent;
    if (thresholdType == "minimum_count") return byCount;
    if (thresholdType == "both") return byPercent && byCount;
    // A type that is none of the four known words is not met, whatever the counts.
    return false;
}

QString EventGroupSettingsService::determineGroupStatus(const QString& thresholdType, qint64 presentCount,
                                                        qint64 totalMembers, std::optional<double> percentageThreshold,
                                                        std::optional<qint64> minimumCountThreshold)
{
    if (thresholdType == "none") {
        // Zero is tested before equality, so an empty group with 0 of 0 is "absent" and not
        // "present". Otherwise 5 of 5 gives "present" and 3 of 5 "partial".
        if (presentCount == 0) return QStringLiteral("absent");
        return presentCount == totalMembers ? QStringLiteral("present") : QStringLiteral("partial");
    }
    // With a threshold there is no middle answer: 3 of 10 against 50 percent is "absent" although
    // three came.
    return meetsThreshold(thresholdType, presentCount, totalMembers, percentageThreshold, minimumCountThreshold)
               ? QStringLiteral("present")
               : QStringLiteral("absent");
}

}  // namespace orvo
