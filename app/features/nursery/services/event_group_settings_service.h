// The attendance threshold a contact group or a class has at an event, and
// the judgement of a day's count against it. Writes log and rethrow (bad
// thresholds as std::invalid_argument); reads log and give none or empty.
// Used on the database's thread.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

namespace db {
class AppDatabaseBase;
}  // namespace db

struct EventGroupSettings {
    qint64 id = 0;
    qint64 eventId = 0;
    std::optional<qint64> groupId;
    std::optional<qint64> studentGroupId;
    QString thresholdType;
    std::optional<double> percentageThreshold;
    std::optional<qint64> minimumCountThreshold;
    bool applyToRecurringInstances = false;
};

// A contact group or a class; one of the two is given.
struct GroupRef {
    std::optional<qint64> groupId;
    std::optional<qint64> studentGroupId;
};

class EventGroupSettingsService {
public:
    explicit EventGroupSettingsService(db::AppDatabaseBase& db) : db_(db) {}

    // None also when the group has more than one live row.
    [[nodiscard]] std::optional<EventGroupSettings> getSettingsForGroup(qint64 eventId, const GroupRef& group) const;
    [[nodiscard]] std::vector<EventGroupSettings> getSettingsForEvent(qint64 eventId) const;
    qint64 createGroupSettings(qint64 eventId, const QString& thresholdType, std::optional<double> percentageThreshold,
                               std::optional<qint64> minimumCountThreshold, bool applyToRecurringInstances,
                               const GroupRef& group);

    [[nodiscard]] static bool meetsThreshold(const QString& thresholdType, qint64 presentCount, qint64 totalMembers,
                                             std::optional<double> percentageThreshold,
                                             std::optional<qint64> minimumCountThreshold);
    // "present", "partial" (only without a threshold) or "absent".
    [[nodiscard]] static QString determineGroupStatus(const QString& thresholdType, qint64 presentCount,
                                                      qint64 totalMembers, std::optional<double> percentageThreshold,
                                                      std::optional<qint64> minimumCountThreshold);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
