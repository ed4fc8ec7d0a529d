// A database generated with date-times kept as ISO 8601 text: the column type,
// the "now" default and the round trip of an instant.
#include "tests/data/sample_text/text_times_database.h"
#include "tests/data/sample_text/text_times_tables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::sample_text;

namespace {

// Checks the generated schema text, then stores one event in a fresh file and reads it back twice:
// through the table class, which gives local time, and as raw column text, which stays in UTC.
TEST(TablegenTextTimes, DateTimesAreTextAndKeepTheirInstant)
{
    EXPECT_STREQ(EventsTable::info().createSql,
                 R"(CREATE TABLE IF NOT EXISTS "events" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
                 R"("happened_at" TEXT NOT NULL, "seen_at" TEXT NULL, )"
                 R"("created_at" TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));)");

    QTemporaryDir dir;
    TextTimesDatabase db(std::make_unique<sql::Connection>(dir.filePath(QStringLiteral("t.db"))));
    db.connection().exec(EventsTable::info().createSql);
    // The instant has 750 milliseconds and is given in UTC, so losing the fraction or the zone
    // would fail the comparisons below.
    const sql::DateTime happened = sql::DateTime::fromMSecsSinceEpoch(1'700'000'000'750, true);
    const qint64 id = db.events().insert(EventsCompanion::insert(happened));

    const Event event = *db.events().findByKey(id);
    EXPECT_EQ(event.happenedAt, happened.toLocal());
    EXPECT_EQ(event.seenAt, std::nullopt);
    // The column default sets this time, so the test can ask no more than that it lies within five
    // seconds of now.
    EXPECT_LE(std::abs(event.createdAt.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 5000);
    EXPECT_EQ(db.connection().queryValue("SELECT happened_at FROM events")->text(),
              QStringLiteral("2023-11-14T22:13:20.750Z"));
}

}  // namespace
