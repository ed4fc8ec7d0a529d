// The school publication against the backend stand-in over the test cluster,
// with two companies "acme" and "beta" whose users sign in with their own
// tokens: company-scoped rows and files, fixed object names, paged removal,
// rows that wait for their remote ids or for their files, watermarks.
#include "app/data/app_database.h"
#include "app/services/publish/nursery_publisher.h"
#include "app/services/publish/nursery_remote.h"
#include "backend/client/backend_session.h"
#include "backend/client/token_store.h"
#include "tests/backend/standin_process.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>
#include <utility>

namespace orvo::test {
namespace {

class MemoryTokenStore : public backend::TokenStore {
public:
    // The callback runs inside the call, before save returns, and load and erase do the same. A
    // session therefore gets its stored token without waiting for the event loop.
    void save(const QString& key, const QString& secret, Done done) override
    {
        secrets[key] = secret;
        done(true, {});
    }
    void load(const QString& key, Loaded done) override
    {
        const auto found = secrets.find(key);
        // A key that was not saved, or was erased, answers nullopt with the same empty second
        // argument as a hit, so a miss looks different from a stored empty secret.
        done(found == secrets.end() ? std::nullopt : std::optional(found->second), {});
    }
    void erase(const QString& key, Done done) override
    {
        secrets.erase(key);
        done(true, {});
    }
    std::map<QString, QString> secrets;
};

// Records every request's bearer, so a test sees which token went out.
class BearerRecorder : public QNetworkAccessManager {
public:
    QList<QByteArray> bearers;

protected:
    // QNetworkAccessManager sends its requests through this virtual method, so overriding it sees
    // the traffic without changing the session. The request is passed on untouched.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        const QString path = request.url().path();
        // Sign-in calls have other paths and are left out, because they are made before there is a
        // user token to compare. A row or storage request without the header is recorded as an
        // empty array, so a missing token fails the comparison too.
        if (path.startsWith(QLatin1String("/rest/")) || path.startsWith(QLatin1String("/storage/")))
            bearers.append(request.rawHeader("Authorization"));
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Fails the first `failures` uploads, as a storage service that refuses them would.
class RefusingUploads : public NurseryRemote {
public:
    // The wrapped remote is held by reference and must outlive this object; the tests declare both
    // in the same worker lambda, the inner one first.
    RefusingUploads(NurseryRemote& inner, int failures) : inner_(inner), failures_(failures) {}
    std::optional<QString> upsert(const QString& t, const QJsonObject& r, const QString& c) override
    {
        return inner_.upsert(t, r, c);
    }
    std::optional<QString> upload(const QString& b, const QString& p, const QByteArray& bytes, const QByteArray& type) override
    {
        // The returned text is the error, and nullopt means success. With failures = 1 the first
        // call compares 1 and is refused, the second compares 0 and goes through. The counter
        // keeps falling below zero, which changes nothing.
        if (failures_-- > 0) return QStringLiteral("storage refused the upload");
        return inner_.upload(b, p, bytes, type);
    }
    std::optional<QString> list(const QString& b, const QString& f, int o, int l, QStringList* n) override
    {
        return inner_.list(b, f, o, l, n);
    }
    std::optional<QString> remove(const QString& b, const QStringList& p) override { return inner_.remove(b, p); }
    QString objectUrl(const QString& b, const QString& p) const override { return inner_.objectUrl(b, p); }
    // A refused upload is an answer from the storage, so the backend must still count as reachable
    // here; otherwise the tests would exercise the path for a stopped backend instead of the one
    // for a single failed row.
    bool unreachable() const override { return false; }

private:
    NurseryRemote& inner_;
    int failures_;
};

// Records the order of row upserts, uploads and removals; refuses upserts when told.
class RecordingRemote : public NurseryRemote {
public:
    explicit RecordingRemote(NurseryRemote& inner) : inner_(inner) {}
    std::optional<QString> upsert(const QString& t, const QJsonObject& r, const QString& c) override
    {
        // Recorded before the refusal is decided, so a refused upsert still shows in calls. The
        // path test relies on this when it expects exactly two entries, an upload and an upsert.
        calls << QStringLiteral("upsert ") + t;
        if (refuseUpserts) return QStringLiteral("the row was refused");
        // The exchange empties the member before the hook runs, so a later upsert through this
        // remote cannot start it again. A refused upsert returns above this line and leaves the
        // hook in place.
        if (const auto hook = std::exchange(beforeUpsert, nullptr)) hook();
        return inner_.upsert(t, r, c);
    }
    std::optional<QString> upload(const QString& b, const QString& p, const QByteArray& bytes, const QByteArray& type) override
    {
        calls << QStringLiteral("upload ") + p;
        return inner_.upload(b, p, bytes, type);
    }
    std::optional<QString> list(const QString& b, const QString& f, int o, int l, QStringList* n) override
    {
        // As a listing made before another device's upload landed.
        if (listNothingBeforeUpload && calls.filter(QStringLiteral("upload ")).isEmpty()) return std::nullopt;
        // Listings are passed on without an entry in calls, so a test can compare calls with an
        // exact list of writes however many pages the publisher reads.
        return inner_.list(b, f, o, l, n);
    }
    std::optional<QString> remove(const QString& b, const QStringList& paths) override
    {
        // One removal of several paths becomes one entry per path. A test can then look for a
        // single object without knowing how the publisher grouped them.
        for (const QString& path : paths) calls << QStringLiteral("remove ") + path;
        return inner_.remove(b, paths);
    }
    QString objectUrl(const QString& b, const QString& p) const override { return inner_.objectUrl(b, p); }
    bool unreachable() const override { return inner_.unreachable(); }

    // Entries read "upsert <table>", "upload <path>" or "remove <path>", in the order the
    // publisher asked for them. The bucket is not part of an entry.
    QStringList calls;
    bool refuseUpserts = false;
    bool listNothingBeforeUpload = false;
    std::function<void()> beforeUpsert;  // run once, before the next upsert goes

private:
    NurseryRemote& inner_;
};

// Storage whose listing and removal answer with `error`, as a store without
// the folder or its bucket would; rows go through.
class FailingStorage : public NurseryRemote {
public:
    FailingStorage(NurseryRemote& inner, QString error) : inner_(inner), error_(std::move(error)) {}
    std::optional<QString> upsert(const QString& t, const QJsonObject& r, const QString& c) override
    {
        return inner_.upsert(t, r, c);
    }
    std::optional<QString> upload(const QString& b, const QString& p, const QByteArray& bytes, const QByteArray& type) override
    {
        return inner_.upload(b, p, bytes, type);
    }
    // The names list is left as the caller passed it and only the error comes back. Uploads and
    // upserts still reach the real remote, so the one thing that differs from a normal run is how
    // the folder is looked up and emptied.
    std::optional<QString> list(const QString&, const QString&, int, int, QStringList*) override { return error_; }
    std::optional<QString> remove(const QString&, const QStringList&) override { return error_; }
    QString objectUrl(const QString& b, const QString& p) const override { return inner_.objectUrl(b, p); }
    bool unreachable() const override { return false; }

private:
    NurseryRemote& inner_;
    QString error_;
};

QString base64Of(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Gives the form the attachment columns hold, for example ["a.txt","b.txt"]. Names and contents
// are two such lists matched by position.
QString jsonList(const QStringList& items)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact));
}

class NurseryPublisherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        QString error;
        if (!server->start({}, &error)) {
            startError = error.isEmpty() ? QStringLiteral("no stand-in") : error;
            return;
        }
        acme = server->createUser(QStringLiteral("acme"));
        beta = server->createUser(QStringLiteral("beta"));
        // Membership is provisioned outside the desktop, with the service key.
        for (const auto& [user, company] : {std::pair{acme, "acme"}, std::pair{beta, "beta"}}) {
            // Content-Profile names the schema a write goes to, as PostgREST expects; without it
            // the request would be looked up in the default schema. Reads use Accept-Profile for
            // the same purpose.
            const HttpAnswer added = server->sendJson(
                "POST", QStringLiteral("/rest/v1/company_members"),
                QJsonDocument(QJsonObject{{QStringLiteral("user_id"), user.id},
                                          {QStringLiteral("company_id"), QString::fromLatin1(company)}}),
                server->serviceKey(), {{"Content-Profile", "nursery"}});
            // A membership that could not be written also skips the tests, since publishing for
            // that company would then be refused for a reason the tests are not about.
            if (added.status >= 300) startError = QString::fromUtf8(added.body);
        }
    }
    static void TearDownTestSuite()
    {
        // Also reached when start failed: the object was allocated before the attempt, so it is
        // freed here in both cases.
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the bodies may use server, acme and
        // beta without checking them.
        if (!startError.isEmpty()) GTEST_SKIP() << startError.toStdString();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("school.db"));
        // Remote rows outlive a test because the server is shared, and several tests count the
        // rows of a company. The filter names acme and beta only, so rows published for other
        // companies stay, and so do stored objects.
        for (const char* table : {"calendar_events", "student_notes", "attendance_events"})
            server->send("DELETE", QStringLiteral("/rest/v1/%1?company_id=in.(acme,beta)").arg(QLatin1String(table)), {},
                         server->serviceKey(), {{"Content-Profile", "nursery"}});
    }

    // A session of `user` on this (the UI) thread.
    std::unique_ptr<backend::BackendSession> signIn(const StandinProcess::User& user, const QString& url = {})
    {
        auto session = std::make_unique<backend::BackendSession>(
            backend::BackendConfig{QUrl(url.isEmpty() ? server->url() : url), server->anonKey()}, store, &network);
        // Two levels are needed: the outer optional tells whether the callback has run, the inner
        // one whether it brought an error. A successful sign-in is an outer value holding an empty
        // inner one.
        std::optional<std::optional<backend::BackendError>> answer;
        session->signInWithPassword(user.email, user.password, session.get(),
                                    [&](const std::optional<backend::BackendError>& e) { answer = e; });
        // Waits until an answer arrives and accepts an error as one, which is what lets a session
        // be made for a port where nothing listens. Turning the events here matters, because the
        // network reply is delivered on this thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
        return session;
    }

    // `work` on a worker thread with this test's local file, while this thread serves the session.
    void onWorker(const std::function<void(AppDatabase&)>& work)
    {
        // The worker's requests go through the session on this thread: an
        // event loop serves each at once, where a polling wait slept up to
        // 10 ms per hop (about 40 ms a request).
        QEventLoop loop;
        // An exception that leaves a std::thread function ends the process. It is therefore
        // carried over in this pointer and thrown again on the calling thread, where the test
        // framework can report it.
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                // The database is opened on the thread that uses it and goes out of scope before
                // the quit below is posted, so the file is released by the time onWorker returns.
                const auto db = AppDatabase::open(path);
                work(*db);
            } catch (...) {
                failure = std::current_exception();
            }
            // Queued on purpose. A short job may end before loop.exec() has started, and a direct
            // quit would then be lost and the loop would run forever; a queued one waits until the
            // loop takes it. It sits after the catch, so a failed job ends the loop as well.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // The join comes before failure is read, and before the caller looks at variables the work
        // captured by reference, so neither is read while the worker may still write it.
        worker.join();
        if (failure) std::rethrow_exception(failure);
    }

    using Work = std::function<void(NurseryPublisher&, AppDatabase&)>;
    // Remote and publisher are built anew for each call. Whatever one run passes on to the next
    // must therefore come from the local file or the server, as it would after a restart of the
    // program.
    void publishAs(backend::BackendSession& session, const QString& company, const Work& work)
    {
        onWorker([&](AppDatabase& db) {
            BackendNurseryRemote remote(session);
            NurseryPublisher publisher(db, remote, company);
            work(publisher, db);
        });
    }

    // Opens its own connection on a worker thread and is done when it returns, so a statement is
    // in the file before the next publisher opens it.
    void local(const std::string& sql, const sql::Args& args = {})
    {
        onWorker([&](AppDatabase& db) { db.connection().execute(sql, args); });
    }
    qint64 localInteger(const std::string& sql, const sql::Args& args = {})
    {
        // Stays -1 when the query gives no row or NULL. A check against 0, as for an unset mark,
        // therefore fails if the row is missing altogether.
        qint64 value = -1;
        onWorker([&](AppDatabase& db) {
            const auto v = db.connection().queryValue(sql, args);
            if (v && !v->isNull()) value = v->integer();
        });
        return value;
    }
    QString localText(const std::string& sql)
    {
        QString value;
        onWorker([&](AppDatabase& db) {
            const auto v = db.connection().queryValue(sql);
            if (v && !v->isNull()) value = v->text();
        });
        return value;
    }

    // Rows of a `nursery` table as the service key sees them.
    static QJsonArray remoteRows(const QString& table, const QString& filter)
    {
        // Sorted by id so that rows[0] and rows[1] mean the same rows on every run. The filter is
        // put into the query as it stands, so it must already be in PostgREST form, such as
        // external_event_id=eq.7.
        const HttpAnswer answer = server->send(
            "GET", QStringLiteral("/rest/v1/%1?%2&order=id.asc").arg(table, filter), {}, server->serviceKey(),
            {{"Accept-Profile", "nursery"}});
        return answer.json().array();
    }
    static QStringList objectNames(const QString& bucket, const QString& prefix)
    {
        QStringList names;
        // Reads pages of 100 until one comes back short. For 150 objects the pages hold 100 and 50
        // and the loop stops after the second; for exactly 100 it takes a second, empty page to
        // end it.
        for (int offset = 0;; offset += 100) {
            const HttpAnswer answer = server->sendJson(
                "POST", QStringLiteral("/storage/v1/object/list/") + bucket,
                QJsonDocument(QJsonObject{{QStringLiteral("prefix"), prefix},
                                          {QStringLiteral("limit"), 100},
                                          {QStringLiteral("offset"), offset}}),
                server->serviceKey());
            const QJsonArray page = answer.json().array();
            for (const QJsonValue& item : page) names.append(item.toObject().value(QStringLiteral("name")).toString());
            if (page.size() < 100) break;
        }
        return names;
    }

    // The names without their leading unguessable part ("<32 hex digits>_")
    // and the file's digest after it ("<16 hex digits>_"), which every one must carry.
    static QStringList withoutRandomPart(const QStringList& names)
    {
        static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}_[0-9a-f]{16}_"));
        QStringList plain;
        for (const QString& name : names) {
            EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
            // The prefix is 32 + 1 + 16 + 1 = 50 characters long, so mid(50) leaves the index and
            // the file name, such as 0_plan.txt. The check above does not stop the loop, so one
            // bad name still leaves the lists comparable.
            plain.append(name.mid(50));
        }
        return plain;
    }

    // Pass 0 for a student whose sync has not given an id yet: the column becomes NULL. The result
    // is the local row id, which the other tables refer to, while published rows carry the remote
    // id.
    qint64 addStudent(qint64 remoteId)
    {
        local("INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone,"
              " emergency_contact_name, emergency_contact_phone, remote_id) VALUES ('Lina', 'K', 0, 'P', '1', 'E', '2', ?)",
              {remoteId ? sql::SqlValue(remoteId) : sql::SqlValue()});
        return localInteger("SELECT max(id) FROM students");
    }
    // Makes a group and a calendar that belongs to it. The calendar refers to the group by local
    // id, so the publisher has to go from task to calendar to group to find the remote id it
    // publishes, and that id may be NULL.
    qint64 addGroupCalendar(const QString& name, std::optional<qint64> groupRemoteId)
    {
        local("INSERT INTO student_groups (name, remote_id) VALUES (?, ?)",
              {name, groupRemoteId ? sql::SqlValue(*groupRemoteId) : sql::SqlValue()});
        const qint64 group = localInteger("SELECT max(id) FROM student_groups");
        local("INSERT INTO calendars (name, color, group_id) VALUES (?, 1, ?)", {name, sql::SqlValue(group)});
        return localInteger("SELECT max(id) FROM calendars");
    }
    // Unlike addStudent, this stores a remoteId of 0 as 0, so a test that wants NULL must update
    // the row afterwards. Empty lists become NULL columns instead of "[]". The time is fixed at
    // 1700000000, which lets a test place an edit after it by choosing a larger number.
    qint64 addTask(const QString& title, qint64 remoteId, const sql::SqlValue& calendar, const sql::SqlValue& student,
                   const QStringList& names = {}, const QStringList& data = {})
    {
        local("INSERT INTO tasks (title, description, task_date_time, color, calendar_id, assigned_student_id, remote_id,"
              " attachment_names, attachment_data, updated_at) VALUES (?, '', 1700000000, 1, ?, ?, ?, ?, ?, 1700000000)",
              {title, calendar, student, sql::SqlValue(remoteId),
               names.isEmpty() ? sql::SqlValue() : sql::SqlValue(jsonList(names)),
               data.isEmpty() ? sql::SqlValue() : sql::SqlValue(jsonList(data))});
        return localInteger("SELECT max(id) FROM tasks");
    }

    static inline StandinProcess* server = nullptr;
    // Empty means the server is up and both memberships exist. Any other text is the reason shown
    // for the skipped tests.
    static inline QString startError;
    static inline StandinProcess::User acme;
    static inline StandinProcess::User beta;
    // Shared by the sessions of one test and new for the next, as the framework builds a fixture
    // object per test. Sessions are locals of the test body, so they are gone before this store
    // and the network manager they point to.
    MemoryTokenStore store;
    BearerRecorder network;
    QTemporaryDir dir;
    // The file that onWorker opens, and with it local, localInteger, localText and publishAs. A
    // test can play a second device by pointing it at another file.
    QString path;
};

TEST_F(NurseryPublisherTest, EachCompanyWritesOnlyItsOwnRowsAndFolders)
{
    auto acmeSession = signIn(acme);
    auto betaSession = signIn(beta);
    const qint64 student = addStudent(501);
    addTask(QStringLiteral("Swim"), 7, {}, sql::SqlValue(student), {QStringLiteral("plan.txt")}, {base64Of("swim")});
    // Drops what was recorded while the sessions were set up, so the loop below judges the
    // publisher's own requests.
    network.bearers.clear();
    publishAs(*acmeSession, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishTasks().published, 1);
    });
    // An empty list would let the loop pass without comparing anything, so at least one recorded
    // request is required first.
    ASSERT_FALSE(network.bearers.isEmpty());
    for (const QByteArray& bearer : network.bearers) {
        EXPECT_EQ(bearer, "Bearer " + acmeSession->accessToken());
        EXPECT_FALSE(bearer.contains(server->serviceKey()));
    }
    // beta's own desktop publishes its task 7 too: two rows, one per company.
    local("UPDATE tasks SET is_pushed_to_supabase = 0");
    // The same local row is published again under the other company, which works because the
    // statement above cleared its mark. Both rows carry event id 7, so the company must be part of
    // what tells them apart.
    publishAs(*betaSession, QStringLiteral("beta"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishTasks().published, 1);
    });
    const QJsonArray rows = remoteRows(QStringLiteral("calendar_events"), QStringLiteral("external_event_id=eq.7"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("company_id")).toString(), QStringLiteral("acme"));
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("company_id")).toString(), QStringLiteral("beta"));

    // acme's token claiming beta: refused, nothing written or changed.
    local("UPDATE tasks SET is_pushed_to_supabase = 0, title = 'Hijack'");
    // The session belongs to acme while the publisher is told beta. The refusal must come from the
    // backend's check of the token, and it counts the row as skipped instead of throwing.
    publishAs(*acmeSession, QStringLiteral("beta"), [](NurseryPublisher& p, AppDatabase&) {
        const auto count = p.publishTasks();
        EXPECT_EQ(count.published, 0);
        EXPECT_EQ(count.skipped, 1);
    });
    // The mark must stay 0 after the refusal. Had it been set, the row would count as published
    // although the backend holds nothing new.
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM tasks"), 0);
    const QJsonArray after = remoteRows(QStringLiteral("calendar_events"), QStringLiteral("company_id=eq.beta"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Swim"));

    // acme may neither list nor remove under beta's folder, even knowing the object's name.
    const QStringList betas = objectNames(QStringLiteral("task_attachments"), QStringLiteral("beta/7/"));
    ASSERT_EQ(betas.size(), 1);
    onWorker([&](AppDatabase&) {
        BackendNurseryRemote remote(*acmeSession);
        QStringList names;
        const auto listed = remote.list(QStringLiteral("task_attachments"), QStringLiteral("beta/7"), 0, 100, &names);
        // A storage service may answer a forbidden folder with an error or with an empty list.
        // Either is accepted, as both keep the names hidden.
        EXPECT_TRUE(listed.has_value() || names.isEmpty());
        (void)remote.remove(QStringLiteral("task_attachments"), {QStringLiteral("beta/7/") + betas[0]});
        EXPECT_TRUE(remote.upload(QStringLiteral("task_attachments"), QStringLiteral("beta/7/x.txt"), "x",
                                  "text/plain").has_value());
    });
    // The service key sees every folder, so this comparison shows whether the removal and the
    // upload above had any effect. That is why the removal's own answer is not looked at.
    EXPECT_EQ(objectNames(QStringLiteral("task_attachments"), QStringLiteral("beta/7/")), betas);
    EXPECT_EQ(withoutRandomPart(betas), QStringList{QStringLiteral("0_plan.txt")});
}

TEST_F(NurseryPublisherTest, AttachmentUploads)
{
    auto session = signIn(acme);
    // 10 * 1024 * 1024 bytes. A file of exactly this size is expected to go up, and one byte more
    // is left out while the other files of the same row still go.
    const QByteArray limit(10'485'760, 'a');
    // names, data and types are the raw column texts handed to the publisher. The expected lists
    // hold one entry per file that should be stored, in the order of the names.
    struct Case {
        const char* label;
        QString names, data, types;
        QStringList expectedNames, expectedTypes;
        QList<qint64> expectedSizes;
    };
    // Covers the shapes the columns can have: JSON lists, comma-separated text, and types that are
    // missing or too few, which are filled with application/octet-stream. Three names against two
    // contents upload nothing, since a file could otherwise get the wrong content.
    const std::vector<Case> cases = {
        {"two files, no types", jsonList({"b.txt", "a.txt"}), jsonList({base64Of("bb"), base64Of("a")}), QString(),
         {"b.txt", "a.txt"}, {"application/octet-stream", "application/octet-stream"}, {2, 1}},
        {"count mismatch", jsonList({"1", "2", "3"}), jsonList({base64Of("1"), base64Of("2")}), QString(), {}, {}, {}},
        {"size limit", jsonList({"exact.bin", "over.bin", "small.txt"}),
         jsonList({base64Of(limit), base64Of(limit + "b"), base64Of("s")}), jsonList({"x/a", "x/b", "text/plain"}),
         {"exact.bin", "small.txt"}, {"x/a", "text/plain"}, {10'485'760, 1}},
        {"comma texts", QStringLiteral("a (1).pdf, c.txt"), base64Of("pdf") + QStringLiteral(", ") + base64Of("c"),
         QStringLiteral("application/pdf"), {"a (1).pdf", "c.txt"}, {"application/pdf", "application/octet-stream"}, {3, 1}},
    };
    // Incremented before use, so the four cases get folders 101 to 104. The check after the loop
    // reads 104, the comma case, and has to be changed if a case is added before it or the order
    // changes.
    int folder = 100;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        const QString folderId = QString::number(++folder);
        NurseryPublisher::Uploads uploads;
        publishAs(*session, QStringLiteral("acme"), [&](NurseryPublisher& p, AppDatabase&) {
            uploads = p.uploadAttachments(QStringLiteral("task_attachments"), folderId, item.names, item.data, item.types);
        });
        QStringList names, types;
        QList<qint64> sizes;
        for (const QJsonValue& r : uploads.records) {
            names.append(r[QStringLiteral("name")].toString());
            types.append(r[QStringLiteral("type")].toString());
            sizes.append(r[QStringLiteral("size")].toInteger());
        }
        EXPECT_EQ(names, item.expectedNames);
        EXPECT_EQ(types, item.expectedTypes);
        EXPECT_EQ(sizes, item.expectedSizes);
        // The records alone could claim too much. Counting the stored objects shows that a file
        // left out of the records left no object either.
        EXPECT_EQ(objectNames(QStringLiteral("task_attachments"), QStringLiteral("acme/") + folderId + QLatin1Char('/')).size(),
                  item.expectedNames.size());
    }
    // The safe name is in the path only; the record keeps the file's own name.
    QStringList safe = withoutRandomPart(objectNames(QStringLiteral("task_attachments"), QStringLiteral("acme/104/")));
    // The names come back in the order of their random first part, which differs from run to run,
    // so they are sorted once that part is cut off.
    safe.sort();
    // The space and both brackets each become an underscore, which turns "a (1).pdf" into
    // a__1_.pdf. The leading 0_ and 1_ are the file's place in its list.
    EXPECT_EQ(safe, (QStringList{QStringLiteral("0_a__1_.pdf"), QStringLiteral("1_c.txt")}));
}

TEST_F(NurseryPublisherTest, RepublishingKeepsOneObjectPerFileAndRemovalEmptiesLargeFolders)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(502);
    const qint64 task = addTask(QStringLiteral("Paint"), 31, {}, sql::SqlValue(student),
                                {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, {base64Of("a"), base64Of("b")});
    // The mark is cleared before each pass, so the second pass really offers the same task again.
    // Two objects afterwards show that unchanged files were not stored twice.
    for (int run = 0; run < 2; ++run) {
        local("UPDATE tasks SET is_pushed_to_supabase = 0");
        publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) { (void)p.publishTasks(); });
    }
    EXPECT_EQ(objectNames(QStringLiteral("task_attachments"), QStringLiteral("acme/31/")).size(), 2);

    // 150 objects in one folder, then the task is soft-deleted.
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher&, AppDatabase&) {});
    onWorker([&](AppDatabase&) {
        BackendNurseryRemote remote(*session);
        // Starts at 2 because the task's own two files are there already: 148 more make 150. A
        // failed assertion in this lambda leaves the lambda and not the test, so the count is
        // asserted again after it.
        for (int i = 2; i < 150; ++i)
            ASSERT_FALSE(remote.upload(QStringLiteral("task_attachments"), QStringLiteral("acme/31/%1_x.txt").arg(i), "x",
                                       "text/plain").has_value());
    });
    ASSERT_EQ(objectNames(QStringLiteral("task_attachments"), QStringLiteral("acme/31/")).size(), 150);
    local("UPDATE tasks SET deleted_at = 1700000100, updated_at = 1700000100, is_pushed_to_supabase = 0 WHERE id = ?",
          {sql::SqlValue(task)});
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishTasks().published, 1);
    });
    // With 150 objects the folder is longer than one page of 100, so a removal that looked at a
    // single such page would leave some behind.
    EXPECT_TRUE(objectNames(QStringLiteral("task_attachments"), QStringLiteral("acme/31/")).isEmpty());
    const QJsonArray rows = remoteRows(QStringLiteral("calendar_events"), QStringLiteral("external_event_id=eq.31"));
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(QDateTime::fromString(row[QStringLiteral("deleted_at")].toString(), Qt::ISODate).toSecsSinceEpoch(), 0);
    // The deleted row still tells that it had two files, but it no longer lists them, since the
    // objects are gone.
    EXPECT_EQ(row[QStringLiteral("metadata")][QStringLiteral("attachment_count")].toInt(), 2);
    EXPECT_FALSE(row[QStringLiteral("metadata")].toObject().contains(QStringLiteral("attachments")));
}

// Two notes of one student written in the same second are two rows (they
// met in one); an attachment renamed or removed after a publish leaves no
// object behind once the row is published again.
TEST_F(NurseryPublisherTest, NotesAreTheirOwnRowsAndStaleAttachmentsGo)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(505);
    // Student and creation time are the same for both notes, so the remote id is the one thing
    // that can keep their rows apart.
    for (const qint64 remoteId : {7101, 7102})
        local("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at, attachment_names, "
              "attachment_data) VALUES (?, ?, ?, 1700000000, 1700000000, ?, ?)",
              {sql::SqlValue(remoteId), sql::SqlValue(student), QStringLiteral("note %1").arg(remoteId),
               jsonList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}), jsonList({base64Of("a"), base64Of("b")})});
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishNotes().published, 2);
    });
    EXPECT_EQ(remoteRows(QStringLiteral("student_notes"), QStringLiteral("student_external_id=eq.505")).size(), 2);
    EXPECT_EQ(objectNames(QStringLiteral("student_note_attachments"), QStringLiteral("acme/7101/")).size(), 2);

    // b.txt renamed to c.txt on one note; every attachment removed from the other.
    local("UPDATE student_notes SET attachment_names = ?, updated_at = 1700000100, is_pushed_to_supabase = 0 WHERE remote_id = 7101",
          {jsonList({QStringLiteral("a.txt"), QStringLiteral("c.txt")})});
    // Both columns are set to NULL, so this note has no file to upload. Its folder must still be
    // looked at, or the two old objects would stay.
    local("UPDATE student_notes SET attachment_names = NULL, attachment_data = NULL, updated_at = 1700000100, "
          "is_pushed_to_supabase = 0 WHERE remote_id = 7102");
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishNotes().published, 2);
    });
    QStringList left = withoutRandomPart(objectNames(QStringLiteral("student_note_attachments"), QStringLiteral("acme/7101/")));
    // The renamed file keeps its place in the list, so it is expected as 1_c.txt, and 1_b.txt must
    // be gone although its content did not change.
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("0_a.txt"), QStringLiteral("1_c.txt")}));
    EXPECT_TRUE(objectNames(QStringLiteral("student_note_attachments"), QStringLiteral("acme/7102/")).isEmpty());
    // Still two rows: the second publication updated the rows of the first instead of adding to
    // them.
    EXPECT_EQ(remoteRows(QStringLiteral("student_notes"), QStringLiteral("student_external_id=eq.505")).size(), 2);
}

// An attachment's object is named anew, with 128 random bits, at every upload:
// each version of the file of a note lands at a path nobody derives from the
// company, the note's id and the file's name. The object a published row
// names (an older version's "<index>_<name>" too) stays readable until the
// row names its successor, and stays when the row is refused.
TEST_F(NurseryPublisherTest, AttachmentPathsAreUnguessableAndTheRowsObjectsStayUntilReplaced)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(506);
    const QString bucket = QStringLiteral("student_note_attachments");
    const QString oldPath = QStringLiteral("acme/7201/0_a.txt");
    // Puts an object with the older, plain form of name into the folder before the note is
    // published, so the first successful run has something of that form to replace.
    onWorker([&](AppDatabase&) {
        BackendNurseryRemote remote(*session);
        ASSERT_FALSE(remote.upload(bucket, oldPath, "same", "text/plain").has_value());
    });
    local("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at, attachment_names, "
          "attachment_data) VALUES (7201, ?, 'n', 1700000000, 1700000000, ?, ?)",
          {sql::SqlValue(student), jsonList({QStringLiteral("a.txt")}), jsonList({base64Of("same")})});
    const auto readAsMember = [&](const QString& url) {
        return server->send("GET", QUrl(url).path(), {}, session->accessToken());
    };
    // Gives the first attachment URL of the published row, or an empty string while there is no
    // row, as after the refused run.
    const auto rowUrl = [&]() {
        const QJsonArray rows = remoteRows(QStringLiteral("student_notes"), QStringLiteral("external_note_id=eq.7201"));
        return rows.isEmpty() ? QString() : rows[0][QStringLiteral("attachment_urls")][0].toString();
    };
    const auto publish = [&](bool refuseUpserts) {
        QStringList calls;
        onWorker([&](AppDatabase& db) {
            BackendNurseryRemote backend(*session);
            RecordingRemote remote(backend);
            remote.refuseUpserts = refuseUpserts;
            NurseryPublisher publisher(db, remote, QStringLiteral("acme"));
            EXPECT_EQ(publisher.publishNotes().published, refuseUpserts ? 0 : 1);
            calls = remote.calls;
        });
        // Clears the mark after the run whatever its outcome, so the next call of publish offers
        // the note again without further preparation.
        local("UPDATE student_notes SET is_pushed_to_supabase = 0");
        return calls;
    };
    // The group captures the 32 random digits alone. The digest after them follows the content, so
    // it would not show whether the random part was renewed.
    const QRegularExpression form(QStringLiteral("^upload acme/7201/([0-9a-f]{32})_[0-9a-f]{16}_0_a\\.txt$"));

    // Refused: the old object is not touched; the new one is an orphan the next run sweeps.
    const QStringList refused = publish(true);
    // The upload and the refused upsert, and nothing else. A third entry would be a removal made
    // although no row names the new object.
    ASSERT_EQ(refused.size(), 2) << refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(form.match(refused[0]).hasMatch()) << refused[0].toStdString();
    EXPECT_EQ(readAsMember(QStringLiteral("/storage/v1/object/authenticated/") + bucket + QLatin1Char('/') + oldPath).body, "same");

    // Starts with the random part of the refused upload, so the check for repeats covers that one
    // as well as the two runs of the loop.
    QStringList parts{form.match(refused[0]).captured(1)};
    QString previous = oldPath;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // A file the folder holds already is not sent again: each run's is another version.
        const QByteArray content = "version " + QByteArray::number(run);
        local("UPDATE student_notes SET attachment_data = ?", {jsonList({base64Of(content)})});
        const QStringList calls = publish(false);
        // At least an upload, an upsert and one removal. The first pass has more to clear, as both
        // the old object and the orphan of the refused run lie in the folder.
        ASSERT_GE(calls.size(), 3) << calls.join(QLatin1Char('\n')).toStdString();
        const QRegularExpressionMatch uploaded = form.match(calls[0]);
        ASSERT_TRUE(uploaded.hasMatch()) << calls[0].toStdString();
        EXPECT_FALSE(parts.contains(uploaded.captured(1))) << "a random part came twice";
        parts << uploaded.captured(1);
        // Cuts off the seven characters of "upload " and leaves the object's path.
        const QString path = calls[0].mid(7);
        // The row names the new object before anything it named is removed.
        EXPECT_EQ(calls[1], QStringLiteral("upsert student_notes"));
        EXPECT_TRUE(calls.mid(2).contains(QStringLiteral("remove ") + previous)) << calls.join(QLatin1Char('\n')).toStdString();
        // Exactly one object may remain, so the orphan of the refused run must be gone after the
        // first pass, and not just the object named by previous.
        EXPECT_EQ(objectNames(bucket, QStringLiteral("acme/7201/")), QStringList{path.section(QLatin1Char('/'), -1)});
        const QString url = rowUrl();
        EXPECT_TRUE(url.endsWith(path)) << url.toStdString();
        EXPECT_EQ(readAsMember(url).body, content);
        EXPECT_EQ(server->send("GET", QUrl(url).path()).status, 400) << "anonymous";
        previous = path;
    }
}

// A note pulled by a second device whose file the first one stored already:
// the second names the stored object instead of uploading the file again;
// and of two devices publishing the note at one moment, neither removes the
// object the other's row names. Before, every device that pulled the note
// uploaded its files again, and its sweep could remove the object of the
// row the other device wrote last.
TEST_F(NurseryPublisherTest, ADeviceThatPullsANoteNamesItsStoredFileAndKeepsTheOthersObject)
{
    auto session = signIn(acme);
    const QString bucket = QStringLiteral("student_note_attachments");
    const QString first = path;
    const QString second = dir.filePath(QStringLiteral("second.db"));
    // The same note on both devices, as the sync brought it to the second.
    for (const QString& file : {first, second}) {
        // The insert helpers write to the file that path names, so switching it puts the same
        // note, with the same remote id 7301, on both devices.
        path = file;
        const qint64 student = addStudent(507);
        local("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at, attachment_names, "
              "attachment_data) VALUES (7301, ?, 'n', 1700000000, 1700000000, ?, ?)",
              {sql::SqlValue(student), jsonList({QStringLiteral("a.txt")}), jsonList({base64Of("shared")})});
    }
    // Publishes from the given device file and returns the recorded calls. prepare can set up the
    // recording remote before the run; an empty function means a plain run. path keeps pointing at
    // that file afterwards.
    const auto publishOn = [&](const QString& file, const std::function<void(RecordingRemote&)>& prepare) {
        path = file;
        QStringList calls;
        onWorker([&](AppDatabase& db) {
            BackendNurseryRemote backend(*session);
            RecordingRemote remote(backend);
            if (prepare) prepare(remote);
            NurseryPublisher publisher(db, remote, QStringLiteral("acme"));
            EXPECT_EQ(publisher.publishNotes().published, 1);
            calls = remote.calls;
        });
        return calls;
    };
    const auto rowUrl = [&]() {
        const QJsonArray rows = remoteRows(QStringLiteral("student_notes"), QStringLiteral("external_note_id=eq.7301"));
        return rows.isEmpty() ? QString() : rows[0][QStringLiteral("attachment_urls")][0].toString();
    };
    const auto readAsMember = [&](const QString& url) {
        return server->send("GET", QUrl(url).path(), {}, session->accessToken()).body;
    };

    ASSERT_EQ(publishOn(first, {}).filter(QStringLiteral("upload ")).size(), 1);
    const QString published = rowUrl();
    const QStringList calls = publishOn(second, {});
    EXPECT_TRUE(calls.filter(QStringLiteral("upload ")).isEmpty()) << calls.join(QLatin1Char('\n')).toStdString();
    // An unchanged URL shows that the second device wrote the name of the object already stored,
    // not that of a copy of its own.
    EXPECT_EQ(rowUrl(), published);
    EXPECT_EQ(objectNames(bucket, QStringLiteral("acme/7301/")).size(), 1);
    EXPECT_EQ(readAsMember(rowUrl()), "shared");

    // A new version on both devices, the second publishing while the first is
    // between its upload and its row, from a listing made before that upload.
    for (const QString& file : {first, second}) {
        path = file;
        local("UPDATE student_notes SET attachment_data = ?, updated_at = 1700000100, is_pushed_to_supabase = 0",
              {jsonList({base64Of("raced")})});
    }
    (void)publishOn(first, [&](RecordingRemote& remote) {
        // Runs on the worker thread after the first device has uploaded and before its row goes
        // out. The second device's whole run happens inside this call, through the same session,
        // which the waiting event loop still serves.
        remote.beforeUpsert = [&] {
            const auto db = AppDatabase::open(second);
            BackendNurseryRemote backend(*session);
            RecordingRemote other(backend);
            // Hides the first device's object until the second has uploaded its own. After that
            // the listing is real, so the second one's sweep does see the other object and has to
            // decide to leave it.
            other.listNothingBeforeUpload = true;
            EXPECT_EQ(NurseryPublisher(*db, other, QStringLiteral("acme")).publishNotes().published, 1);
        };
    });
    // The first device's upsert goes last, so the row names the object it uploaded before the hook
    // ran. Reading its content shows that the second device's sweep left it in place.
    EXPECT_EQ(readAsMember(rowUrl()), "raced") << "the object the row names was removed";
    path = first;
}

// A user whose company the backend does not admit: the run is refused once,
// the refusal is kept as a parked row with its reason (the sync settings list
// it) and the next scheduled run does not try again before it is due; once
// the backend admits the company, the due run publishes and clears it.
TEST_F(NurseryPublisherTest, ARefusedPublicationIsParkedNotRetriedEveryRun)
{
    // Created without a company and without a membership row, so the backend has no reason to
    // accept what this user publishes.
    const StandinProcess::User gamma = server->createUser(QStringLiteral("gamma"));
    auto session = signIn(gamma);
    const qint64 student = addStudent(506);
    local("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at) VALUES (7201, ?, 'hello', "
          "1700000000, 1700000000)",
          {sql::SqlValue(student)});
    const auto parked = [this] {
        return localText("SELECT COALESCE((SELECT attempts || ':' || reason FROM sync_parked_rows WHERE entity = "
                         "'school_publication' AND row_id = 'backend'), '<none>')");
    };
    publishAs(*session, QStringLiteral("gamma"), [](NurseryPublisher& p, AppDatabase&) { EXPECT_FALSE(p.publishScheduled()); });
    EXPECT_TRUE(parked().startsWith(QStringLiteral("0:The backend refused the school publication: "))) << parked().toStdString();
    // The next run tries once more (the parked rows' schedule), then the tries wait a minute and longer.
    for (const char* attempts : {"1:", "1:"}) {
        publishAs(*session, QStringLiteral("gamma"), [](NurseryPublisher& p, AppDatabase&) { EXPECT_FALSE(p.publishScheduled()); });
        EXPECT_TRUE(parked().startsWith(QLatin1String(attempts))) << parked().toStdString();
    }
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM student_notes"), 0);

    const HttpAnswer added = server->sendJson(
        "POST", QStringLiteral("/rest/v1/company_members"),
        QJsonDocument(QJsonObject{{QStringLiteral("user_id"), gamma.id}, {QStringLiteral("company_id"), QStringLiteral("gamma")}}),
        server->serviceKey(), {{"Content-Profile", "nursery"}});
    ASSERT_LT(added.status, 300) << added.body.toStdString();
    // Moves the due time into the past, so the next run tries at once and the test need not wait
    // out the delay.
    local("UPDATE sync_parked_rows SET next_retry_at = 0");
    publishAs(*session, QStringLiteral("gamma"), [](NurseryPublisher& p, AppDatabase&) { EXPECT_TRUE(p.publishScheduled()); });
    // Success must remove the parked row as well. If it stayed, the settings would go on showing a
    // refusal that is over.
    EXPECT_EQ(parked(), QStringLiteral("<none>"));
    EXPECT_EQ(remoteRows(QStringLiteral("student_notes"), QStringLiteral("company_id=eq.gamma")).size(), 1);
}

// The company a user publishes for is the one the provisioning (the service
// key's admin API) gave his account, followed as it moves; the user himself
// can neither claim a membership nor change his company.
TEST_F(NurseryPublisherTest, MembershipFollowsTheProvisionedCompanyOnly)
{
    const StandinProcess::User delta = server->createUser(QStringLiteral("delta"), QStringLiteral("delta"));
    auto session = signIn(delta);
    const qint64 student = addStudent(507);
    local("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at) VALUES (7301, ?, 'n', "
          "1700000000, 1700000000)",
          {sql::SqlValue(student)});
    // Offers the note again for the given company and returns how many rows went out: 1 when the
    // backend accepts the company for this user, 0 when it refuses. The count starts at -1, so a
    // run that did not get that far matches neither.
    const auto published = [&](const QString& company) {
        local("UPDATE student_notes SET is_pushed_to_supabase = 0");
        int count = -1;
        publishAs(*session, company, [&](NurseryPublisher& p, AppDatabase&) { count = p.publishNotes().published; });
        return count;
    };
    // Changes the company in app_metadata through the admin API with the service key. A null value
    // takes the user out of his company.
    const auto provision = [&](const QJsonValue& company) {
        const HttpAnswer moved = server->sendJson(
            "PUT", QStringLiteral("/auth/v1/admin/users/") + delta.id,
            QJsonDocument(QJsonObject{{QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("company_id"), company}}}}),
            server->serviceKey());
        EXPECT_EQ(moved.status, 200) << moved.body.toStdString();
    };
    EXPECT_EQ(published(QStringLiteral("delta")), 1) << "made with its company";
    EXPECT_EQ(published(QStringLiteral("acme")), 0);

    // His own token: no membership row of his making, no company in his own metadata.
    const HttpAnswer claimed = server->sendJson(
        "POST", QStringLiteral("/rest/v1/company_members"),
        QJsonDocument(QJsonObject{{QStringLiteral("user_id"), delta.id}, {QStringLiteral("company_id"), QStringLiteral("acme")}}),
        session->accessToken(), {{"Content-Profile", "nursery"}});
    EXPECT_GE(claimed.status, 400) << claimed.body.toStdString();
    // "data" goes into the metadata a user may edit himself, while app_metadata is reserved for
    // the admin side. The status is not checked, because the request may succeed for the first
    // part; what counts is that publishing for acme is still refused.
    const HttpAnswer own = server->sendJson(
        "PUT", QStringLiteral("/auth/v1/user"),
        QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("company_id"), QStringLiteral("acme")}}},
                                  {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("company_id"), QStringLiteral("acme")}}}}),
        session->accessToken());
    (void)own;
    EXPECT_EQ(published(QStringLiteral("acme")), 0) << "a user's own claim is not believed";
    EXPECT_EQ(published(QStringLiteral("delta")), 1);

    // delta and epsilon are the counts expected when publishing for that company after the step, 1
    // for accepted and 0 for refused.
    struct Step {
        const char* label;
        QJsonValue company;
        int delta, epsilon;
    };
    // The steps build on one another, so their order matters: the second repeats the company the
    // first one set, and the last brings the user back after he had none.
    const std::vector<Step> steps = {
        {"moved to epsilon", QStringLiteral("epsilon"), 0, 1},
        {"a password change keeps it", QJsonValue(QStringLiteral("epsilon")), 0, 1},
        {"taken out of every company", QJsonValue(QJsonValue::Null), 0, 0},
        {"given back to delta", QStringLiteral("delta"), 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        // The session from the start of the test is kept through the steps, so a move has to take
        // effect for a user who does not sign in again.
        provision(step.company);
        EXPECT_EQ(published(QStringLiteral("delta")), step.delta);
        EXPECT_EQ(published(QStringLiteral("epsilon")), step.epsilon);
    }
}

// What the attendance screens change of an event reaches its published row:
// a pupil added to or taken off the event (its subject links) publishes the
// event again with its new pupils, once.
TEST_F(NurseryPublisherTest, AnEventIsPublishedAgainWhenItsPupilsChange)
{
    auto session = signIn(acme);
    const qint64 lina = addStudent(601);
    const qint64 omar = addStudent(602);
    local("INSERT INTO attendance_events (remote_id, name, updated_at) VALUES (8501, 'Circle', 1700000000)");
    const qint64 event = localInteger("SELECT max(id) FROM attendance_events");
    // Makes an attendance subject for the student and links it to the event, with both link times
    // set to `at`. The event row itself is not touched, which is the situation under test.
    const auto link = [&](qint64 student, qint64 at) {
        local("INSERT INTO attendance_subjects (subject_type, student_id) VALUES ('student', ?)", {sql::SqlValue(student)});
        local("INSERT INTO event_subject_links (event_id, subject_id, created_at, updated_at) VALUES (?, ?, ?, ?)",
              {sql::SqlValue(event), sql::SqlValue(localInteger("SELECT max(id) FROM attendance_subjects")),
               sql::SqlValue(at), sql::SqlValue(at)});
    };
    const auto students = [&] {
        const QJsonArray rows = remoteRows(QStringLiteral("attendance_events"), QStringLiteral("external_event_id=eq.8501"));
        return rows.isEmpty() ? QJsonArray{QStringLiteral("<none>")}
                              : rows[0][QStringLiteral("student_external_ids")].toArray();
    };
    const auto publishedEvents = [&] {
        int count = -1;
        publishAs(*session, QStringLiteral("acme"), [&](NurseryPublisher& p, AppDatabase&) { count = p.publishEvents().published; });
        return count;
    };
    link(lina, 1700000000);
    EXPECT_EQ(publishedEvents(), 1);
    EXPECT_EQ(students(), (QJsonArray{QStringLiteral("601")}));
    EXPECT_EQ(publishedEvents(), 0) << "nothing changed";

    link(omar, 1700000500);  // added on the attendance screen, the event itself untouched
    // The event still has the time 1700000000 while the new link has 1700000500. The publisher
    // must therefore look at the times of the links and not just at that of the event.
    EXPECT_EQ(publishedEvents(), 1);
    EXPECT_EQ(students(), (QJsonArray{QStringLiteral("601"), QStringLiteral("602")}));
    EXPECT_EQ(publishedEvents(), 0) << "published once, not on every run";

    // The link is marked as deleted and stays in the table, so the publisher has to leave it out
    // of the list of pupils and also notice its newer time.
    local("UPDATE event_subject_links SET deleted_at = 1700000900, updated_at = 1700000900 WHERE subject_id = "
          "(SELECT id FROM attendance_subjects WHERE student_id = ?)",
          {sql::SqlValue(lina)});
    EXPECT_EQ(publishedEvents(), 1);
    EXPECT_EQ(students(), (QJsonArray{QStringLiteral("602")}));
    EXPECT_EQ(publishedEvents(), 0);
}

TEST_F(NurseryPublisherTest, TaskTargetsAndWaitingForRemoteIds)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(503);
    const qint64 withGroup = addGroupCalendar(QStringLiteral("Sun"), 77);
    const qint64 withoutGroupId = addGroupCalendar(QStringLiteral("Moon"), std::nullopt);
    // Has both a group with a remote id and a student. The group is expected to win: the row
    // carries group 77 and no student.
    addTask(QStringLiteral("Both"), 41, sql::SqlValue(withGroup), sql::SqlValue(student));
    // This calendar's group has no remote id yet, so the row falls back to the student, 503,
    // instead of waiting.
    addTask(QStringLiteral("StudentOnly"), 42, sql::SqlValue(withoutGroupId), sql::SqlValue(student));
    const qint64 unsentTask = addTask(QStringLiteral("NoRemote"), 0, sql::SqlValue(withGroup), {});
    // addTask stores 0 for the missing id, so the column is set to NULL here to get a task that
    // was not synced yet.
    local("UPDATE tasks SET remote_id = NULL WHERE id = ?", {sql::SqlValue(unsentTask)});
    QStringList asked;
    onWorker([&](AppDatabase& db) {
        BackendNurseryRemote remote(*session);
        // The last argument is called for a row that has to wait for its remote id, with its type
        // and local id, so that its sync can be asked for.
        NurseryPublisher p(db, remote, QStringLiteral("acme"),
                           [&](const QString& type, qint64 id) { asked.append(type + QLatin1Char(':') + QString::number(id)); });
        const auto count = p.publishTasks();
        EXPECT_EQ(count.published, 2);
        EXPECT_EQ(count.skipped, 1);
    });
    EXPECT_TRUE(asked.contains(QStringLiteral("task:%1").arg(unsentTask)));
    struct Case {
        const char* id;
        QJsonValue group;
        QJsonValue student;
    };
    // A default QJsonValue is null, which differs from a missing key, so the unused target must be
    // present in the row as null.
    for (const Case& item : {Case{"41", QStringLiteral("77"), QJsonValue()}, Case{"42", QJsonValue(), QStringLiteral("503")}}) {
        SCOPED_TRACE(item.id);
        const QJsonArray rows = remoteRows(QStringLiteral("calendar_events"),
                                           QStringLiteral("external_event_id=eq.") + QLatin1String(item.id));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][QStringLiteral("group_id")], item.group);
        EXPECT_EQ(rows[0][QStringLiteral("student_external_id")], item.student);
    }
    // The waiting task keeps its mark at 0, and that is how the next run finds it although the two
    // other tasks went out.
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM tasks WHERE id = ?", {sql::SqlValue(unsentTask)}), 0);
    // Once its sync gave it an id, the next run publishes it.
    local("UPDATE tasks SET remote_id = 43 WHERE id = ?", {sql::SqlValue(unsentTask)});
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishTasks().published, 1);
    });
    // The watermark is stored as text, and the closing Z marks it as UTC.
    EXPECT_TRUE(localText("SELECT last_pushed_at FROM sync_states WHERE entity = 'supabase_nursery_tasks'").endsWith(QLatin1Char('Z')));
}

TEST_F(NurseryPublisherTest, NotesGoOutAThousandARun)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(504);
    onWorker([&](AppDatabase& db) {
        auto& c = db.connection();
        // One transaction around the 1500 inserts, as SQLite would otherwise commit each of them
        // separately, which is slow on a real file.
        c.exec("BEGIN");
        for (int i = 0; i < 1500; ++i)
            c.execute("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                      {sql::SqlValue(qint64(9000 + i)), sql::SqlValue(student), QStringLiteral("n%1").arg(i),
                       sql::SqlValue(qint64(1700000000 + i)), sql::SqlValue(qint64(1700000000 + i))});
        c.exec("COMMIT");
    });
    // The first run stops at its limit of 1000, the second takes the remaining 500, and the third
    // finds nothing. The rows are one second apart, so the 501st from the end must not be lost
    // when the watermark moves between runs.
    for (const int expected : {1000, 500, 0}) {
        publishAs(*session, QStringLiteral("acme"), [&](NurseryPublisher& p, AppDatabase&) {
            EXPECT_EQ(p.publishNotes().published, expected);
        });
    }
    EXPECT_EQ(remoteRows(QStringLiteral("student_notes"), QStringLiteral("company_id=eq.acme")).size(), 1500);
    EXPECT_TRUE(localText("SELECT last_pushed_at FROM sync_states WHERE entity = 'supabase_nursery_student_notes'")
                    .endsWith(QLatin1Char('Z')));
}

TEST_F(NurseryPublisherTest, EventsWaitForRemoteIdsAndSurviveBadPatterns)
{
    auto session = signIn(acme);
    // Lacks a remote id and has a pattern that does not parse. The two are separated below: the id
    // makes the row wait, the pattern must not.
    local("INSERT INTO attendance_events (name, recurrence_pattern, updated_at) VALUES ('Trip', 'not json', 1700000000)");
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        const auto count = p.publishEvents();
        EXPECT_EQ(count.published, 0);
        EXPECT_EQ(count.skipped, 1);
    });
    local("UPDATE attendance_events SET remote_id = 7");
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishEvents().published, 1);
    });
    const QJsonArray rows = remoteRows(QStringLiteral("attendance_events"), QStringLiteral("company_id=eq.acme"));
    ASSERT_EQ(rows.size(), 1);
    // A pattern that cannot be read is published as null, so one bad field does not hold back the
    // event.
    EXPECT_TRUE(rows[0][QStringLiteral("recurrence_pattern")].isNull());
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM attendance_events"), 1);
    EXPECT_TRUE(localText("SELECT last_pushed_at FROM sync_states WHERE entity = 'supabase_nursery_attendance_events'")
                    .endsWith(QLatin1Char('Z')));
}

TEST_F(NurseryPublisherTest, FailedUploadLeavesTheRowForTheNextRun)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(505);
    addTask(QStringLiteral("Files"), 51, {}, sql::SqlValue(student), {QStringLiteral("a.txt")}, {base64Of("a")});
    onWorker([&](AppDatabase& db) {
        BackendNurseryRemote remote(*session);
        // Refuses the task's one upload. The row must then not go out at all, since it would name
        // a file that is not stored.
        RefusingUploads refusing(remote, 1);
        NurseryPublisher p(db, refusing, QStringLiteral("acme"));
        EXPECT_EQ(p.publishTasks().published, 0);
    });
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM tasks"), 0);
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishTasks().published, 1);
    });
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM tasks"), 1);
    EXPECT_EQ(withoutRandomPart(objectNames(QStringLiteral("task_attachments"), QStringLiteral("acme/51/"))),
              QStringList{QStringLiteral("0_a.txt")});
}

// A published row edited later is offered for its time, its mark still set. When
// its files do not go up while a newer row does, the watermark passes its time:
// it must wait by its mark, or its edit would never be published.
TEST_F(NurseryPublisherTest, AnEditedRowThatFailsIsNotPassedByTheWatermark)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(508);
    const QString files = jsonList({QStringLiteral("a.txt")});
    const QString data = jsonList({base64Of("a")});
    // The same course is run for two kinds of row. add inserts a row with one file at time
    // 1700000000, and publish calls the matching step of the publisher.
    struct Case {
        const char* table;
        std::function<void(qint64 remoteId)> add;
        std::function<NurseryPublisher::StepCount(NurseryPublisher&)> publish;
    };
    const Case cases[] = {
        {"tasks",
         [&](qint64 remoteId) {
             addTask(QStringLiteral("Task %1").arg(remoteId), remoteId, {}, sql::SqlValue(student),
                     {QStringLiteral("a.txt")}, {base64Of("a")});
         },
         [](NurseryPublisher& p) { return p.publishTasks(); }},
        {"student_notes",
         [&](qint64 remoteId) {
             local("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at, attachment_names,"
                   " attachment_data) VALUES (?, ?, 'n', 1700000000, 1700000000, ?, ?)",
                   {sql::SqlValue(remoteId), sql::SqlValue(student), files, data});
         },
         [](NurseryPublisher& p) { return p.publishNotes(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string table = c.table;
        // Row 91 goes out first, which sets its mark. The edit below raises its time to 1700000200
        // and leaves the mark set, so from then on its time is the one sign that it changed.
        c.add(91);
        publishAs(*session, QStringLiteral("acme"), [&](NurseryPublisher& p, AppDatabase&) {
            EXPECT_EQ(c.publish(p).published, 1);
        });
        // Its file replaced by an edit (as the pages save it: the mark stays), then a newer row without files.
        local("UPDATE " + table + " SET attachment_names = ?, updated_at = 1700000200 WHERE remote_id = 91",
              {jsonList({QStringLiteral("b.txt")})});
        c.add(92);
        local("UPDATE " + table + " SET attachment_names = NULL, attachment_data = NULL, updated_at = 1700000300"
              " WHERE remote_id = 92");
        onWorker([&](AppDatabase& db) {
            BackendNurseryRemote remote(*session);
            // Row 92 has no files, so the single refusal falls on row 91 with its renamed file.
            // Row 92 goes out at 1700000300, later than the 1700000200 of the row that failed.
            RefusingUploads refusing(remote, 1);
            NurseryPublisher p(db, refusing, QStringLiteral("acme"));
            EXPECT_EQ(c.publish(p).published, 1);
        });
        // The failed run must have cleared the mark itself. With the watermark at the time of row
        // 92, the time of row 91 would no longer bring it up.
        EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM " + table + " WHERE remote_id = 91"), 0);
        publishAs(*session, QStringLiteral("acme"), [&](NurseryPublisher& p, AppDatabase&) {
            EXPECT_EQ(c.publish(p).published, 1);
        });
        EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM " + table + " WHERE remote_id = 91"), 1);
        // Remote ids 91 and 92 are used again by the next case, and an old watermark could hide
        // its rows, so both the table and the sync states are emptied.
        local("DELETE FROM " + table);
        local("DELETE FROM sync_states");
    }
}

// A deleted row's folder that storage cannot find holds nothing: the deletion
// goes out. Any other storage failure keeps the row for the next run.
TEST_F(NurseryPublisherTest, DeletionGoesOutWhenStorageHasNoFolder)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(507);
    // Three wordings mean there is no folder, in mixed upper and lower case, so the match must not
    // depend on case. The last error says nothing about a missing folder and has to hold the
    // deletion back.
    const struct {
        const char* error;
        bool published;
    } cases[] = {{"Bucket not found", true}, {"The resource does not exist", true}, {"Object NOT FOUND", true},
                 {"storage is read-only", false}};
    qint64 remoteId = 61;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const qint64 task = addTask(QStringLiteral("Gone"), remoteId++, {}, sql::SqlValue(student));
        local("UPDATE tasks SET deleted_at = 1700000100, updated_at = 1700000100 WHERE id = ?", {sql::SqlValue(task)});
        onWorker([&](AppDatabase& db) {
            BackendNurseryRemote remote(*session);
            FailingStorage storage(remote, QString::fromLatin1(c.error));
            NurseryPublisher p(db, storage, QStringLiteral("acme"));
            EXPECT_EQ(p.publishTasks().published, c.published ? 1 : 0);
        });
        EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM tasks WHERE id = ?", {sql::SqlValue(task)}),
                  c.published ? 1 : 0);
        // Sets the mark by hand, so the row that the read-only case held back is not offered
        // together with the next task and does not change its count.
        local("UPDATE tasks SET is_pushed_to_supabase = 1 WHERE id = ?", {sql::SqlValue(task)});
    }
    // A folder that was never filled: nothing to remove, the deletion goes out.
    const qint64 empty = addTask(QStringLiteral("Never had files"), 70, {}, sql::SqlValue(student));
    local("UPDATE tasks SET deleted_at = 1700000100, updated_at = 1700000100 WHERE id = ?", {sql::SqlValue(empty)});
    onWorker([&](AppDatabase& db) {
        BackendNurseryRemote remote(*session);
        RecordingRemote recording(remote);
        NurseryPublisher p(db, recording, QStringLiteral("acme"));
        EXPECT_EQ(p.publishTasks().published, 1);
        // A listing leaves no entry in calls, so the single upsert shows that no removal was sent
        // for a folder that was empty.
        EXPECT_EQ(recording.calls, QStringList{QStringLiteral("upsert calendar_events")});
    });
}

TEST_F(NurseryPublisherTest, StoppedBackendSkipsTheRunAndLeavesMarks)
{
    auto session = signIn(acme);
    const qint64 student = addStudent(506);
    addTask(QStringLiteral("Later"), 61, {}, sql::SqlValue(student));
    // The same session, pointed at a port where nothing listens.
    QTcpServer closed;
    // Listening without naming a port lets the system pick a free one. Closing the server then
    // leaves a port number that was just free, so a connection to it is refused at once.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // This sign-in gets an error as its answer, and the session is still returned. It has no
    // token, but its requests fail at the connection in any case.
    auto dead = signIn(acme, deadUrl);
    onWorker([&](AppDatabase& db) {
        BackendNurseryRemote remote(*dead);
        NurseryPublisher p(db, remote, QStringLiteral("acme"));
        // A backend that cannot be reached ends the whole run with an exception instead of
        // counting each row as skipped, and the mark checked below must not have changed.
        EXPECT_THROW(p.publishAll(), NurseryBackendUnreachable);
    });
    EXPECT_EQ(localInteger("SELECT is_pushed_to_supabase FROM tasks"), 0);
    publishAs(*session, QStringLiteral("acme"), [](NurseryPublisher& p, AppDatabase&) {
        EXPECT_EQ(p.publishTasks().published, 1);
    });
}

}  // namespace
}  // namespace orvo::test
