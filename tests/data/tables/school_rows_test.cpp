// Row classes of the school and attendance tables: equality and hash, the
// whole-second read-back, join mapping with prefixes, table identity, text forms.
#include "tests/data/tables/school_parents.h"

#include "base/sqlite/sql_error.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/school_tables.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace orvo;
using namespace orvo::test;

namespace {

// Changes one field at a time on a copy and expects inequality, after first showing that an image
// is compared by its bytes and not by its buffer.
TEST(SchoolRows, EqualityFollowsEveryFieldAndBytesByContent)
{
    db::StudentGroup a;
    a.id = 3;
    a.name = QStringLiteral("Owls");
    // The length is given explicitly: six bytes, counting the first byte, the three letters, CR
    // and LF.
    a.image = QByteArray("\x89PNG\r\n", 6);
    a.createdAt = a.updatedAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'000);
    db::StudentGroup b = a;
    // Copying a QByteArray shares its buffer, so b = a alone could pass on a pointer comparison.
    // This constructor makes a deep copy, and the ASSERT below confirms it.
    b.image = QByteArray(a.image->constData(), a.image->size());  // another buffer, same bytes
    ASSERT_NE(a.image->constData(), b.image->constData());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());

    struct Change {
        const char* what;
        std::function<void(db::StudentGroup&)> apply;
    };
    // Two cases are easy to miss: the same instant marked as UTC counts as a different time, and a
    // QString() description counts as present because the optional holds a value.
    const Change changes[] = {
        {"updatedAt a second later", [](db::StudentGroup& g) { g.updatedAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'001); }},
        {"same instant as UTC", [](db::StudentGroup& g) { g.createdAt = g.createdAt.toUtc(); }},
        {"one image byte", [](db::StudentGroup& g) { (*g.image)[0] = 'x'; }},
        {"image null instead of empty", [](db::StudentGroup& g) { g.image = std::nullopt; }},
        {"empty description instead of null", [](db::StudentGroup& g) { g.description = QString(); }},
    };
    for (const auto& c : changes) {
        // A fresh copy each time, so that changes do not pile up and hide which one made the
        // difference.
        db::StudentGroup changed = a;
        c.apply(changed);
        EXPECT_NE(a, changed) << c.what;
    }
    // An image of zero bytes and no image at all are different states of the optional.
    db::StudentGroup emptyImage = a;
    emptyImage.image = QByteArray();
    db::StudentGroup noImage = a;
    noImage.image = std::nullopt;
    EXPECT_NE(emptyImage, noImage);
}

TEST(SchoolRows, RealsCompareNumerically)
{
    // The copy holds the same NaN and still compares unequal, so such a row never matches itself.
    db::GroupAttendanceStat nan;
    nan.presentPercentage = std::numeric_limits<double>::quiet_NaN();
    const db::GroupAttendanceStat copy = nan;
    EXPECT_NE(nan, copy);

    // Equal rows need equal hashes, also where the zeros differ in sign.
    db::GroupAttendanceStat zero;
    db::GroupAttendanceStat negativeZero;
    negativeZero.presentPercentage = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(zero.hashCode(), negativeZero.hashCode());
}

// A student goes through the database twice, first from a companion and then as the row object
// just read. The second trip changes nothing, because the fraction is already gone.
TEST(SchoolRows, ReadBackDropsTheFractionOfASecond)
{
    LocalBusinessFile f;
    const sql::DateTime born = sql::DateTime::fromLocal(2016, 9, 1, 8, 30, 15, 750);
    auto c = db::StudentsCompanion::insert("Ada", "Lee", born, "Mia", "+1", "Tom", "+2");
    // The 0xff byte shows that the JSON form lists bytes as unsigned numbers: it appears as 255,
    // not -1.
    c.photo = std::optional(QByteArray("\x01\x02\xff", 3));
    const auto read = f.db().students().findByKey(f.db().students().insert(c));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dateOfBirth, sql::DateTime::fromLocal(2016, 9, 1, 8, 30, 15));
    EXPECT_NE(read->dateOfBirth, born);

    const QJsonObject json = read->toJson();
    // Counts the keys of the JSON form, so a column added to students has to be reflected here.
    EXPECT_EQ(json.size(), 35);
    EXPECT_EQ(json.value("dateOfBirth").toInteger() % 1000, 0);
    EXPECT_EQ(json.value("enrollmentDate").toInteger() % 1000, 0);
    EXPECT_TRUE(json.value("deletedAt").isNull());
    EXPECT_EQ(json.value("photo").toArray(), QJsonArray({1, 2, 255}));
    EXPECT_EQ(json.value("isPushedToSupabase"), QJsonValue(false));

    // Writing the row object read back stores it unchanged under a new key.
    db::Student again = *read;
    // The first row still holds its own key, so the copy needs another. Setting the id back after
    // reading leaves the other fields to be compared.
    again.id = 50;
    again.studentId = std::nullopt;
    f.db().students().insert(again);
    db::Student stored = *f.db().students().findByKey(50);
    stored.id = read->id;
    EXPECT_EQ(stored, *read);
}

TEST(SchoolRows, MappingReadsThePrefixedKeysOfAJoin)
{
    LocalBusinessFile f;
    const qint64 event = addEvent(f);
    const qint64 subject = addSubject(f);
    const qint64 linked = f.db().eventSubjectLinks().insert(db::EventSubjectLinksCompanion::insert(event, subject));
    const auto& links = f.db().eventSubjectLinks();
    const auto& events = f.db().attendanceEvents();
    // The name test belongs to the ON clause. In a WHERE clause an unmatched name would remove the
    // row, whereas here the link stays and its event columns become NULL.
    const std::string join = "SELECT " + links.selectColumnsSql().toStdString() + ", " +
                             events.selectColumnsSql().toStdString() +
                             " FROM event_subject_links LEFT JOIN attendance_events ON attendance_events.id = "
                             "event_subject_links.event_id AND attendance_events.name = ?";

    const auto matched = f.connection().query(join, {"Morning class"});
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(links.map(matched[0], "event_subject_links"), *links.findByKey(linked));
    EXPECT_EQ(events.map(matched[0], "attendance_events"), *events.findByKey(event));
    EXPECT_THROW((void)links.map(matched[0]), sql::MappingError) << "bare keys are not in a prefixed row";

    // The outer side without a match: NULL in NOT NULL columns.
    const auto unmatched = f.connection().query(join, {"Other"});
    ASSERT_EQ(unmatched.size(), 1u);
    // The link side maps as usual while the event side throws, so a caller must check for a
    // missing match before mapping the outer table.
    EXPECT_NO_THROW((void)links.map(unmatched[0], "event_subject_links"));
    EXPECT_THROW((void)events.map(unmatched[0], "attendance_events"), sql::MappingError);
}

TEST(SchoolRows, TableObjectsCompareByAliasedName)
{
    LocalBusinessFile f;
    const auto& records = f.db().attendanceRecords();
    // SQLite uses "excluded" in an upsert for the row that could not be inserted. The alias
    // changes the name its columns carry but keeps the real table name as entityName.
    const auto excluded = records.createAlias("excluded");
    const auto excludedAgain = records.createAlias("excluded");
    EXPECT_FALSE(records == excluded);
    EXPECT_TRUE(excluded == excludedAgain);
    EXPECT_EQ(excluded.hash(), excludedAgain.hash());
    EXPECT_EQ(excluded.aliasedName(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.entityName(), QStringLiteral("attendance_records"));
    EXPECT_EQ(excluded.status().tableName(), QStringLiteral("excluded"));
    EXPECT_EQ(&f.db().attendanceRecords(), &records) << "one table object per database";
}

TEST(SchoolRows, TextFormsNameTheClassAndEverySlot)
{
    // A row built without a database starts with zero ids and null optional fields, which the text
    // shows as they are.
    db::StudentAttendanceData row;
    row.status = QStringLiteral("present");
    const QString text = row.toString();
    EXPECT_TRUE(text.startsWith("StudentAttendanceData(id: 0, remoteId: null, studentId: 0, ")) << qPrintable(text);
    EXPECT_TRUE(text.endsWith(", deletedAt: null, isPushed: false)")) << qPrintable(text);

    const auto companion = db::StudentAttendanceCompanion::insert(7, schoolDay(4));
    const QString companionText = companion.toString();
    EXPECT_TRUE(companionText.startsWith("StudentAttendanceCompanion(id: Value.absent(), remoteId: Value.absent(), "
                                 "studentId: Value(7), "))
        << qPrintable(companionText);
    EXPECT_FALSE(companionText.contains("rowid")) << "autoincrement keys have no rowid slot";
    // A companion with nothing set yields no columns, so nothing is written as null by accident.
    EXPECT_TRUE(db::AttendanceSubjectsCompanion().toColumns().empty());
}

}  // namespace
