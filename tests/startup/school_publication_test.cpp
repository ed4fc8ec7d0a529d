// The school publication as the program runs it: the composition built, a
// business account signed in on the test cluster, the hosted account signed in
// on the backend stand-in through HostedBackend, and the program's own sync
// worker running its publication step. An account provisioned for the
// business publishes its note (with the file) and attendance event; an
// account provisioned for another business is refused on the same desktop,
// and nothing of it lands.
#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/publish/nursery_publisher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/backend/standin_process.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace orvo {
namespace {

class SchoolPublication : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(account.env().ready());
        QString error;
        ASSERT_TRUE(server.start({}, &error)) << error.toStdString();
        // A missing database name becomes an empty string, which the assertion stops here;
        // filtering on a blank company would let the later "nothing landed" checks pass without
        // proving anything.
        company = PostgresService::instance().dbname().value_or(QString());
        ASSERT_FALSE(company.isEmpty());
        // Set before the database is reopened, so whatever resolves its folder through this
        // variable from here on lands in the temporary directory.
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        preferences = std::make_unique<test::TempPreferences>();
        store = std::make_unique<test::FileSecureStore>(dir.filePath(QStringLiteral("secrets.json")));
        AppDatabase::reinitializeForUser(QStringLiteral("syncer"));
        test::composeOnce();
        env = EnvConfig::fromText(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=orvo.test\n")
                                      .arg(server.url(), QString::fromUtf8(server.anonKey())));
        EnvConfig::setCurrent(env);
        // Reset first, so no session from an earlier test survives into this configuration.
        HostedBackend::instance().reset();
        HostedBackend::instance().configure(env, *store);
    }
    void TearDown() override
    {
        // The worker is reset first, before the session and the database that a publication run
        // needs are taken away.
        AutoSyncService::instance().resetForTesting();
        test::settleCompositionLoads();
        std::optional<bool> out;
        // Sign-out reports through a callback, so the wait that follows keeps the event loop
        // turning until it arrives; its result is dropped, and a timeout does not fail the test.
        HostedBackend::instance().signOutOnLogout([&] { out = true; });
        (void)QTest::qWaitFor([&] { return out.has_value(); }, 30000);
        HostedBackend::instance().reset();
        AppDatabase::closeDatabase();
    }

    [[nodiscard]] static bool signInHosted(const test::StandinProcess::User& user)
    {
        std::optional<bool> signedIn;
        HostedBackend::instance().signInAfterLogin(user.email.section(QLatin1Char('@'), 0, 0), user.password,
                                                   [&](bool ok) { signedIn = ok; });
        // On a timeout the left side is false and the empty optional is never read; a refused
        // sign-in also gives false.
        return QTest::qWaitFor([&] { return signedIn.has_value(); }, 60000) && *signedIn;
    }
    static void local(const std::string& sql, const sql::Args& args = {})
    {
        AppDatabase::getInstance().connection().execute(sql, args);
    }
    [[nodiscard]] static qint64 localInteger(const std::string& sql)
    {
        const auto value = AppDatabase::getInstance().connection().queryValue(sql);
        // No row and NULL both give -1, as max(id) does on an empty table, so neither can be
        // mistaken for a flag or count of 0 or 1.
        return value && !value->isNull() ? value->integer() : -1;
    }
    // A pupil with a remote id, a note with one file, and an attendance event
    // the pupil is a subject of, all waiting for their publication.
    static void seedSchool()
    {
        local("INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone,"
              " emergency_contact_name, emergency_contact_phone, remote_id) VALUES ('Lina', 'K', 0, 'P', '1', 'E', '2', 901)");
        // Reads back the id of the row just inserted, which holds as long as ids ascend and
        // nothing else inserts in between.
        const qint64 student = localInteger("SELECT max(id) FROM students");
        // Names and contents are two parallel JSON arrays, the contents in base64: "soup" is
        // stored as ["c291cA=="].
        local("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at, attachment_names,"
              " attachment_data) VALUES (7301, ?, 'Ate well', 1700000000, 1700000000, ?, ?)",
              {sql::SqlValue(student), QStringLiteral("[\"menu.txt\"]"),
               QStringLiteral("[\"%1\"]").arg(QString::fromLatin1(QByteArray("soup").toBase64()))});
        local("INSERT INTO attendance_events (remote_id, name, updated_at) VALUES (8401, 'Morning circle', 1700000000)");
        const qint64 event = localInteger("SELECT max(id) FROM attendance_events");
        local("INSERT INTO attendance_subjects (subject_type, student_id) VALUES ('student', ?)", {sql::SqlValue(student)});
        const qint64 subject = localInteger("SELECT max(id) FROM attendance_subjects");
        // The event reaches the pupil through the subject row, so the published event must follow
        // event, subject, student to arrive at remote id 901.
        local("INSERT INTO event_subject_links (event_id, subject_id) VALUES (?, ?)",
              {sql::SqlValue(event), sql::SqlValue(subject)});
    }
    // The program's sync worker, asked for the school publication.
    static void publish()
    {
        AutoSyncService& sync = AutoSyncService::instance();
        // The reset comes before the executor is set and the request made; the outcome arrives
        // later, so callers poll for it.
        sync.resetForTesting(10);
        sync.setExecutor(test::programSyncExecutor());
        sync.requestFollowUp(SyncRequestType::supabaseNurserySync);
    }
    [[nodiscard]] QJsonArray remoteRows(const QString& table)
    {
        // Reads with the service key, not the signed-in account's token, so what the test sees
        // does not hinge on that account's membership.
        return server
            .send("GET", QStringLiteral("/rest/v1/%1?company_id=eq.%2&order=id.asc").arg(table, company), {},
                  server.serviceKey(), {{"Accept-Profile", "nursery"}})
            .json()
            .array();
    }

    test::SyncAccount account;  // the business "syncer" signed in on the test cluster
    test::StandinProcess server;
    QString company;
    // Members are destroyed in reverse order, so this directory outlives the environment override,
    // preferences and secret store declared below it.
    QTemporaryDir dir;
    std::unique_ptr<test::ScopedEnv> localData;
    std::unique_ptr<test::TempPreferences> preferences;
    std::unique_ptr<test::FileSecureStore> store;
    EnvConfig env;
};

TEST_F(SchoolPublication, TheBusinessesOwnAccountPublishesItsNoteFileAndEvent)
{
    const auto teacher = server.createUser(QStringLiteral("teacher"), company);
    ASSERT_TRUE(signInHosted(teacher));
    seedSchool();
    publish();
    // Only the event is waited for; the note is asserted straight afterwards, so this relies on
    // the note having landed by the time the event is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return remoteRows(QStringLiteral("attendance_events")).size() == 1; }, 120000))
        << "the attendance event never reached the backend";
    const QJsonArray notes = remoteRows(QStringLiteral("student_notes"));
    ASSERT_EQ(notes.size(), 1);
    const QJsonObject note = notes[0].toObject();
    EXPECT_EQ(note.value(QStringLiteral("note")).toString(), QStringLiteral("Ate well"));
    EXPECT_EQ(note.value(QStringLiteral("student_external_id")).toString(), QStringLiteral("901"));
    const QJsonArray urls = note.value(QStringLiteral("attachment_urls")).toArray();
    ASSERT_EQ(urls.size(), 1);
    const QUrl url(urls[0].toString());
    // The file's path carries the company and then the note's remote id, 7301.
    EXPECT_TRUE(url.path().contains(QStringLiteral("/object/authenticated/student_note_attachments/%1/7301/").arg(company)))
        << url.toString().toStdString();
    EXPECT_EQ(server.send("GET", url.path(), {}, teacher.accessToken).body, QByteArray("soup"))
        << "a member of the business reads the file at the published address";
    EXPECT_FALSE(server.send("GET", url.path()).body.contains("soup")) << "a stranger does not";

    const QJsonObject event = remoteRows(QStringLiteral("attendance_events"))[0].toObject();
    EXPECT_EQ(event.value(QStringLiteral("external_event_id")).toString(), QStringLiteral("8401"));
    // Pupils are named by their remote ids as strings, not by local row ids.
    EXPECT_EQ(event.value(QStringLiteral("student_external_ids")).toArray(), QJsonArray{QStringLiteral("901")});
    // The remote row can be visible before the local flag is written, hence a second wait.
    EXPECT_TRUE(QTest::qWaitFor([] { return localInteger("SELECT is_pushed_to_supabase FROM attendance_events") == 1; }, 30000));
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM student_notes"), 1);
    EXPECT_EQ(localInteger("SELECT COUNT(*) FROM sync_parked_rows WHERE entity = 'school_publication'"), 0);
}

// The desktop names the company (its account database) on every row; the
// backend believes only the membership the provisioning gave the account.
TEST_F(SchoolPublication, AnAccountOfAnotherBusinessIsRefusedAndParked)
{
    // The suffix makes this a different business, while the desktop stays on the original
    // company's database.
    const auto outsider = server.createUser(QStringLiteral("outsider"), company + QStringLiteral("_other"));
    ASSERT_TRUE(signInHosted(outsider));
    seedSchool();
    publish();
    // The parked row is the sign that the attempt was made; checking for absent rows any earlier
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return localInteger("SELECT COUNT(*) FROM sync_parked_rows WHERE entity = 'school_publication'") == 1; },
        120000))
        << "the refusal was never kept";
    const auto reason = AppDatabase::getInstance().connection().queryValue(
        "SELECT reason FROM sync_parked_rows WHERE entity = 'school_publication'");
    ASSERT_TRUE(reason.has_value());
    // Only the opening words are compared, so the rest of the reason may vary.
    EXPECT_TRUE(reason->text().startsWith(QStringLiteral("The backend refused the school publication"))) << reason->text().toStdString();
    for (const char* table : {"student_notes", "attendance_events", "calendar_events"})
        EXPECT_TRUE(remoteRows(QString::fromLatin1(table)).isEmpty()) << table;
    // Zero also shows the rows are still there, since a deleted row would read as -1.
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM student_notes"), 0);
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM attendance_events"), 0);
}

}  // namespace
}  // namespace orvo
