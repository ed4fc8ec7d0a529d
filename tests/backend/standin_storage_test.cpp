// Storage service of the stand-in: uploads (raw and multipart), duplicates,
// public, private and signed reads with Range, listing and removal, and the
// school buckets readable by their company only. Errors answer 400 with the
// real status in the body, as the hosted service does.
#include "tests/backend/standin_process.h"
#include "tests/support/pg_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

namespace orvo::test {
namespace {

// One server process serves the suite; SetUp creates a user per test and derives from his id the
// folder he uploads into. Tests talk to the storage routes over HTTP and read failures through
// bodyStatus. Where a test needs rows the routes do not make, such as conversations or old
// addresses, it writes them straight into the server's database and commits before the next
// request.
class StandinStorageTest : public ::testing::Test {
protected:
    // Runs once for the suite. The outcome is kept in started and startError, and SetUp turns a
    // failure into a skip of each test.
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        QString error;
        started = server->start({}, &error);
        if (!started) startError = error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!started) GTEST_SKIP() << startError.toStdString();
        user = server->createUser(QStringLiteral("ivy"));
        // The owner's id is the second part of the path, and the tests rely on it: an upload by
        // another user under this prefix is refused.
        folder = QStringLiteral("encrypted_image_messages/") + user.id;
    }
    // The service sends statusCode as a string. If the field is missing or is a JSON number,
    // toString() gives an empty string and the comparison in the test fails.
    static QString bodyStatus(const HttpAnswer& answer)
    {
        return answer.json().object().value(QStringLiteral("statusCode")).toString();
    }

    static inline StandinProcess* server = nullptr;
    static inline bool started = false;
    static inline QString startError;
    StandinProcess::User user;
    QString folder;
};

// Goes through one object's life in order: created, refused as a duplicate, replaced, then read in
// ranges. The range table depends on the content the replacement leaves behind.
TEST_F(StandinStorageTest, UploadsDuplicatesAndRangedReads)
{
    const QString path = QStringLiteral("/storage/v1/object/media_files/") + folder + QStringLiteral("/m1.enc");
    const QList<QPair<QByteArray, QByteArray>> octets{{"Content-Type", "application/octet-stream"}};
    const HttpAnswer first = server->send("POST", path, "0123456789", user.accessToken, octets);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // Key is the bucket and the path joined, without the route in front.
    EXPECT_EQ(first.json().object().value(QStringLiteral("Key")).toString(),
              QStringLiteral("media_files/") + folder + QStringLiteral("/m1.enc"));

    // The content differs from the first upload, but without x-upsert the name alone makes it a
    // conflict.
    const HttpAnswer duplicate = server->send("POST", path, "other", user.accessToken, octets);
    EXPECT_EQ(duplicate.status, 400);
    EXPECT_EQ(bodyStatus(duplicate), QStringLiteral("409"));
    // Works on a copy, so octets stays free of x-upsert for the upload by another user at the end.
    auto upsert = octets;
    upsert.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
    // Again ten bytes, but letters in place of digits, so the reads below show that the content
    // was replaced.
    EXPECT_EQ(server->send("POST", path, "abcdefghij", user.accessToken, upsert).status, 200);

    const QString publicPath = QStringLiteral("/storage/v1/object/public/media_files/") + folder + QStringLiteral("/m1.enc");
    struct Case {
        QByteArray range;
        int status;
        QByteArray body;
        QByteArray contentRange;
    };
    // Positions count from 0 and both ends are included: 2-4 of "abcdefghij" is "cde", 7- runs to
    // the last byte at 9, and -2 means the last two bytes, 8 and 9. A start of 20 lies beyond the
    // 10 bytes, so the answer is 416 with the size alone.
    const QList<Case> cases = {{{}, 200, "abcdefghij", {}},
                               {"bytes=2-4", 206, "cde", "bytes 2-4/10"},
                               {"bytes=7-", 206, "hij", "bytes 7-9/10"},
                               {"bytes=-2", 206, "ij", "bytes 8-9/10"},
                               {"bytes=20-30", 416, {}, "bytes */10"}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.range.toStdString());
        QList<QPair<QByteArray, QByteArray>> headers;
        // The first row sends no Range header at all, which is what asks for the whole object with
        // 200.
        if (!item.range.isEmpty()) headers.append(qMakePair(QByteArray("Range"), item.range));
        // Neither token nor key is passed: the public route has to work for anyone.
        const HttpAnswer read = server->send("GET", publicPath, {}, {}, headers);
        EXPECT_EQ(read.status, item.status);
        EXPECT_EQ(read.body, item.body);
        // For the whole object the expected value is empty, so a Content-Range sent with a 200
        // would fail.
        EXPECT_EQ(read.header("Content-Range"), item.contentRange);
    }
    // Another user may not write into this user's folder.
    const StandinProcess::User other = server->createUser(QStringLiteral("jon"));
    const HttpAnswer intrusion = server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + folder + QStringLiteral("/x.enc"),
                                              "x", other.accessToken, octets);
    EXPECT_EQ(intrusion.status, 400);
    EXPECT_EQ(bodyStatus(intrusion), QStringLiteral("403"));
}

// A name cut at the control character would leave an object called "cut", so each round also asks
// for that shorter name.
TEST_F(StandinStorageTest, NamesWithControlCharactersAreRefusedAndNothingIsStored)
{
    const QList<QPair<QByteArray, QByteArray>> octets{{"Content-Type", "application/octet-stream"}};
    const QString base = QStringLiteral("/storage/v1/object/media_files/") + folder;
    // NUL, line feed, the last control character below the space, and DEL, which lies apart from
    // the others at the end of ASCII.
    for (const char* escaped : {"%00", "%0A", "%1F", "%7F"}) {
        SCOPED_TRACE(escaped);
        // The character stays percent-encoded in the address, so the request itself is well formed
        // and it is the decoded name that the server has to judge.
        const QString name = QStringLiteral("/cut") + QLatin1String(escaped) + QStringLiteral("tail.enc");
        const HttpAnswer refused = server->send("POST", base + name, "x", user.accessToken, octets);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(bodyStatus(refused), QStringLiteral("400")) << refused.body.toStdString();
        EXPECT_EQ(refused.json().object().value(QStringLiteral("error")).toString(), QStringLiteral("InvalidKey"));
        // Nor was the name stored cut at the control character.
        EXPECT_EQ(bodyStatus(server->send("GET", QStringLiteral("/storage/v1/object/authenticated/media_files/") + folder +
                                                      QStringLiteral("/cut"),
                                          {}, user.accessToken)),
                  QStringLiteral("404"));
    }
}

TEST_F(StandinStorageTest, PrivateBucketRefusesAnonymousReads)
{
    // The bucket's name carries the first 8 characters of the new user's id, which keeps it apart
    // from buckets of other tests on the same server.
    const HttpAnswer bucket = server->sendJson("POST", QStringLiteral("/storage/v1/bucket"),
                                               QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("private_") + user.id.left(8)},
                                                                         {QStringLiteral("public"), false}}),
                                               server->serviceKey());
    ASSERT_EQ(bucket.status, 200) << bucket.body.toStdString();
    const QString object = QStringLiteral("private_") + user.id.left(8) + QStringLiteral("/doc.txt");
    ASSERT_EQ(server->send("POST", QStringLiteral("/storage/v1/object/") + object, "secret", server->serviceKey(),
                           {{"Content-Type", "text/plain"}}).status, 200);
    // Both addresses are asked without a token. The answer is 404 and not 403, so it does not tell
    // the caller that the object exists.
    for (const QString& path : {QStringLiteral("/storage/v1/object/public/") + object,
                                QStringLiteral("/storage/v1/object/authenticated/") + object}) {
        SCOPED_TRACE(path.toStdString());
        const HttpAnswer refused = server->send("GET", path);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(bodyStatus(refused), QStringLiteral("404"));
        EXPECT_FALSE(refused.body.contains("secret"));
    }
    // The counterpart to the refusals: the object is there, so the 404 above came from missing
    // rights and not from a failed upload.
    EXPECT_EQ(server->send("GET", QStringLiteral("/storage/v1/object/authenticated/") + object, {}, server->serviceKey()).body,
              "secret");
    // Users may not make buckets.
    const HttpAnswer notAllowed = server->sendJson("POST", QStringLiteral("/storage/v1/bucket"),
                                                   QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("mine")}}),
                                                   user.accessToken);
    EXPECT_EQ(bodyStatus(notAllowed), QStringLiteral("403"));
}

// Uploads one object as a form and one as raw bytes, then lists the folder and removes the first.
// The later steps need both uploads, which is why these are asserted.
TEST_F(StandinStorageTest, MultipartUploadListAndRemove)
{
    const QByteArray boundary = "----orvo-boundary";
    // Each delimiter is two dashes plus the boundary, and the last one has two more at its end.
    // The line break before a delimiter belongs to the delimiter, so the file is exactly
    // "voice-bytes". The file part has an empty field name and is told from the cacheControl field
    // by its filename.
    const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n--" +
                            boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"v.enc\"\r\n"
                                       "Content-Type: audio/ogg\r\n\r\nvoice-bytes\r\n--" + boundary + "--\r\n";
    const QString base = QStringLiteral("/storage/v1/object/media_files/") + folder;
    // The header gives the boundary without the two leading dashes used in the body.
    ASSERT_EQ(server->send("POST", base + QStringLiteral("/v.enc"), body, user.accessToken,
                           {{"Content-Type", "multipart/form-data; boundary=" + boundary}}).status, 200);
    // Lies one level deeper, so that the listing has a subfolder to show.
    ASSERT_EQ(server->send("POST", base + QStringLiteral("/sub/w.enc"), "w", user.accessToken,
                           {{"Content-Type", "application/octet-stream"}}).status, 200);
    const HttpAnswer read = server->send("GET", QStringLiteral("/storage/v1/object/authenticated/media_files/") + folder + QStringLiteral("/v.enc"),
                                         {}, user.accessToken);
    EXPECT_EQ(read.body, "voice-bytes");
    // The type comes from the file part's own header, not from the multipart type of the request.
    EXPECT_EQ(read.header("Content-Type"), "audio/ogg");

    const HttpAnswer listed = server->sendJson("POST", QStringLiteral("/storage/v1/object/list/media_files"),
                                               QJsonDocument(QJsonObject{{QStringLiteral("prefix"), folder}}), user.accessToken);
    ASSERT_EQ(listed.status, 200);
    const QJsonArray entries = listed.json().array();
    // Asserted because the lines below index both entries.
    ASSERT_EQ(entries.size(), 2) << listed.body.toStdString();
    // A listing shows one level: sub/w.enc appears as its folder "sub", and the entries come in
    // order of name.
    EXPECT_EQ(entries[0][QStringLiteral("name")].toString(), QStringLiteral("sub"));
    // A folder is no object and has no id. isNull() holds for a JSON null but not for an absent
    // key, so the field must be present.
    EXPECT_TRUE(entries[0][QStringLiteral("id")].isNull());
    EXPECT_EQ(entries[1][QStringLiteral("name")].toString(), QStringLiteral("v.enc"));

    // The names are full paths within the bucket, not relative to the folder. A name that does not
    // exist is no error.
    const HttpAnswer removed = server->sendJson(
        "DELETE", QStringLiteral("/storage/v1/object/media_files"),
        QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray{folder + QStringLiteral("/v.enc"), folder + QStringLiteral("/absent")}}}),
        user.accessToken);
    // The answer lists what was really removed: two names were asked for, one existed.
    EXPECT_EQ(removed.json().array().size(), 1);
    EXPECT_EQ(server->send("GET", QStringLiteral("/storage/v1/object/public/media_files/") + folder + QStringLiteral("/v.enc")).status, 400);
    EXPECT_EQ(server->send("POST", QStringLiteral("/storage/v1/object/no_bucket/a"), "x", user.accessToken,
                           {{"Content-Type", "text/plain"}}).json().object().value(QStringLiteral("statusCode")).toString(),
              QStringLiteral("404"));
}

// A planted file of a pupil's note or a task, at the address the publication
// uses: nobody but the members of its company reads it, in any way.
TEST_F(StandinStorageTest, SchoolAttachmentsAreReadByTheMembersOfTheirCompanyOnly)
{
    // Built from the user's id, so that each run of the test has a company of its own.
    const QString company = QStringLiteral("acme_") + user.id.left(8);
    const StandinProcess::User member = server->createUser(QStringLiteral("teacher"), company);
    // This company's name begins with the member's, so a match on the beginning alone would take
    // one for the other.
    const StandinProcess::User outsider = server->createUser(QStringLiteral("outsider"), company + QStringLiteral("_other"));
    for (const QString& bucket : {QStringLiteral("student_note_attachments"), QStringLiteral("task_attachments")}) {
        SCOPED_TRACE(bucket.toStdString());
        // The first folder inside the bucket is the company, and the access checks below turn on
        // it.
        const QString object = bucket + QLatin1Char('/') + company + QStringLiteral("/7301/0_soup.txt");
        const HttpAnswer planted = server->send("POST", QStringLiteral("/storage/v1/object/") + object, "soup",
                                                member.accessToken, {{"Content-Type", "text/plain"}});
        // Without the object the refusals below would pass for the wrong reason, so the test stops
        // here if the upload failed.
        ASSERT_EQ(planted.status, 200) << planted.body.toStdString();
        // Nor may a stranger write into the company's folder.
        EXPECT_EQ(bodyStatus(server->send("POST", QStringLiteral("/storage/v1/object/") + bucket + QLatin1Char('/') + company +
                                                      QStringLiteral("/7301/1_x.txt"),
                                          "x", outsider.accessToken, {{"Content-Type", "text/plain"}})),
                  QStringLiteral("403"));

        struct Reader {
            const char* who;
            // Goes between "object/" and the object's name; the empty one gives the plain address.
            QString route;
            QByteArray token;  // empty: the anon key alone
            bool reads;
        };
        // All rows ask for the same object. The last one is read, which shows that the others are
        // turned away for who they are.
        const QList<Reader> readers = {
            {"anonymous, public address", QStringLiteral("public/"), {}, false},
            {"anonymous, authenticated address", QStringLiteral("authenticated/"), {}, false},
            {"another business's user, public address", QStringLiteral("public/"), outsider.accessToken, false},
            {"another business's user, authenticated address", QStringLiteral("authenticated/"), outsider.accessToken, false},
            {"another business's user, plain address", QString(), outsider.accessToken, false},
            {"a member, authenticated address", QStringLiteral("authenticated/"), member.accessToken, true},
        };
        for (const Reader& reader : readers) {
            SCOPED_TRACE(reader.who);
            const HttpAnswer read = server->send("GET", QStringLiteral("/storage/v1/object/") + reader.route + object, {}, reader.token);
            if (reader.reads) {
                EXPECT_EQ(read.status, 200);
                EXPECT_EQ(read.body, "soup");
            } else {
                EXPECT_EQ(read.status, 400);
                // Refused readers get the same answer as for a missing object.
                EXPECT_EQ(bodyStatus(read), QStringLiteral("404")) << read.body.toStdString();
                EXPECT_FALSE(read.body.contains("soup"));
            }
        }

        // A short-lived signed address: asked by a member, read without any key.
        const QJsonDocument sixty(QJsonObject{{QStringLiteral("expiresIn"), 60}});
        // The right to read is checked when the address is made; whoever holds the address
        // afterwards needs no token.
        const HttpAnswer signedByMember = server->sendJson("POST", QStringLiteral("/storage/v1/object/sign/") + object, sixty,
                                                           member.accessToken);
        ASSERT_EQ(signedByMember.status, 200) << signedByMember.body.toStdString();
        // signedURL is relative to the storage root, so the prefix has to be put back before it
        // can be requested.
        const QUrl address(QStringLiteral("/storage/v1") + signedByMember.json().object().value(QStringLiteral("signedURL")).toString());
        // Asserted because the query is used again below: without a token there, the altered
        // addresses would test nothing.
        ASSERT_TRUE(address.hasQuery());
        EXPECT_EQ(server->send("GET", address.toString()).body, "soup");
        // Its token names that object alone; an access token is no signature.
        const QString token = address.query();
        // In turn: a valid token moved to another name, a valid access token in place of a
        // signature, and no token at all.
        for (const QString& forged : {QStringLiteral("/storage/v1/object/sign/") + bucket + QLatin1Char('/') + company +
                                          QStringLiteral("/7301/1_other.txt?") + token,
                                      QStringLiteral("/storage/v1/object/sign/") + object + QStringLiteral("?token=") +
                                          QString::fromLatin1(member.accessToken),
                                      QStringLiteral("/storage/v1/object/sign/") + object}) {
            SCOPED_TRACE(forged.toStdString());
            const HttpAnswer refused = server->send("GET", forged);
            EXPECT_EQ(refused.status, 400);
            EXPECT_FALSE(refused.body.contains("soup"));
        }
        // The empty token stands for a caller who is not signed in.
        for (const QByteArray& stranger : {outsider.accessToken, QByteArray()}) {
            const HttpAnswer refused = server->sendJson("POST", QStringLiteral("/storage/v1/object/sign/") + object, sixty, stranger);
            EXPECT_EQ(bodyStatus(refused), QStringLiteral("404")) << refused.body.toStdString();
            // A refusal must not hand out an address next to its error.
            EXPECT_FALSE(refused.body.contains("token="));
        }
    }
}

// An installation whose school buckets were public, and whose rows carry the
// public addresses, is private after the upgrade and its rows name the
// authenticated path of the same objects.
TEST_F(StandinStorageTest, TheUpgradeLeavesNoSchoolBucketPublic)
{
    // The old state cannot be made through the storage routes, so the test writes it into the
    // database the server uses.
    const auto pg = pgTestServer();
    ASSERT_TRUE(pg.has_value());
    const QString company = QStringLiteral("old_") + user.id.left(8);
    // The rows hold whole addresses with scheme and host, so the upgrade has to find the route
    // inside a longer text.
    const std::string base = server->url().toStdString() + "/storage/v1/object/";
    const std::string note = base + "public/student_note_attachments/" + company.toStdString() + "/1/0_a.txt";
    const std::string task = base + "public/task_attachments/" + company.toStdString() + "/2/0_b.txt";
    {
        // The block closes the connection before the server is started again.
        pqxx::connection c(pg->connectionString(server->database()));
        pqxx::work w(c);
        // Puts the buckets back to the old setting; the restart below has to undo it.
        w.exec("UPDATE storage.buckets SET public = true WHERE id IN ('student_note_attachments', 'task_attachments')");
        // The second entry, 'elsewhere', is not a storage address and has to come through the
        // upgrade unchanged.
        w.exec_params("INSERT INTO nursery.student_notes (student_external_id, company_id, created_at, external_note_id,"
                      " attachment_urls) VALUES ('9', $1, now(), '1', ARRAY[$2, 'elsewhere'])",
                      company.toStdString(), note);
        // The cast in $2::text is needed: jsonb_build_object accepts values of any type, so
        // PostgreSQL could not work out the parameter's type by itself.
        w.exec_params("INSERT INTO nursery.calendar_events (external_event_id, company_id, metadata) VALUES ('2', $1,"
                      " jsonb_build_object('has_attachments', true, 'attachments', jsonb_build_array("
                      " jsonb_build_object('name', 'b.txt', 'url', $2::text))))",
                      company.toStdString(), task);
        // Without the commit, pqxx::work rolls everything back when it is destroyed and the
        // restart would find no old rows.
        w.commit();
    }
    QString error;
    // The upgrade happens during this start, on the same database, so the checks below must come
    // after it.
    ASSERT_TRUE(server->startAgain(&error)) << error.toStdString();

    for (const char* bucket : {"student_note_attachments", "task_attachments"}) {
        const HttpAnswer described = server->send("GET", QStringLiteral("/storage/v1/bucket/") + QLatin1String(bucket), {},
                                                  server->serviceKey());
        // The default of true makes an answer without the field fail, instead of passing as
        // private.
        EXPECT_FALSE(described.json().object().value(QStringLiteral("public")).toBool(true)) << bucket;
    }
    // The upgrade must close the school buckets alone. Here the default is false, so a missing
    // field fails as well.
    for (const char* bucket : {"avatars", "media_files"}) {
        const HttpAnswer described = server->send("GET", QStringLiteral("/storage/v1/bucket/") + QLatin1String(bucket), {},
                                                  server->serviceKey());
        EXPECT_TRUE(described.json().object().value(QStringLiteral("public")).toBool()) << bucket;
    }
    pqxx::connection c(pg->connectionString(server->database()));
    // Only reads follow, so no transaction has to be committed.
    pqxx::nontransaction w(c);
    // Replaces the 8 characters of "/public/" and leaves the rest of the address alone. The text
    // must contain them: otherwise find() returns npos and replace() throws.
    const auto authenticated = [](std::string url) { return url.replace(url.find("/public/"), 8, "/authenticated/"); };
    // Joining the array into one text checks both entries and their order at once. exec_params1
    // throws unless exactly one row matches, which the company made for this test ensures.
    EXPECT_EQ(w.exec_params1("SELECT array_to_string(attachment_urls, ' ') FROM nursery.student_notes WHERE company_id = $1",
                             company.toStdString())[0].as<std::string>(),
              authenticated(note) + " elsewhere");
    // Takes the first attachment and its url as plain text; ->> drops the quotes that -> would
    // keep.
    EXPECT_EQ(w.exec_params1("SELECT metadata -> 'attachments' -> 0 ->> 'url' FROM nursery.calendar_events WHERE company_id = $1",
                             company.toStdString())[0].as<std::string>(),
              authenticated(task));
}

// Chat media stay readable by their exact public address, but a listing or a
// signed address reaches only objects of conversations the caller is in.
TEST_F(StandinStorageTest, ChatMediaAreListedByTheMembersOfTheirConversationOnly)
{
    // Conversation, participants and message are written directly, since the storage checks need
    // only these rows.
    const auto pg = pgTestServer();
    ASSERT_TRUE(pg.has_value());
    const StandinProcess::User peer = server->createUser(QStringLiteral("peer"));
    const StandinProcess::User stranger = server->createUser(QStringLiteral("stranger"));
    // Differs from stranger by business: stranger shares the sender's business but not the
    // conversation, foreign shares neither.
    const StandinProcess::User foreign = server->createUser(QStringLiteral("foreign"), QStringLiteral("other_business"));
    std::string conversation;
    std::string oldMessage;
    {
        pqxx::connection c(pg->connectionString(server->database()));
        pqxx::work w(c);
        conversation = w.exec1("INSERT INTO public.conversations (is_group) VALUES (false) RETURNING id::text")[0].as<std::string>();
        for (const QString& id : {user.id, peer.id})
            w.exec_params("INSERT INTO public.participants (conversation_id, user_id) VALUES ($1::uuid, $2::uuid)",
                          conversation, id.toStdString());
        // Only the id of this message matters: an object with an older name carries it in place of
        // the conversation's id.
        oldMessage = w.exec_params1("INSERT INTO public.messages (conversation_id, sender_id, type) VALUES ($1::uuid, $2::uuid, 'image')"
                                    " RETURNING id::text",
                                    conversation, user.id.toStdString())[0].as<std::string>();
        // The server works over its own connections and sees these rows only once they are
        // committed.
        w.commit();
    }
    const QString conversationId = QString::fromStdString(conversation);
    // The conversation's id is a folder of its own, so the name itself tells which conversation
    // the object belongs to.
    const QString current = folder + QLatin1Char('/') + conversationId;  // today's names
    const QString newObject = current + QStringLiteral("/0123456789abcdef0123456789abcdef.enc");
    // This name holds no conversation, only the message's id. Its conversation can be found only
    // through the message row inserted above.
    const QString oldObject = folder + QLatin1Char('/') + QString::fromStdString(oldMessage) + QStringLiteral(".enc");
    const QList<QPair<QByteArray, QByteArray>> octets{{"Content-Type", "application/octet-stream"}};
    for (const QString& name : {newObject, oldObject})
        ASSERT_EQ(server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + name, "sealed", user.accessToken, octets).status,
                  200)
            << name.toStdString();
    // Nobody drops an object into a conversation he is not in.
    const QString strangerFolder = QStringLiteral("encrypted_image_messages/") + stranger.id + QLatin1Char('/') + conversationId;
    EXPECT_EQ(bodyStatus(server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + strangerFolder + QStringLiteral("/x.enc"),
                                      "x", stranger.accessToken, octets)),
              QStringLiteral("403"));

    // Expects 200 from everyone: a caller without rights gets an empty list, not an error. Server
    // is a static member, so the lambda captures nothing.
    const auto listed = [](const StandinProcess::User& who, const QString& prefix) {
        const HttpAnswer answer = server->sendJson("POST", QStringLiteral("/storage/v1/object/list/media_files"),
                                                   QJsonDocument(QJsonObject{{QStringLiteral("prefix"), prefix}}), who.accessToken);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        QStringList names;
        for (const QJsonValue& entry : answer.json().array()) names << entry[QStringLiteral("name")].toString();
        return names;
    };
    // Reduces the answer to yes or no, to be compared directly with the reader's membership.
    const auto signs = [](const StandinProcess::User& who, const QString& name) {
        return server->sendJson("POST", QStringLiteral("/storage/v1/object/sign/media_files/") + name,
                                QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), 60}}), who.accessToken)
                   .status == 200;
    };
    struct Reader {
        const char* who;
        const StandinProcess::User* as;
        bool member;
    };
    // Peer uploaded nothing, so his row shows that taking part in the conversation is enough and
    // ownership is not needed.
    const Reader readers[] = {{"the sender", &user, true},
                              {"the other member", &peer, true},
                              {"a user of the business outside the conversation", &stranger, false},
                              {"a user of another business", &foreign, false}};
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.who);
        // Lists the conversation's folder, which holds the new object alone; the old one lies one
        // level above. Outsiders get an empty list for the very same prefix.
        EXPECT_EQ(listed(*r.as, current), r.member ? QStringList{QStringLiteral("0123456789abcdef0123456789abcdef.enc")} : QStringList{});
        EXPECT_EQ(signs(*r.as, newObject), r.member);
        // Has to give the same result as the new name, although membership is reached here through
        // the message.
        EXPECT_EQ(signs(*r.as, oldObject), r.member) << "an object named after its message";
        // The sealed bytes stay readable by their exact address.
        EXPECT_EQ(server->send("GET", QStringLiteral("/storage/v1/object/public/media_files/") + newObject).body, "sealed");
    }
    // The sender's folder shows both objects to the members and nothing to anyone else.
    EXPECT_EQ(listed(user, folder).size(), 2);
    // The two entries are the conversation's subfolder and the old object beside it, as a listing
    // goes one level deep. Peer sees them in a folder that carries another user's id.
    EXPECT_EQ(listed(peer, folder).size(), 2);
    // Even the subfolder's name stays hidden, since it would give away the conversation's id.
    EXPECT_TRUE(listed(stranger, folder).isEmpty());
    EXPECT_TRUE(listed(foreign, folder).isEmpty());
}

}  // namespace
}  // namespace orvo::test
