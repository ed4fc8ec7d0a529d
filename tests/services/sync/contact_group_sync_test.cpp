// Contacts and groups between two devices of one account on the test cluster:
// the push statement, pictures, the phone and username clash answers, group
// ids and coaches crossing devices, renames, newer-wins and the id alignment.
#include "app/data/app_database.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/group_sync_service.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_sync_steps.h"
#include "app/services/sync/sync_conflict_records.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/transaction.h"
#include "tests/services/sync/catalogue_test_support.h"
#include "tests/support/temp_env.h"


#include <pqxx/nontransaction>

namespace orvo::test {
namespace {

// Checks the contact and group sync from outside: a test writes rows straight into a device's
// SQLite file or into the server's tables, runs pullThenPush, and then reads both sides back with
// queries. A row written with is_pushed = 0 is waiting to be sent, and another device learns of it
// only by a sync of its own. Clash questions are answered by a resolver handed to syncContacts.
// One account serves the whole suite, so SetUp resets its catalogue before each test, and tests
// that loop over clashing cases reset it again themselves.
class ContactGroupSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        // Google Test can set the suite up again in the same process when repeating, so the
        // pointer is not left on a deleted account in between.
        account_ = nullptr;
    }
    void SetUp() override { account_->resetCatalogue(); }

    // Takes a connection for each call and keeps none, so it reads what a finished sync has
    // committed. Where a test has to tell null from empty text, its query wraps the column in
    // coalesce.
    static QString remote(const std::string& sql)
    {
        auto c = account_->connect();
        return queryText(*c, sql);
    }
    static void remoteExec(const std::string& sql)
    {
        auto c = account_->connect();
        execute(*c, sql);
    }
    // The default resolver is empty, so a test that expects a clash has to pass one. The pull
    // comes first: a local row meets the server's newer state before it is sent.
    static void syncContacts(const Device& d, const SyncClashResolver& resolver = {})
    {
        withServices(d, [](CatalogueSyncServices& s) { s.contacts().pullThenPush(); }, resolver);
    }
    static void syncGroups(const Device& d)
    {
        withServices(d, [&](CatalogueSyncServices& s) { s.groups().pullThenPush(); });
    }
    // An invalid QVariant is stored as NULL, which is how a test says that the contact has no
    // phone or no username. The row starts with is_pushed = 0, so the next syncContacts on this
    // device sends it. updatedAt is in seconds and defaults to the moment of the call.
    static void addContact(const Device& d, const QString& id, const QString& name, const QVariant& phone,
                           const QVariant& username, qint64 updatedAt = nowSecs())
    {
        localExec(d, "INSERT INTO contacts (id, name, phone_number, username, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, 0)",
                  {id, name, phone.isValid() ? sql::SqlValue(phone.toString()) : sql::SqlValue(),
                   username.isValid() ? sql::SqlValue(username.toString()) : sql::SqlValue(), sql::SqlValue(updatedAt)});
    }

    static CatalogueAccount* account_;
};

CatalogueAccount* ContactGroupSyncTest::account_ = nullptr;

// Looks at the statement buildContactPush returns without running it, then at how a failed push is
// classified.
TEST_F(ContactGroupSyncTest, PushStatementSendsCreatedAtOnlyWhenKnownAndStampsInUtc)
{
    const Device d = account_->newDevice();
    d.run([](AppDatabase& db) {
        PostgresContactsSyncService service(db, {}, {});
        // In UTC this is 2023-11-14 22:13:20, the text expected for the stamp further down.
        const qint64 seconds = 1'700'000'000;
        struct Case {
            QVariant createdAt;
            QVariant updatedAt;
            int params;
        };
        // The second case gives updated_at in milliseconds, 1,700,000,000,000, and still has to
        // come out as the same stamp, so the unit is recognised rather than assumed. It also knows
        // created_at, which accounts for the one extra parameter, 17 against 16.
        for (const Case& c : {Case{QVariant(), QVariant::fromValue(seconds), 16},
                              Case{QVariant::fromValue(seconds), QVariant::fromValue(seconds * 1000), 17}}) {
            SyncRow row{{QStringLiteral("id"), newUuid()},
                        {QStringLiteral("name"), QStringLiteral("N")},
                        {QStringLiteral("created_at"), c.createdAt},
                        {QStringLiteral("updated_at"), c.updatedAt}};
            const PushStatement s = service.buildContactPush(row, {});
            EXPECT_EQ(s.params.size(), c.params);
            // With as many dollar signs as parameters, a value without its placeholder, or a
            // placeholder used twice, shows up as a difference.
            EXPECT_EQ(s.sql.count(QLatin1Char('$')), c.params);
            // The text after DO UPDATE SET is what a contact already on the server receives.
            // created_at must stay out of it, or a later push would overwrite the time of
            // creation.
            EXPECT_FALSE(s.sql.section(QStringLiteral("DO UPDATE SET"), 1).contains(QLatin1String("created_at")));
            // Counted from the end because the optional created_at moves the index: 16 parameters
            // put updated_at at 14, and 17 put it at 15.
            const int updatedIndex = c.params - 2;  // updated_at, then deleted_at close the list
            EXPECT_EQ(sync_values::toRemoteParam(s.params[updatedIndex]).value_or(""), "2023-11-14T22:13:20.000Z");
        }
        // Only a unique clash on a row with a phone or username asks anybody.
        SyncRow row{{QStringLiteral("id"), newUuid()}, {QStringLiteral("phone_number"), QStringLiteral("1")}};
        const auto conn = account_->connect();
        // The row has a phone, so only the kind of error decides here: 23503 is a foreign key
        // violation, not a duplicate, and the push simply fails.
        EXPECT_EQ(service._handleContactPushError(*conn, row, std::runtime_error("ERROR: insert violates foreign key "
                                                                                  "constraint (SQLSTATE 23503)")),
                  PushErrorAction::fail);
        // Now the error does qualify, since 23505 is a unique violation, but a phone of blanks
        // counts as no phone and the row has no username, so the answer is again fail.
        row[QStringLiteral("phone_number")] = QStringLiteral("   ");
        EXPECT_EQ(service._handleContactPushError(*conn, row, std::runtime_error("duplicate key value (23505)")),
                  PushErrorAction::fail);
    });
}

TEST_F(ContactGroupSyncTest, PictureTravelsAsBase64AndComesBackAsBytes)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString id = newUuid();
    // The length is given because the sixth byte is followed by a zero: taken as a C string the
    // picture would end after 6 of its 9 bytes. The first and last bytes are not valid UTF-8 here
    // either, so a detour through text would damage them.
    const QByteArray picture("\x89PNG\r\n\x00\x01\xff", 9);
    addContact(a, id, QStringLiteral("Pic"), QVariant(), QVariant());
    // Bound as a byte array, so it is stored as raw bytes. The contact is still unsent from
    // addContact, so the picture goes up with its first push.
    localExec(a, "UPDATE contacts SET avatar = ? WHERE id = ?", {picture, id});
    syncContacts(a);
    EXPECT_EQ(remote("SELECT avatar_b64 FROM public.contacts WHERE id = '" + id.toStdString() + "'"),
              QString::fromLatin1(picture.toBase64()));
    // addContact names no created_at, yet the server's row must end up with one.
    EXPECT_NE(remote("SELECT created_at FROM public.contacts WHERE id = '" + id.toStdString() + "'"), QString());
    syncContacts(b);
    QByteArray pulled;
    // Compared as bytes, after device B has turned the server's Base64 text back into the picture.
    b.run([&](AppDatabase& db) { pulled = db.connection().queryValue("SELECT avatar FROM contacts WHERE id = ?", {id})->bytes(); });
    EXPECT_EQ(pulled, picture);
}

// One clash of a local contact with a remote one holding its phone number,
// answered in different ways; what each leaves on both sides after the next push.
TEST_F(ContactGroupSyncTest, PhoneClashAnswers)
{
    using R = ContactConflictResolution;
    // One answer and the state expected after two syncs. Both contacts start with phone 111; the
    // local username is luser and the remote one ruser.
    struct Case {
        const char* what;
        // Empty means that the resolver returned nothing at all, which is a different input from
        // an answer of cancelled, though both leave the clash unsettled.
        std::optional<ContactConflictResolutionResult> answer;
        const char* localPhoneAfter;
        const char* remotePhoneAfter;  // of the other contact
        const char* remoteUserAfter;
        // Also decides how often the question is expected: once if the contact went up, twice if
        // it did not.
        bool sentNextPush;
    };
    const ContactConflictResolutionResult keep{R::keepBoth};
    const ContactConflictResolutionResult newPhone{R::changedLocalPhone, QStringLiteral("+961 3 222")};
    // A changed phone without a number means the phone is to be removed, not left alone. The same
    // holds for remoteEmptied on the server's side.
    const ContactConflictResolutionResult emptied{R::changedLocalPhone};
    const ContactConflictResolutionResult cancelled{R::cancelled};
    const ContactConflictResolutionResult remotePhone{R::changedRemotePhone, std::nullopt, QStringLiteral("+961 3 999")};
    const ContactConflictResolutionResult remoteEmptied{R::changedRemotePhone};
    // Both phones changed without numbers is also how a usernames-only answer comes.
    const ContactConflictResolutionResult usernamesOnly{R::changedBoth, std::nullopt, std::nullopt, QStringLiteral("luser2")};
    const Case cases[] = {
        {"keep both clears only the clashing phone", keep, "111", "<null>", "ruser", true},
        {"a new local phone is stored and sent", newPhone, "+961 3 222", "111", "ruser", true},
        {"an emptied local phone is cleared and the contact sent without it", emptied, "<null>", "111", "ruser", true},
        {"cancelled skips", cancelled, "111", "111", "ruser", false},
        {"no window skips", std::nullopt, "111", "111", "ruser", false},
        {"a new remote phone frees the number", remotePhone, "111", "+961 3 999", "ruser", true},
        {"an emptied remote phone is cleared on the server", remoteEmptied, "111", "<null>", "ruser", true},
        {"a usernames-only answer keeps both phones", usernamesOnly, "111", "111", "ruser", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case inserts phone 111 anew, so the contacts of the case before have to be gone
        // first.
        account_->resetCatalogue();
        const QString other = newUuid();
        remoteExec("INSERT INTO public.contacts (id, name, phone_number, username, email) VALUES ('" +
                   other.toStdString() + "', 'Remote Rana', '111', 'ruser', 'r@x.lb')");
        const Device a = account_->newDevice();
        const QString mine = newUuid();
        addContact(a, mine, QStringLiteral("Local Lina"), QStringLiteral("111"), QStringLiteral("luser"));
        // Pulled first: the remote contact cannot be stored beside the local one with the same phone.
        ScriptedResolver script;
        // The resolver speaks in variant maps, so the typed answer is converted. A case without an
        // answer scripts an empty one instead of leaving the script empty.
        script.answers = {c.answer ? std::optional<QVariantMap>(c.answer->toVariantMap()) : std::nullopt};
        syncContacts(a, script.resolver());
        // An ASSERT, because the lines below read the first question and there must be one.
        ASSERT_EQ(script.asked.size(), 1u);
        const auto info = ContactConflictInfo::fromVariantMap(script.asked.front());
        // The type names both fields although luser and ruser differ. In the next test, where the
        // local contact has no username, the same kind of clash is reported as phone alone.
        EXPECT_EQ(info.conflictType, QStringLiteral("phone and username"));
        EXPECT_EQ(info.phoneNumber, QStringLiteral("111"));
        EXPECT_EQ(info.remoteName, QStringLiteral("Remote Rana"));
        EXPECT_EQ(info.remoteEmail.value_or(QString()), QStringLiteral("r@x.lb"));
        EXPECT_EQ(info.message, QStringLiteral("Another contact on the server has the same phone and username."));
        // Even an answer that settles the clash does not send the contact in the same run; it
        // stays unsent until the sync below.
        EXPECT_EQ(localText(a, "SELECT is_pushed FROM contacts WHERE id = ?", {mine}), QStringLiteral("0"));
        // The second run shows whether the answer freed the number. After keepBoth the server's
        // contact has no phone, so 111 goes up with the local one; after a usernames-only answer
        // both still hold 111 and the push is refused again.
        syncContacts(a, script.resolver());
        const std::string o = "'" + other.toStdString() + "'";
        EXPECT_EQ(localText(a, "SELECT phone_number FROM contacts WHERE id = ?", {mine}), QLatin1String(c.localPhoneAfter));
        EXPECT_EQ(remote("SELECT coalesce(phone_number, '<null>') FROM public.contacts WHERE id = " + o),
                  QLatin1String(c.remotePhoneAfter));
        EXPECT_EQ(remote("SELECT coalesce(username, '<null>') FROM public.contacts WHERE id = " + o),
                  QLatin1String(c.remoteUserAfter));
        EXPECT_EQ(remote("SELECT count(*) FROM public.contacts WHERE id = '" + mine.toStdString() + "'"),
                  QLatin1String(c.sentNextPush ? "1" : "0"));
        EXPECT_EQ(script.asked.size(), c.sentNextPush ? 1u : 2u);  // an unsettled clash comes back
    }
}

TEST_F(ContactGroupSyncTest, KeepBothOnAPhoneOnlyClashKeepsTheOtherUsername)
{
    const QString other = newUuid();
    remoteExec("INSERT INTO public.contacts (id, name, phone_number, username) VALUES ('" + other.toStdString() +
               "', 'Remote', '555', 'keepme')");
    const Device a = account_->newDevice();
    const QString mine = newUuid();
    // This contact has no username while the other one has, so a Keep Both that cleared both
    // fields would lose keepme.
    addContact(a, mine, QStringLiteral("Mine"), QStringLiteral("555"), QVariant());
    ScriptedResolver script;
    script.answers = {ContactConflictResolutionResult{ContactConflictResolution::keepBoth}.toVariantMap()};
    syncContacts(a, script.resolver());
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(ContactConflictInfo::fromVariantMap(script.asked.front()).conflictType, QStringLiteral("phone"));
    // Only the phone is wrapped in coalesce: joining text with a null username would make the
    // whole result null, so a lost username fails the comparison too.
    EXPECT_EQ(remote("SELECT coalesce(phone_number, '<null>') || '|' || username FROM public.contacts WHERE id = '" +
                     other.toStdString() + "'"),
              QStringLiteral("<null>|keepme"));
    // The first run only took 555 from the other contact; this one sends it with the local
    // contact.
    syncContacts(a, script.resolver());
    EXPECT_EQ(remote("SELECT phone_number FROM public.contacts WHERE id = '" + mine.toStdString() + "'"),
              QStringLiteral("555"));
}

// Keep Both takes the clashing number from the contact no pupil is linked to:
// a pupil's parent keeps the number the school reaches them on.
TEST_F(ContactGroupSyncTest, KeepBothLeavesAPupilsParentItsNumber)
{
    // Says on which side a pupil is linked to the contact. With no pupil on either side,
    // PhoneClashAnswers shows the server's contact giving up the number.
    struct Case {
        const char* what;
        bool pupilOfTheOther;  // on the server
        bool pupilOfThisOne;   // here
        const char* localPhoneAfter;
        const char* remotePhoneAfter;
        bool sentNextPush;
    };
    const Case cases[] = {
        {"the other is a parent: this one gives up the number", true, false, "<null>", "111", true},
        {"both are parents: nothing changes and it is asked again", true, true, "111", "111", false},
    };
    // Writes one pupil for either database. The plain name students is the local table, where the
    // dates are the integer 0; public.students is the server's, where they are now().
    // parent_contact_id is what makes the contact a parent.
    const auto pupilOf = [](const char* table, const QString& contact) {
        return std::string("INSERT INTO ") + table +
               " (first_name, last_name, date_of_birth, parent_name, parent_phone, emergency_contact_name, "
               "emergency_contact_phone, parent_contact_id, updated_at) VALUES ('Sami', 'Haddad', " +
               (std::string(table) == "students" ? "0" : "now()") + ", 'P', '111', 'E', '222', '" +
               contact.toStdString() + "', " + (std::string(table) == "students" ? "0" : "now()") + ")";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account_->resetCatalogue();
        const QString other = newUuid();
        remoteExec("INSERT INTO public.contacts (id, name, phone_number) VALUES ('" + other.toStdString() +
                   "', 'Parent Rana', '111')");
        if (c.pupilOfTheOther) remoteExec(pupilOf("public.students", other));
        const Device a = account_->newDevice();
        const QString mine = newUuid();
        addContact(a, mine, QStringLiteral("Lina"), QStringLiteral("111"), QVariant());
        if (c.pupilOfThisOne) localExec(a, pupilOf("students", mine));
        ScriptedResolver script;
        script.answers = {ContactConflictResolutionResult{ContactConflictResolution::keepBoth}.toVariantMap()};
        // The first run asks and applies Keep Both, the second shows the outcome. With a parent
        // only on the server, the local phone is cleared and the contact goes up without it. With
        // a parent on both sides 111 stays on both, so the contact cannot go up.
        syncContacts(a, script.resolver());
        syncContacts(a, script.resolver());
        EXPECT_EQ(localText(a, "SELECT coalesce(phone_number, '<null>') FROM contacts WHERE id = ?", {mine}),
                  QLatin1String(c.localPhoneAfter));
        EXPECT_EQ(remote("SELECT coalesce(phone_number, '<null>') FROM public.contacts WHERE id = '" + other.toStdString() + "'"),
                  QLatin1String(c.remotePhoneAfter));
        EXPECT_EQ(remote("SELECT count(*) FROM public.contacts WHERE id = '" + mine.toStdString() + "'"),
                  QLatin1String(c.sentNextPush ? "1" : "0"));
    }
}

// Contacts made here go up many to a server transaction; one the server
// refuses is rolled back alone, stays unsent and goes once it is accepted;
// one whose group cannot reach the server goes alone without it, unsent.
TEST_F(ContactGroupSyncTest, ManyContactsGoUpInFewTransactionsAndOneRefusedStaysBehindAlone)
{
    const Device a = account_->newDevice();
    // Row 150 is named Refused and row 100 Grouped, the rest C0 to C299 without those two. The
    // phones end in the row number, so no two clash.
    constexpr int kContacts = 300;
    a.run([](AppDatabase& db) {
        // One local transaction for all 301 rows; otherwise SQLite would commit every insert
        // separately.
        sql::Transaction t(db.connection());
        db.connection().execute("INSERT INTO \"groups\" (name, updated_at, is_pushed) VALUES ('Blocked', ?, 0)",
                                {sql::SqlValue(nowSecs())});
        // Read before the contacts are inserted, since a later insert on this connection can
        // change the last row id.
        const qint64 group = db.connection().lastInsertRowId();
        for (int i = 0; i < kContacts; ++i)
            db.connection().execute("INSERT INTO contacts (id, name, phone_number, group_id, updated_at, is_pushed) "
                                    "VALUES (?, ?, ?, ?, ?, 0)",
                                    {newUuid(),
                                     i == kContacts / 2   ? QStringLiteral("Refused")
                                     : i == kContacts / 3 ? QStringLiteral("Grouped")
                                                          : QStringLiteral("C%1").arg(i),
                                     QStringLiteral("+961 70 %1").arg(i),
                                     i == kContacts / 3 ? sql::SqlValue(group) : sql::SqlValue(), sql::SqlValue(nowSecs())});
        t.commit();
    });
    // A CHECK violation is not a unique clash, so the row is refused without any question to a
    // resolver. The second constraint blocks the group of the Grouped contact in the same way.
    remoteExec("ALTER TABLE public.contacts ADD CONSTRAINT test_refused CHECK (name <> 'Refused')");
    remoteExec("ALTER TABLE public.groups ADD CONSTRAINT test_refused CHECK (name <> 'Blocked')");
    syncContacts(a);
    // Both constraints go before the checks: the second sync needs them gone, and the tables are
    // shared with the other tests.
    remoteExec("ALTER TABLE public.contacts DROP CONSTRAINT test_refused");
    remoteExec("ALTER TABLE public.groups DROP CONSTRAINT test_refused");
    EXPECT_EQ(remote("SELECT count(*) FROM public.contacts"), QString::number(kContacts - 1));
    // Grouped has reached the server without its group, but the next check finds it unsent here,
    // so the missing link is still owed.
    EXPECT_EQ(remote("SELECT count(*) FROM public.contacts WHERE name = 'Grouped' AND group_id IS NULL"), QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT group_concat(name, ',') FROM (SELECT name FROM contacts WHERE is_pushed = 0 ORDER BY name)"),
              QStringLiteral("Grouped,Refused"));
    // The rows before the refused one, the rest after it, the grouped one alone
    // (one a row would be 299).
    EXPECT_LE(remote("SELECT count(DISTINCT sync_xid) FROM public.contacts").toInt(), 3);
    // Nothing was edited in between. The two rows left at is_pushed = 0 are picked up again only
    // because they were kept that way.
    syncContacts(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.contacts"), QString::number(kContacts));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM contacts WHERE is_pushed = 0"), QStringLiteral("0"));
    // The contact first sent without its group sends the group once it can:
    // the empty field on the server is its own send, not another device's edit.
    EXPECT_EQ(remote("SELECT count(*) FROM public.contacts WHERE name = 'Grouped' AND group_id IS NOT NULL"), QStringLiteral("1"));
    // The pull of the second run met an empty group on the server; it must not have cleared the
    // local one before the push.
    EXPECT_EQ(localText(a, "SELECT count(*) FROM contacts WHERE name = 'Grouped' AND group_id IS NOT NULL"), QStringLiteral("1"));
}

TEST_F(ContactGroupSyncTest, GroupIdsAreTranslatedBetweenDevices)
{
    // After setval to 16 the next group gets id 17, which cannot be mistaken for the 3 it has on
    // device A.
    remoteExec("SELECT setval('public.groups_id_seq', 16)");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    localExec(a, "INSERT INTO \"groups\" (id, name, is_pushed) VALUES (3, 'Morning class', 0)");
    // Occupies id 1 on B, so the fetched group has to take another local id. It is marked as
    // pushed, so B does not send it.
    localExec(b, "INSERT INTO \"groups\" (id, name, is_pushed, remote_id) VALUES (1, 'Only on B', 1, NULL)");
    const QString id = newUuid();
    addContact(a, id, QStringLiteral("Member"), QVariant(), QVariant());
    localExec(a, "UPDATE contacts SET group_id = 3 WHERE id = ?", {id});
    syncContacts(a);  // the group goes first
    EXPECT_EQ(remote("SELECT group_id FROM public.contacts WHERE id = '" + id.toStdString() + "'"), QStringLiteral("17"));
    EXPECT_EQ(localText(a, "SELECT remote_id FROM \"groups\" WHERE id = 3"), QStringLiteral("17"));
    syncContacts(b);  // the group is fetched for the contact
    const QString bGroup = localText(b, "SELECT id FROM \"groups\" WHERE remote_id = 17");
    EXPECT_NE(bGroup, QStringLiteral("<none>"));
    // B gives the group an id of its own and keeps 17 only in remote_id; the contact's group_id
    // must hold B's id, or it would point at no group or a wrong one.
    EXPECT_NE(bGroup, QStringLiteral("17"));
    EXPECT_EQ(localText(b, "SELECT group_id FROM contacts WHERE id = ?", {id}), bGroup);
}

// Contact ids are UUIDs shared by all devices, so the coach link travels unchanged, unlike the
// group ids above, which are translated.
TEST_F(ContactGroupSyncTest, CoachTravelsAsTheContactsOwnId)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString coach = newUuid();
    addContact(a, coach, QStringLiteral("Coach Sami"), QVariant(), QVariant());
    localExec(a, "INSERT INTO \"groups\" (name, coach_user_id, is_pushed) VALUES ('Swim', ?, 0)", {coach});
    syncGroups(a);  // the coach is pushed first
    EXPECT_EQ(remote("SELECT coach_user_id::text FROM public.groups WHERE name = 'Swim'"), coach);
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM \"groups\" WHERE name = 'Swim'"), QStringLiteral("1"));
    syncGroups(b);  // the coach is fetched
    EXPECT_EQ(localText(b, "SELECT coach_user_id FROM \"groups\" WHERE name = 'Swim'"), coach);
    // B has synced only groups, so the contact can have come only along with the group that names
    // it.
    EXPECT_EQ(localText(b, "SELECT name FROM contacts WHERE id = ?", {coach}), QStringLiteral("Coach Sami"));
}

// A coach who is a member of the group they coach: each refers to the other, and both links reach the other device.
TEST_F(ContactGroupSyncTest, ACoachInTheirOwnGroupKeepsBothLinksOnTheOtherDevice)
{
    // Contact and group point at each other, so whichever goes up first refers to a row the server
    // does not have yet. Both orders are tried because each leaves a different link to be
    // completed.
    for (const bool groupsFirst : {false, true}) {
        SCOPED_TRACE(groupsFirst ? "groups first" : "contacts first");
        account_->resetCatalogue();
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        const QString coach = newUuid();
        addContact(a, coach, QStringLiteral("Coach Rana"), QVariant(), QVariant());
        localExec(a, "INSERT INTO \"groups\" (name, coach_user_id, is_pushed) VALUES ('Judo', ?, 0)", {coach});
        localExec(a, "UPDATE contacts SET group_id = (SELECT id FROM \"groups\" WHERE name = 'Judo') WHERE id = ?", {coach});
        if (groupsFirst) syncGroups(a);
        syncContacts(a);
        syncGroups(a);
        ASSERT_EQ(remote("SELECT coach_user_id::text FROM public.groups WHERE name = 'Judo'"), coach);
        // A's own contact keeps its group, here and on the server.
        EXPECT_EQ(localText(a, "SELECT g.name FROM contacts c JOIN \"groups\" g ON g.id = c.group_id WHERE c.id = ?", {coach}),
                  QStringLiteral("Judo"));
        EXPECT_EQ(remote("SELECT g.name FROM public.contacts c JOIN public.groups g ON g.id = c.group_id WHERE c.id = '" +
                         coach.toStdString() + "'"),
                  QStringLiteral("Judo"));
        // The links are checked only after two rounds, which leaves room for one that had to wait
        // for the row it points at.
        for (int run = 0; run < 2; ++run) {
            syncContacts(b);
            syncGroups(b);
        }
        EXPECT_EQ(localText(b, "SELECT coach_user_id FROM \"groups\" WHERE name = 'Judo'"), coach);
        EXPECT_EQ(localText(b, "SELECT g.name FROM contacts c JOIN \"groups\" g ON g.id = c.group_id WHERE c.id = ?", {coach}),
                  QStringLiteral("Judo"));
        // An edit of the group on B keeps the coach on the server.
        localExec(b, "UPDATE \"groups\" SET description = 'evenings', updated_at = ?, is_pushed = 0 WHERE name = 'Judo'",
                  {sql::SqlValue(nowSecs() + 5)});
        // The push sends B's own copy of the group. Had B lost the coach while pulling, this edit
        // would remove the coach from the server as well.
        syncGroups(b);
        // A lost coach would read as "- evenings" instead of turning the whole text into null.
        EXPECT_EQ(remote("SELECT coalesce(coach_user_id::text, '-') || ' ' || description FROM public.groups WHERE name = 'Judo'"),
                  coach + QStringLiteral(" evenings"));
    }
}

TEST_F(ContactGroupSyncTest, TwelveGroupsGoUpAndARenameStaysOneRemoteGroup)
{
    const Device a = account_->newDevice();
    for (int i = 0; i < 12; ++i)
        localExec(a, "INSERT INTO \"groups\" (name, is_pushed) VALUES (?, 0)", {QStringLiteral("G%1").arg(i)});
    syncGroups(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.groups"), QStringLiteral("12"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM \"groups\" WHERE is_pushed = 0"), QStringLiteral("0"));
    // Remembered so that the renamed group can be recognised by id. A push that matched by name
    // would find no G4 renamed and create a thirteenth group.
    const QString remoteId = remote("SELECT id FROM public.groups WHERE name = 'G4'");
    // The stamp is set one second ahead, so the rename is newer than the first push even when both
    // fall within the same second.
    localExec(a, "UPDATE \"groups\" SET name = 'G4 renamed', updated_at = ?, is_pushed = 0 WHERE name = 'G4'",
              {sql::SqlValue(nowSecs() + 1)});
    syncGroups(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.groups"), QStringLiteral("12"));
    EXPECT_EQ(remote("SELECT id FROM public.groups WHERE name = 'G4 renamed'"), remoteId);
}

TEST_F(ContactGroupSyncTest, PullKeepsANewerUnpushedGroupEdit)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    localExec(a, "INSERT INTO \"groups\" (name, description, is_pushed) VALUES ('Club', 'first', 0)");
    syncGroups(a);
    syncGroups(b);
    // Sixty seconds ahead, so B's edit is the newer one whatever the server's row is stamped with
    // by the statement below.
    localExec(b, "UPDATE \"groups\" SET description = 'edited on B', updated_at = ?, is_pushed = 0 WHERE name = 'Club'",
              {sql::SqlValue(nowSecs() + 60)});
    remoteExec("UPDATE public.groups SET description = 'older remote edit' WHERE name = 'Club'");
    // The pull meets the older remote text and leaves the local row alone; the push of the same
    // run then replaces the server's text.
    syncGroups(b);
    EXPECT_EQ(localText(b, "SELECT description FROM \"groups\" WHERE name = 'Club'"), QStringLiteral("edited on B"));
    EXPECT_EQ(remote("SELECT description FROM public.groups WHERE name = 'Club'"), QStringLiteral("edited on B"));
}

TEST_F(ContactGroupSyncTest, AnEditThenALaterDeleteEndsDeletedOnBoth)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString id = newUuid();
    addContact(a, id, QStringLiteral("Shared"), QVariant(), QVariant());
    syncContacts(a);
    syncContacts(b);
    localExec(b, "UPDATE contacts SET name = 'Edited on B', updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(nowSecs()), id});
    syncContacts(b);
    // Thirty seconds after B's edit and used for both columns, so the deletion counts as the
    // newest change to the contact.
    const qint64 later = nowSecs() + 30;
    localExec(a, "UPDATE contacts SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(later), sql::SqlValue(later), id});
    // A has not seen B's edit yet. Its pull brings the edited name, which is older than the unsent
    // deletion, so the deletion stays and is pushed.
    syncContacts(a);
    syncContacts(b);
    // Deleting keeps the row and fills deleted_at; localText gives a null as the text <null>, so
    // anything else means deleted.
    EXPECT_NE(localText(a, "SELECT deleted_at FROM contacts WHERE id = ?", {id}), QStringLiteral("<null>"));
    EXPECT_NE(localText(b, "SELECT deleted_at FROM contacts WHERE id = ?", {id}), QStringLiteral("<null>"));
    EXPECT_EQ(remote("SELECT deleted_at IS NOT NULL FROM public.contacts WHERE id = '" + id.toStdString() + "'"),
              QStringLiteral("t"));
}

// The steps the sync runs find in the registry move the rows of the run's own file.
TEST_F(ContactGroupSyncTest, RegisteredStepsSyncTheRunsFile)
{
    SyncServiceRegistry registry;
    addTableSyncSteps(registry);
    const Device a = account_->newDevice();
    const QString id = newUuid();
    addContact(a, id, QStringLiteral("Through the registry"), QVariant(), QVariant());
    localExec(a, "INSERT INTO \"groups\" (name, coach_user_id, is_pushed) VALUES ('Registry group', ?, 0)", {id});
    localExec(a, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Registry product', 1, 1, ?, 0)",
              {newUuid(), sql::SqlValue(nowSecs())});
    a.run([&](AppDatabase& db) {
        // The services below are given no database, so the run is what ties them to this device's
        // file, and it has to live until the loop has ended.
        const SyncRun run(&db, {});
        // Only contacts, groups and products have local rows from this test; the other steps must
        // be registered and run through without throwing.
        for (const char* key : {"contacts", "groups", "products", "product_attributes", "preparation_printers",
                                "restaurant", "expenses"}) {
            // A failed ASSERT leaves only this lambda, which is enough to keep a null service from
            // being called; the checks after it still run.
            ASSERT_NE(registry.service(QString::fromLatin1(key)), nullptr) << key;
            registry.service(QString::fromLatin1(key))->pullThenPush({}, {});
        }
    });
    EXPECT_EQ(remote("SELECT count(*) FROM public.contacts WHERE id = '" + id.toStdString() + "'"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT coach_user_id::text FROM public.groups WHERE name = 'Registry group'"), id);
    EXPECT_EQ(remote("SELECT count(*) FROM public.products WHERE name = 'Registry product'"), QStringLiteral("1"));
}

// A contact that had an integer key on the server gets the server's UUID
// locally, and every local column that pointed at it follows.
TEST_F(ContactGroupSyncTest, AlignmentMovesTheTenChildColumns)
{
    // old_id holds the integer key a contact had on the server before its UUID. The column is
    // added for this test only and dropped at its end.
    remoteExec("ALTER TABLE public.contacts ADD COLUMN IF NOT EXISTS old_id BIGINT");
    const QString cloud = newUuid();
    remoteExec("INSERT INTO public.contacts (id, name, old_id) VALUES ('" + cloud.toStdString() + "', 'Legacy', 42)");
    const Device a = account_->newDevice();
    QStringList children;
    a.run([&](AppDatabase& db) {
        PostgresContactsSyncService service(db, {}, {});
        auto& c = db.connection();
        // The local contact has id 7 and remembers the server's key 42. The server's row has
        // old_id 42, so the two are the same contact, and 7 has to become the UUID in cloud.
        c.execute("INSERT INTO contacts (id, remote_id, name, is_pushed) VALUES ('7', 42, 'Legacy', 1)");
        // The placeholder rows refer to parents that do not exist, so enforcement is off while
        // they are inserted. SQLite ignores this setting inside a transaction, so it has to be
        // changed outside one.
        c.exec("PRAGMA foreign_keys = OFF");
        // The service's own list is used, so the test follows it. Without a list both loops would
        // do nothing, and the count at the end would fail.
        const QList<ChildKeyRef> refs = service.uuidSyncChildFkRefs().value_or(QList<ChildKeyRef>{});
        for (const ChildKeyRef& child : refs) {
            // One row per child column, other required columns filled with placeholders.
            QStringList names{child.column};
            sql::Args args{QStringLiteral("7")};
            for (const auto& col : c.query("PRAGMA table_info(" + child.table.toStdString() + ")")) {
                const QString name = col.value(QStringLiteral("name")).text();
                // Skips the child column itself, which already holds 7, and columns that are
                // nullable or have a default. An INTEGER PRIMARY KEY without NOT NULL is reported
                // as nullable too, so SQLite assigns it.
                if (name == child.column || col.value(QStringLiteral("notnull")).integer() == 0 ||
                    !col.value(QStringLiteral("dflt_value")).isNull())
                    continue;
                names << name;
                // Text columns get a fresh UUID, others a number that grows with the rows made so
                // far, 1000 for the first and 1001 for the second, so two rows in one table do not
                // collide on a unique column.
                args.push_back(col.value(QStringLiteral("type")).text().contains(QLatin1String("TEXT"))
                                   ? sql::SqlValue(newUuid())
                                   : sql::SqlValue(qint64(children.size() + 1000)));
            }
            // names and args grow together, so there is one question mark per column; two names
            // give VALUES (?, ?).
            c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(child.table, names.join(QStringLiteral(", ")),
                               QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
                          .toStdString(),
                      args);
            children << child.table + QLatin1Char('.') + child.column;
        }
        // Back on before the sync, so the ids are moved under enforced foreign keys. SQLite does
        // not recheck the rows already stored.
        c.exec("PRAGMA foreign_keys = ON");
        service.pullThenPush();
        for (const ChildKeyRef& child : refs) {
            // One row per child column was inserted with 7, so exactly one must now hold the UUID:
            // zero means the column was left behind.
            const auto moved = c.queryValue("SELECT count(*) FROM " + child.table.toStdString() + " WHERE " +
                                            child.column.toStdString() + " = ?", {cloud});
            EXPECT_EQ(moved->integer(), 1) << child.table.toStdString() << "." << child.column.toStdString();
        }
        // The server's contact and the local one must have become a single row, not a second
        // contact beside the first.
        EXPECT_EQ(c.queryValue("SELECT count(*) FROM contacts WHERE id = ?", {cloud})->integer(), 1);
    });
    // Catches a change in the service's list: a column added or dropped there changes this number.
    EXPECT_EQ(children.size(), 10);
    remoteExec("ALTER TABLE public.contacts DROP COLUMN old_id");
}

}  // namespace
}  // namespace orvo::test
