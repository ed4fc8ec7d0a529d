// Group thresholds on a real business file: what is refused, what is read
// back for a group, and how a day's count is judged against a threshold.
#include "app/data/app_database.h"
#include "app/features/nursery/services/event_group_settings_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace orvo {
namespace {

// Checks the group threshold rules in two ways: a table of counts is judged by two static
// functions without a database, and a fixture opens a business file in a temporary folder for the
// rules that need stored rows. Both static functions get the same inputs from one table row, so
// the yes-or-no verdict and the status word are compared side by side. In the database test the
// refused inputs run first, and the empty list after them shows that a refusal left no row behind
// before the valid rows are counted.
struct ThresholdCase {
    const char* type;
    // Empty means no threshold was given, which differs from 0: at 0.0 a group of 0 of 0 is met,
    // while an empty percentage is not met even by 4 of 4.
    std::optional<double> percent;
    std::optional<qint64> minimum;
    qint64 present;
    qint64 total;
    bool meets;
    const char* status;
};

TEST(EventGroupSettingsJudgement, CountsAgainstThresholds)
{
    // Limits are inclusive. In the two "both" rows 5 of 10 is exactly 50 %, so the minimum
    // decides: 5 passes and 6 fails. With "none" the verdict stays true and the status follows the
    // count alone: 0 is absent, 4 partial, 10 present. An unknown type is not met, even at full
    // attendance.
    const ThresholdCase cases[] = {
        {"percentage", 50.0, {}, 2, 4, true, "present"},
        {"percentage", 50.0, {}, 1, 4, false, "absent"},
        {"minimum_count", {}, 3, 2, 10, false, "absent"},
        {"minimum_count", {}, 3, 3, 10, true, "present"},
        {"both", 50.0, 5, 5, 10, true, "present"},
        {"both", 50.0, 6, 5, 10, false, "absent"},
        {"none", {}, {}, 0, 10, true, "absent"},
        {"none", {}, {}, 4, 10, true, "partial"},
        {"none", {}, {}, 10, 10, true, "present"},
        {"percentage", 0.0, {}, 0, 0, true, "present"},
        {"percentage", {}, {}, 4, 4, false, "absent"},
        {"weekly", 10.0, 1, 4, 4, false, "absent"},
    };
    for (const ThresholdCase& c : cases) {
        const QString type = QString::fromLatin1(c.type);
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.present) + "/" + std::to_string(c.total));
        EXPECT_EQ(EventGroupSettingsService::meetsThreshold(type, c.present, c.total, c.percent, c.minimum), c.meets);
        EXPECT_EQ(EventGroupSettingsService::determineGroupStatus(type, c.present, c.total, c.percent, c.minimum),
                  QString::fromLatin1(c.status));
    }
}

class EventGroupSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        AutoSyncService::instance().resetForTesting();
        // The tests name event 1 and group 7 without inserting either, which the connection
        // accepts only with foreign keys off.
        db->connection().exec("PRAGMA foreign_keys = OFF");
    }
    void TearDown() override { AutoSyncService::instance().resetForTesting(); }

    // Declared before db so that it is destroyed after it: the file is closed before its folder is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
};

TEST_F(EventGroupSettingsTest, RefusesThresholdsOutOfRangeAndReadsOneRowPerGroup)
{
    EventGroupSettingsService service(*db);
    struct Refused {
        const char* type;
        std::optional<double> percent;
        std::optional<qint64> minimum;
        const char* message;
    };
    // NaN compares false with both bounds, so a plain "below 0 or above 100" test would let it
    // through; its row requires the refusal.
    const Refused refused[] = {
        {"percentage", 100.5, {}, "percentageThreshold must be between 0 and 100"},
        {"percentage", -1.0, {}, "percentageThreshold must be between 0 and 100"},
        {"both", std::nan(""), 2, "percentageThreshold must be between 0 and 100"},
        {"percentage", {}, {}, "percentageThreshold is required for type: percentage"},
        {"both", 40.0, {}, "minimumCountThreshold is required for type: both"},
        {"minimum_count", {}, 0, "minimumCountThreshold must be at least 1"},
    };
    for (const Refused& r : refused) {
        try {
            service.createGroupSettings(1, QString::fromLatin1(r.type), r.percent, r.minimum, false, {7, {}});
            // Reached only when the call did not throw; without it an accepted threshold would
            // pass unnoticed.
            ADD_FAILURE() << r.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), r.message);
        }
    }
    EXPECT_TRUE(service.getSettingsForEvent(1).empty());

    // A group is a pair with one side filled. {7, {}} and {{}, 7} share the number but are two
    // groups, so a lookup has to match the side as well.
    const qint64 contactGroup = service.createGroupSettings(1, QStringLiteral("percentage"), 100.0, {}, true, {7, {}});
    service.createGroupSettings(1, QStringLiteral("minimum_count"), {}, 1, false, {{}, 7});
    const auto forGroup = service.getSettingsForGroup(1, {7, {}});
    ASSERT_TRUE(forGroup);
    EXPECT_EQ(forGroup->id, contactGroup);
    EXPECT_EQ(forGroup->percentageThreshold, 100.0);
    EXPECT_TRUE(forGroup->applyToRecurringInstances);
    EXPECT_EQ(service.getSettingsForGroup(1, {{}, 7})->minimumCountThreshold, 1);
    EXPECT_EQ(service.getSettingsForEvent(1).size(), 2U);
    // Two live rows for one group leave it without a threshold to judge by.
    service.createGroupSettings(1, QStringLiteral("none"), {}, {}, false, {7, {}});
    // The same lookup succeeded above while the group had one row. A key with neither side filled
    // finds nothing either.
    EXPECT_FALSE(service.getSettingsForGroup(1, {7, {}}));
    EXPECT_FALSE(service.getSettingsForGroup(1, {}));
}

}  // namespace
}  // namespace orvo
