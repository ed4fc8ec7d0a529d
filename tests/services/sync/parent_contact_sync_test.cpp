// A pupil's parent saved on two devices of one account while apart, through
// the pupil form's own service: one contact per parent on the server and on
// both devices, both pupils linked to it, nothing left unsent and no clash
// on the phone number. Before, each device made a contact of its own, which
// met the other on the server's one-contact-per-number rule and stayed unsent
// (or, answered with "Keep Both", lost the number of the linked contact).
#include "app/data/app_database.h"
#include "app/features/nursery/services/parent_contact_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "tests/services/sync/school_test_support.h"

namespace orvo::test {
namespace {

using ParentContactSyncTest = SchoolSyncTest;

struct Typed {
    const char* pupil;
    const char* parent;
    const char* phone;
    const char* email;
    const char* address;
};

// Saves a pupil as the form does: its parent's contact first, then the pupil linked to it.
QString savePupil(const Device& d, const Typed& typed)
{
    QString contact;
    d.run([&](AppDatabase& db) {
        const auto given = [](const char* text) {
            return *text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
        };
        contact = ParentContactService(db)
                      .contactFor(QString::fromUtf8(typed.parent), QString::fromUtf8(typed.phone), given(typed.email),
                                  given(typed.address))
                      .value_or(QString());
        NewStudent s;
        s.firstName = QString::fromUtf8(typed.pupil);
        s.lastName = QStringLiteral("Haddad");
        s.dateOfBirth = sql::DateTime::fromLocal(2020, 3, 4);
        s.parentName = QString::fromUtf8(typed.parent);
        s.parentPhone = QString::fromUtf8(typed.phone);
        s.emergencyContactName = QStringLiteral("Sami");
        s.emergencyContactPhone = QStringLiteral("+96171000000");
        s.parentContactId = contact;
        (void)StudentProfileService(db).createStudent(s);
    });
    return contact;
}

// The two new contacts meet as one row with no common base: a field typed on
// one device only is kept, one typed alike on both is no edit, and only one
// typed differently on both is a conflict (the later save kept, the other in
// a record). Before, every field met as an edit of both: the later push's
// empty fields replaced what the other device typed, kept only in its records.
TEST_F(ParentContactSyncTest, OneParentSavedOnTwoDevicesIsOneContactEverywhere)
{
    const struct {
        const char* what;
        Typed onB, onA;
        const char* server;  // name|phone|email|address on the server and both devices
        const char* lost;    // the conflict records of the contact on each device, column:lost value
    } cases[] = {
        {"each typed what the other left empty",
         {"Omar", "Rima Haddad", " +96170123456 ", "", "Hamra Street"},
         {"Lina", "Rima Haddad", "+96170123456", "rima@example.com", ""},
         "Rima Haddad|+96170123456|rima@example.com|Hamra Street", ""},
        {"both typed the same",
         {"Omar", "Rima Haddad", "+96170123457", "rima@example.com", "Hamra Street"},
         {"Lina", "Rima Haddad", "+96170123457", "rima@example.com", "Hamra Street"},
         "Rima Haddad|+96170123457|rima@example.com|Hamra Street", ""},
        {"both typed an address, each another",
         {"Omar", "Rima Haddad", "+96170123458", "", "Hamra Street"},
         {"Lina", "Rima Haddad", "+96170123458", "rima@example.com", "Verdun"},
         "Rima Haddad|+96170123458|rima@example.com|Verdun", "address:Hamra Street"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        // Each device types what it knows of the parent, B first: A's save is
        // the later edit, or one of the same second, which leaves the row A
        // sent first as it is. Saved the other way round, the second the clock
        // was in when each save ran would decide.
        const QString onB = savePupil(b, c.onB);
        const QString onA = savePupil(a, c.onA);
        EXPECT_EQ(onA, onB) << "the parent's contact has the same id on both devices";
        for (const Device* d : {&a, &b, &a}) {
            sync(*d, "contacts");
            sync(*d, "students");
        }
        EXPECT_EQ(remote("SELECT count(*) FROM public.contacts"), QStringLiteral("1"));
        const std::string fields = "name || '|' || phone_number || '|' || coalesce(email, '-') || '|' || coalesce(address, '-')";
        EXPECT_EQ(remote("SELECT id || '|' || " + fields + " FROM public.contacts").toStdString(),
                  onA.toStdString() + "|" + c.server);
        for (const Device* d : {&a, &b}) {
            QStringList lost;
            d->run([&](AppDatabase& db) {
                for (const SyncConflict& r : SyncConflictStore(db.connection()).all())
                    if (r.table == QLatin1String("contacts") && r.rowId == onA) lost << r.column + QLatin1Char(':') + r.lostValue;
            });
            lost.sort();
            EXPECT_EQ(lost.join(QLatin1Char(',')).toStdString(), c.lost) << (d == &a ? "on A" : "on B");
        }
        EXPECT_EQ(remote("SELECT string_agg(s.first_name || '>' || c.phone_number, ',' ORDER BY s.first_name) "
                         "FROM public.students s JOIN public.contacts c ON c.id = s.parent_contact_id"),
                  QStringLiteral("Lina>%1,Omar>%1").arg(QString::fromUtf8(c.onA.phone)));
        for (const Device* d : {&a, &b}) {
            EXPECT_EQ(localText(*d, "SELECT group_concat(" + fields + ", ',') FROM contacts "
                                    "WHERE deleted_at IS NULL AND name = 'Rima Haddad'")
                          .toStdString(),
                      c.server);
            EXPECT_EQ(localText(*d, "SELECT group_concat(id) FROM contacts WHERE deleted_at IS NULL AND name = 'Rima Haddad'"),
                      onA);
            EXPECT_EQ(localText(*d, "SELECT count(*) FROM contacts WHERE is_pushed = 0"), QStringLiteral("0"));
            EXPECT_EQ(localText(*d, "SELECT count(*) FROM students WHERE is_pushed = 0"), QStringLiteral("0"));
            EXPECT_EQ(localText(*d, "SELECT group_concat(DISTINCT parent_contact_id) FROM students"), onA);
        }
    }
}

// On one device: a parent whose number a live contact holds is that contact;
// a number a deleted contact keeps stays with it (the parent is made without
// it); a parent without a number is a contact of its own each time, and
// without a name there is none.
TEST_F(ParentContactSyncTest, TheParentsContactOnOneDevice)
{
    const Device a = account_->newDevice();
    localExec(a, "INSERT INTO contacts (id, name, phone_number, updated_at) VALUES ('known', 'Hala', '+9613111111', ?)",
              {sql::SqlValue(nowSecs())});
    localExec(a, "INSERT INTO contacts (id, name, phone_number, deleted_at, updated_at) VALUES ('gone', 'Old', "
                 "'+9613222222', ?, ?)",
              {sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs())});
    const struct {
        const char* name;
        const char* phone;
        const char* expected;  // "known", "derived", "own" (a new id, no number) or "none"
    } cases[] = {
        {"Hala K.", "+9613111111", "known"},
        {"Nour", "+9613333333", "derived"},
        {"Nour", "+9613333333", "derived"},
        {"Old Parent", "+9613222222", "own"},
        {"Walid", "", "own"},
        {"", "+9613444444", "none"},
    };
    for (const auto& c : cases) {
        std::optional<QString> id;
        a.run([&](AppDatabase& db) {
            id = ParentContactService(db).contactFor(QString::fromUtf8(c.name), QString::fromUtf8(c.phone), {}, {});
        });
        const std::string expected = c.expected;
        const std::string where = std::string(c.name) + " " + c.phone;
        if (expected == "none") {
            EXPECT_FALSE(id) << where;
            continue;
        }
        ASSERT_TRUE(id) << where;
        if (expected == "known") EXPECT_EQ(*id, QStringLiteral("known")) << where;
        if (expected == "derived") EXPECT_EQ(*id, ParentContactService::idForPhone(QString::fromUtf8(c.phone))) << where;
        if (expected == "own") {
            EXPECT_NE(*id, ParentContactService::idForPhone(QString::fromUtf8(c.phone))) << where;
            EXPECT_EQ(localText(a, "SELECT coalesce(phone_number, '-') FROM contacts WHERE id = ?", {*id}),
                      QStringLiteral("-"))
                << where;
        }
    }
    EXPECT_EQ(localText(a, "SELECT count(*) FROM contacts WHERE phone_number = '+9613333333'"), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo::test
