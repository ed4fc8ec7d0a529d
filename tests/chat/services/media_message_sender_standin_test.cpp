// Media sent by A on the backend stand-in, each user with a chat file of its
// own: the row and preview of each kind, the object encrypted under the
// conversation's key (plain size + 16 bytes, readable by B), no caption or
// file name in plain text on the server, progress, cancellation before the
// file is read and after encryption, resends that keep the stored object
// with its IV, the last-chance row, forwards, groups and the outbox.
#include "chat/database/message_queries.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/message_forwarder.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/services/media_sending_fixture.h"
#include "tests/support/temp_preferences.h"

#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo::test {
namespace sender_standin {

class MediaSenderStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        if (!server) GTEST_SKIP() << startError.toStdString();
        a = std::make_unique<MediaUser>(*server, server->createUser(QStringLiteral("anna")));
        b = std::make_unique<SendingUser>(*server, server->createUser(QStringLiteral("ben")));
        ASSERT_TRUE(a->generateKeys());
        ASSERT_TRUE(b->generateKeys());
        Device opener(*server, a->user);
        Device peer(*server, b->user);
        conversation = directConversation(opener, peer);
        ASSERT_FALSE(conversation.isEmpty());
        files = std::make_unique<MediaFiles>(fixtures.path());
        chat::DiagnosticLogBuffer::clear();
    }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    QJsonArray serverRows(const QString& query)
    {
        return server->send("GET", QStringLiteral("/rest/v1/messages?") + query, {}, server->serviceKey()).json().array();
    }
    QJsonObject rowOf(const QString& id)
    {
        const QJsonArray rows = serverRows(QStringLiteral("select=*&id=eq.") + id);
        EXPECT_EQ(rows.size(), 1) << id.toStdString();
        return rows.isEmpty() ? QJsonObject() : rows[0].toObject();
    }
    // The object where A's row says it is (a row without a kept name: the derived one).
    std::optional<QString> pathOf(const QString& type, const QString& id, const QString& sender)
    {
        const std::optional<chat::Message> row = a->local(id);
        if (row && row->remoteMediaPath) return row->remoteMediaPath;
        return chat::OutgoingMediaFile::mediaStorageBucketPath(id, type, sender);
    }
    QByteArray object(const QString& type, const QString& id, const QString& sender)
    {
        const auto path = pathOf(type, id, sender);
        const auto answer = server->send("GET", QStringLiteral("/storage/v1/object/media_files/") + *path, {}, server->serviceKey());
        return answer.status == 200 ? answer.body : QByteArray();
    }
    // What B makes of the stored object: the plain file, or empty.
    QByteArray openedByB(const QByteArray& sealed, const QString& iv)
    {
        const QString in = files->write(newId() + QStringLiteral(".enc"), sealed);
        const QString out = in + QStringLiteral(".plain");
        const auto done = await<bool>([&](QObject* c, auto d) {
            b->encryption->decryptFileToFile(conversation, b->user.id, in, iv, out, a->user.id, c, d);
        });
        return done.ok() ? MediaFiles::read(out) : QByteArray();
    }
    QString openedTextByB(const QString& sealed, const QString& iv)
    {
        const auto text = await<QString>([&](QObject* c, auto d) {
            b->encryption->decryptMessage({sealed, iv, std::nullopt}, b->user.id, a->user.id, conversation, c, d);
        });
        return text.value.value_or(QStringLiteral("<unreadable>"));
    }
    std::optional<chat::Chat> localChat(const QString& id)
    {
        return settled(a->data->getChatById(id));
    }
    static bool logged(const QString& text) { return chat::DiagnosticLogBuffer::lines().join(u'\n').contains(text); }
    std::vector<std::pair<bool, QString>> interruptedSends(const std::function<void(const QString&)>& act);

    TempPreferences tempPreferences;
    QTemporaryDir fixtures;
    std::unique_ptr<MediaFiles> files;
    std::unique_ptr<MediaUser> a;
    std::unique_ptr<SendingUser> b;
    QString conversation;
};

// Each kind: the local row and preview of its table, an object of plain size
// + 16 under "encrypted_<kind>_messages/<A>/<id>.enc" that B opens to A's
// bytes, a server row with neither caption nor file name in plain text.
TEST_F(MediaSenderStandinTest, EachKindIsStoredThenUploadedEncrypted)
{
    struct Case {
        QString type;
        QString path;
        std::function<QFuture<bool>(const chat::MediaSendOptions&)> send;
        QString mime;
        QString preview;
    };
    const QString photo = files->jpeg(QStringLiteral("photo.jpg"), 300);
    const QString clip = files->bytes(QStringLiteral("clip.mp4"), 70000);
    const QString note = files->voice(QStringLiteral("note.wav"), 3);
    const QString pdf = files->bytes(QStringLiteral("a.pdf"), 4321);
    const QString caption = QStringLiteral("Lieferschein März");
    std::vector<Case> cases{
        {QStringLiteral("image"), photo,
         [&](const auto& o) { return a->media->sendImageMessage(caption, conversation, photo, o); },
         QStringLiteral("image/jpeg"), caption},
        {QStringLiteral("video"), clip,
         [&](const auto& o) {
             return a->media->sendVideoMessage(std::nullopt, conversation, 1500, clip, std::nullopt, QSize(640, 360), o, 70000);
         },
         QStringLiteral("video/mp4"), QStringLiteral("🎬 Video")},
        {QStringLiteral("voice"), note,
         [&](const auto& o) {
             return a->media->sendVoiceMessage(conversation, std::chrono::microseconds(2999900), note, {0.1, 0.5, 0.9}, o);
         },
         QStringLiteral("audio/m4a"), QStringLiteral("🎵 Voice message")},
        {QStringLiteral("document"), pdf,
         [&](const auto& o) {
             return a->media->sendDocumentMessage(std::nullopt, conversation, QStringLiteral("a.pdf"), pdf,
                                                  QStringLiteral("application/pdf"), o);
         },
         QStringLiteral("application/pdf"), QStringLiteral("📄 a.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        chat::MediaSendOptions options;
        options.providedMessageId = newId();
        options.replyToMessageId = newId();
        options.replyPreviewContent = QString(101, QLatin1Char('r'));
        const QString id = *options.providedMessageId;
        QFuture<bool> sent = c.send(options);
        // The row and preview are there before the upload.
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->local(id).has_value(); }, 20000));
        const chat::Message stored = *a->local(id);
        EXPECT_EQ(localChat(stored.conversationId)->lastMessageText, c.preview);
        EXPECT_EQ(stored.mediaMimeType, c.mime);
        EXPECT_EQ(stored.replyPreview, QString(97, QLatin1Char('r')) + QStringLiteral("..."));
        ASSERT_TRUE(settled(sent));
        const chat::Message done = a->settledMedia(id);
        EXPECT_EQ(done.status, QStringLiteral("sent"));
        EXPECT_EQ(done.uploadStatus, QStringLiteral("completed"));
        ASSERT_TRUE(done.iv.has_value());

        const QByteArray plain = MediaFiles::read(c.path);
        const QByteArray sealed = object(c.type, id, a->user.id);
        EXPECT_EQ(sealed.size(), plain.size() + 16);
        EXPECT_EQ(openedByB(sealed, *done.iv), plain);
        const QJsonObject row = rowOf(id);
        EXPECT_EQ(row.value("content").toString(), QString());
        EXPECT_EQ(row.value("encryption_metadata").toObject().value("iv").toString(), *done.iv);
        EXPECT_EQ(openedTextByB(row.value("encrypted_reply_preview").toString(),
                                row.value("reply_encryption_metadata").toObject().value("iv").toString()),
                  QString(97, QLatin1Char('r')) + QStringLiteral("..."));
        EXPECT_FALSE(QFile::exists(QDir(a->uploads->tempFolder()).filePath(id + QStringLiteral(".enc"))));
    }
    const auto byType = [&](const char* type) {
        return serverRows(QStringLiteral("select=*&type=eq.%1&conversation_id=eq.%2").arg(QLatin1String(type), conversation))[0].toObject();
    };
    const QJsonObject image = byType("image");
    EXPECT_EQ(openedTextByB(image.value("encrypted_content").toString(),
                            image.value("encryption_metadata").toObject().value("captionIv").toString()),
              caption);
    const QJsonObject voice = byType("voice");
    EXPECT_EQ(voice.value("media_duration").toInt(), 2999);
    EXPECT_EQ(voice.value("waveform_data").toString(), QStringLiteral("[0.1,0.5,0.9]"));
    const QJsonObject document = byType("document");
    EXPECT_EQ(document.value("media_size").toInteger(), 4321);
    const QStringList name = document.value("original_filename").toString().split(u':');
    ASSERT_EQ(name.size(), 3);
    const QByteArray nameBytes = *chat::CryptoPrimitives::fromBase64(name[0]) + *chat::CryptoPrimitives::fromBase64(name[2]);
    EXPECT_EQ(openedTextByB(chat::CryptoPrimitives::toBase64(nameBytes), name[1]), QStringLiteral("a.pdf"));
    // Neither the caption nor the name anywhere on the server in plain text.
    const QByteArray everything = server->send("GET", QStringLiteral("/rest/v1/messages?select=*&conversation_id=eq.") + conversation,
                                               {}, server->serviceKey()).body;
    EXPECT_FALSE(everything.contains(caption.toUtf8()));
    EXPECT_FALSE(everything.contains("a.pdf"));
    const chat::Message video = *a->local(byType("video").value("id").toString());
    EXPECT_EQ(video.videoDimensions, QStringLiteral("{\"width\":640,\"height\":360}"));
    EXPECT_EQ(video.mediaDuration, 1500);
    EXPECT_TRUE(logged(QStringLiteral("10%")) && logged(QStringLiteral("50%")));
}

// Sizes of documents and images whose file is missing.
TEST_F(MediaSenderStandinTest, MissingFilesAndGivenSizes)
{
    const QString gone = fixtures.filePath(QStringLiteral("gone.bin"));
    struct Case {
        std::optional<qint64> given;
        std::optional<qint64> stored;
    };
    for (const Case& c : {Case{0, 0}, Case{std::nullopt, std::nullopt}, Case{77, 77}}) {
        chat::MediaSendOptions options;
        options.providedMessageId = newId();
        EXPECT_FALSE(settled(a->media->sendDocumentMessage(std::nullopt, conversation, QStringLiteral("x.pdf"), gone,
                                                           QStringLiteral("application/pdf"), options, c.given)));
        const auto row = a->local(*options.providedMessageId);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->mediaSize, c.stored);
        EXPECT_EQ(row->status, QStringLiteral("failed"));
    }
    chat::MediaSendOptions options;
    options.providedMessageId = newId();
    EXPECT_FALSE(settled(a->media->sendImageMessage(std::nullopt, conversation, gone, options)));
    const auto image = a->local(*options.providedMessageId);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mediaSize, std::nullopt);
    EXPECT_EQ(image->status, QStringLiteral("failed"));
    EXPECT_TRUE(serverRows(QStringLiteral("select=id&conversation_id=eq.") + conversation).isEmpty());

    // A video to a conversation A is not a member of: nothing stored.
    SendingUser c(*server, server->createUser(QStringLiteral("carl")));
    Device ofB(*server, b->user);
    Device ofC(*server, c.user);
    const QString foreign = directConversation(ofB, ofC);
    chat::MediaSendOptions outsider;
    outsider.providedMessageId = newId();
    EXPECT_FALSE(settled(a->media->sendVideoMessage(std::nullopt, foreign, 100, files->bytes(QStringLiteral("v.mp4"), 100),
                                                    std::nullopt, std::nullopt, outsider)));
    EXPECT_FALSE(a->local(*outsider.providedMessageId).has_value());
    EXPECT_TRUE(logged(QStringLiteral("User not participant in conversation ") + foreign));

    // A type without a storage folder is refused before anything is stored.
    chat::MediaSendRequest gif;
    gif.type = QStringLiteral("gif");
    gif.conversationId = conversation;
    gif.filePath = files->bytes(QStringLiteral("x.gif"), 10);
    gif.options.providedMessageId = newId();
    EXPECT_FALSE(settled(a->media->send(gif)));
    EXPECT_FALSE(a->local(*gif.options.providedMessageId).has_value());
}

// A picture's send cut by `act` (given its id) twice: while it waits for a
// send slot, before its file is read; and while its file is read, after it
// is sealed. The two sends' answers and ids, in that order.
std::vector<std::pair<bool, QString>> MediaSenderStandinTest::interruptedSends(const std::function<void(const QString&)>& act)
{
    std::vector<std::pair<bool, QString>> out;
    // Before: every slot is held, so the row is there and the stage waits.
    std::vector<std::shared_ptr<QPromise<int>>> held(3);
    for (auto& slot : held) {
        slot = std::make_shared<QPromise<int>>();
        (void)a->limiter.run<int>([slot] {
            slot->start();
            return slot->future();
        });
    }
    const auto release = [&](int i) {
        held[i]->addResult(i);
        held[i]->finish();
    };
    chat::MediaSendOptions first;
    first.providedMessageId = newId();
    QFuture<bool> early = a->media->sendImageMessage(std::nullopt, conversation, files->jpeg(newId() + QStringLiteral(".jpg"), 64), first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->local(*first.providedMessageId).has_value() && a->limiter.waiting() == 1; }, 20000));
    act(*first.providedMessageId);
    release(0);
    out.emplace_back(settled(early), *first.providedMessageId);
    release(1);
    release(2);

    // After: the cut lands while the worker waits on the pipe's bytes.
    const QString pipe = fixtures.filePath(newId() + QStringLiteral(".jpg"));
    EXPECT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    chat::MediaSendOptions second;
    second.providedMessageId = newId();
    const QString id = *second.providedMessageId;
    QFuture<bool> late = a->media->sendImageMessage(std::nullopt, conversation, pipe, second);
    // Never an ASSERT here: the pipe is filled whatever happens, or its reader waits forever.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto row = a->local(id);
        return row && row->uploadProgress == 0.1;
    }, 20000));
    act(id);
    QFuture<void> fill = QtConcurrent::run([pipe] {
        QFile writer(pipe);
        if (writer.open(QIODevice::WriteOnly)) writer.write(QByteArray(100000, 'x'));
    });
    out.emplace_back(settled(late), id);
    fill.waitForFinished();
    return out;
}

// A cancel read before the file is opened, and one that came while the file
// was being encrypted (the file is a pipe the test fills after cancelling).
TEST_F(MediaSenderStandinTest, CancelledBeforeTheFileIsReadOrAfterEncryption)
{
    const auto sends = interruptedSends([&](const QString& id) {
        a->exec(QStringLiteral("UPDATE messages SET upload_status = 'cancelled' WHERE id = '%1'").arg(id));
    });
    ASSERT_EQ(sends.size(), 2u);
    const auto& [early, first] = sends[0];
    EXPECT_FALSE(early);
    EXPECT_EQ(a->local(first)->status, QStringLiteral("failed"));
    EXPECT_TRUE(logged(QStringLiteral("⛔ Send cancelled before file read: ") + first));
    const auto& [late, id] = sends[1];
    EXPECT_FALSE(late);
    EXPECT_EQ(a->local(id)->status, QStringLiteral("failed"));
    EXPECT_TRUE(logged(QStringLiteral("⛔ Send cancelled after encryption: ") + id));
    EXPECT_FALSE(QFile::exists(QDir(a->uploads->tempFolder()).filePath(id + QStringLiteral(".enc"))));
    EXPECT_TRUE(object(QStringLiteral("image"), id, a->user.id).isEmpty());
}

// A row removed while its send is on its way (the message deleted, or its
// chat cleared) ends the send as a cancel does, at both points: nothing goes
// up for a message that is no longer there, and no row is made again.
TEST_F(MediaSenderStandinTest, ARowRemovedWhileItsFileIsReadSendsNothing)
{
    const auto sends = interruptedSends([&](const QString& id) {
        a->exec(QStringLiteral("DELETE FROM messages WHERE id = '%1'").arg(id));
    });
    for (const auto& [answer, id] : sends) {
        EXPECT_FALSE(answer) << id.toStdString();
        EXPECT_FALSE(a->local(id).has_value()) << id.toStdString();
        EXPECT_TRUE(logged(QStringLiteral("⛔ Send stopped, its message is gone: ") + id)) << id.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(a->uploads->tempFolder()).filePath(id + QStringLiteral(".enc"))));
    }
}

// The stored object and the server row's IV stay together on every resend.
TEST_F(MediaSenderStandinTest, ResendsKeepTheStoredObjectWithItsIv)
{
    const QString photo = files->jpeg(QStringLiteral("r.jpg"), 200);
    chat::MediaSendOptions options;
    options.providedMessageId = newId();
    const QString id = *options.providedMessageId;
    ASSERT_TRUE(settled(a->media->sendImageMessage(QStringLiteral("first"), conversation, photo, options)));
    const chat::Message sent = a->settledMedia(id);
    ASSERT_EQ(sent.status, QStringLiteral("sent"));
    const QByteArray bytes = object(QStringLiteral("image"), id, a->user.id);
    a->exec(QStringLiteral("UPDATE chats SET last_message_text = 'later' WHERE id = '%1'").arg(sent.conversationId));

    // The server holds the row: nothing is encrypted or uploaded again.
    // Two at once (a retry tapped twice) share one send.
    QFuture<bool> once = a->media->sendImageMessage(QStringLiteral("first"), conversation, photo, options);
    EXPECT_TRUE(a->media->isSending(id));
    ASSERT_TRUE(settled(a->media->sendImageMessage(QStringLiteral("first"), conversation, photo, options)));
    EXPECT_TRUE(settled(once));
    EXPECT_TRUE(logged(QStringLiteral("image message %1 is being sent already").arg(id)));
    chat::Message again = *a->local(id);
    EXPECT_EQ(again.iv, sent.iv);
    EXPECT_EQ(again.authTag, sent.authTag);
    EXPECT_EQ(again.sequenceNumber, sent.sequenceNumber);
    EXPECT_EQ(again.status, QStringLiteral("sent"));
    EXPECT_EQ(localChat(sent.conversationId)->lastMessageText, QStringLiteral("later"));
    EXPECT_EQ(object(QStringLiteral("image"), id, a->user.id), bytes);

    // Uploaded, but the row never reached the server: only the row goes, under the kept IV.
    server->send("DELETE", QStringLiteral("/rest/v1/messages?id=eq.") + id, {}, server->serviceKey());
    a->exec(QStringLiteral("UPDATE messages SET status = 'failed' WHERE id = '%1'").arg(id));
    ASSERT_TRUE(settled(a->media->sendImageMessage(QStringLiteral("first"), conversation, photo, options)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->local(id)->status == QStringLiteral("sent"); }, 30000));
    again = *a->local(id);
    EXPECT_EQ(again.iv, sent.iv);
    EXPECT_EQ(object(QStringLiteral("image"), id, a->user.id), bytes);
    const QJsonObject row = rowOf(id);
    // It sorts by the time the server gave the row it holds now.
    bool parsed = false;
    const sql::DateTime serverTime = sql::DateTime::fromIsoString(row.value("created_at").toString(), &parsed);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(again.sequenceNumber, serverTime.toMSecsSinceEpoch());
    EXPECT_EQ(row.value("encryption_metadata").toObject().value("iv").toString(), *sent.iv);
    EXPECT_EQ(openedByB(bytes, *sent.iv), MediaFiles::read(photo));
    EXPECT_EQ(openedTextByB(row.value("encrypted_content").toString(),
                            row.value("encryption_metadata").toObject().value("captionIv").toString()),
              QStringLiteral("first"));
}

// Each send names its object anew with 128 random bits, kept on the row: the
// same file twice gets two names nobody derives from the message, and a
// resend of the stored bytes names the same object. A row stored before
// names were random keeps the name derived from its id.
TEST_F(MediaSenderStandinTest, ObjectsGoUnderARandomNameKeptOnTheRow)
{
    const QString photo = files->jpeg(QStringLiteral("same.jpg"), 150);
    const QString publicPrefix = QStringLiteral("/storage/v1/object/public/media_files/");
    const QRegularExpression shape(QStringLiteral(R"(^encrypted_image_messages/%1/%2/[0-9a-f]{32}\.enc$)").arg(a->user.id, conversation));
    const auto sendPhoto = [&](const QString& id) {
        chat::MediaSendOptions options;
        options.providedMessageId = id;
        return settled(a->media->sendImageMessage(QStringLiteral("same"), conversation, photo, options));
    };
    const auto resendStored = [&](const QString& id) {
        server->send("DELETE", QStringLiteral("/rest/v1/messages?id=eq.") + id, {}, server->serviceKey());
        a->exec(QStringLiteral("UPDATE messages SET status = 'failed' WHERE id = '%1'").arg(id));
        EXPECT_TRUE(sendPhoto(id));
        EXPECT_TRUE(QTest::qWaitFor([&] { return a->local(id)->status == QStringLiteral("sent"); }, 30000));
    };
    QStringList names;
    for (int n = 0; n < 2; ++n) {
        const QString id = newId();
        ASSERT_TRUE(sendPhoto(id));
        const chat::Message sent = a->settledMedia(id);
        ASSERT_EQ(sent.status, QStringLiteral("sent"));
        ASSERT_TRUE(sent.remoteMediaPath.has_value());
        const QString name = *sent.remoteMediaPath;
        EXPECT_TRUE(shape.match(name).hasMatch()) << name.toStdString();
        EXPECT_FALSE(name.contains(id));
        EXPECT_TRUE(rowOf(id).value("media_url").toString().endsWith(publicPrefix + name));
        EXPECT_EQ(openedByB(object(QStringLiteral("image"), id, a->user.id), *sent.iv), MediaFiles::read(photo));
        const QString derived = *chat::OutgoingMediaFile::mediaStorageBucketPath(id, QStringLiteral("image"), a->user.id);
        EXPECT_NE(server->send("GET", QStringLiteral("/storage/v1/object/media_files/") + derived, {}, server->serviceKey()).status, 200);
        names << name;
        if (n == 1) {
            resendStored(id);
            EXPECT_EQ(a->local(id)->remoteMediaPath, name);
            EXPECT_TRUE(rowOf(id).value("media_url").toString().endsWith(publicPrefix + name));
        }
    }
    EXPECT_NE(names[0], names[1]);

    // A row of an older program: its object under the derived name, no name kept.
    const QString old = newId();
    ASSERT_TRUE(sendPhoto(old));
    const chat::Message sent = a->settledMedia(old);
    const QByteArray bytes = object(QStringLiteral("image"), old, a->user.id);
    const QString derived = *chat::OutgoingMediaFile::mediaStorageBucketPath(old, QStringLiteral("image"), a->user.id);
    ASSERT_LT(server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + derived, bytes, server->serviceKey(),
                           {{"Content-Type", "application/octet-stream"}}).status, 300);
    a->exec(QStringLiteral("UPDATE messages SET remote_media_path = NULL WHERE id = '%1'").arg(old));
    resendStored(old);
    EXPECT_FALSE(a->local(old)->remoteMediaPath.has_value());
    EXPECT_TRUE(rowOf(old).value("media_url").toString().endsWith(publicPrefix + derived));
    EXPECT_EQ(openedByB(object(QStringLiteral("image"), old, a->user.id), *sent.iv), MediaFiles::read(photo));

    // A row with neither a name nor stored bytes (one the outbox kept) is named afresh before its upload.
    const QString unsent = newId();
    ASSERT_TRUE(sendPhoto(unsent));
    const QString before = *a->settledMedia(unsent).remoteMediaPath;
    a->exec(QStringLiteral("UPDATE messages SET remote_media_path = NULL, upload_status = 'failed', iv = NULL WHERE id = '%1'").arg(unsent));
    resendStored(unsent);
    const std::optional<QString> renamed = a->local(unsent)->remoteMediaPath;
    ASSERT_TRUE(renamed.has_value());
    EXPECT_TRUE(shape.match(*renamed).hasMatch()) << renamed->toStdString();
    EXPECT_NE(*renamed, before);
    EXPECT_TRUE(rowOf(unsent).value("media_url").toString().endsWith(publicPrefix + *renamed));
    EXPECT_EQ(openedByB(object(QStringLiteral("image"), unsent, a->user.id), *a->local(unsent)->iv), MediaFiles::read(photo));
}

// A resend after a broken-off upload encrypts anew; the clean-up deletes the
// old encrypted copy only when it is the chat's own file.
TEST_F(MediaSenderStandinTest, CleanupBeforeAFreshResendDeletesOnlyTheChatsOwnFiles)
{
    const QString photo = files->jpeg(QStringLiteral("f.jpg"), 120);
    QDir().mkpath(a->uploads->tempFolder());
    const QString outside = files->bytes(QStringLiteral("keep.bin"), 100);
    const QString own = QDir(a->uploads->tempFolder()).filePath(QStringLiteral("old-copy.enc"));
    ASSERT_TRUE(MediaFiles::read(outside).size() == 100 && QFile(outside).copy(own));
    const QString http = QStringLiteral("http-old-copy.enc");
    ASSERT_TRUE(QFile(outside).copy(QDir(a->uploads->tempFolder()).filePath(http)));
    const QString before = QDir::currentPath();
    QDir::setCurrent(a->uploads->tempFolder());  // the relative "http..." name resolves inside the chat's folder
    for (const QString& encrypted : {outside, own, http}) {
        chat::MediaSendOptions options;
        options.providedMessageId = newId();
        const QString id = *options.providedMessageId;
        ASSERT_TRUE(settled(a->media->sendImageMessage(std::nullopt, conversation, photo, options)));
        const chat::Message first = a->settledMedia(id);
        server->send("DELETE", QStringLiteral("/rest/v1/messages?id=eq.") + id, {}, server->serviceKey());
        a->exec(QStringLiteral("UPDATE messages SET status = 'failed', upload_status = 'failed', encrypted_media_path = '%1' "
                               "WHERE id = '%2'").arg(encrypted, id));
        ASSERT_TRUE(settled(a->media->sendImageMessage(std::nullopt, conversation, photo, options)));
        const chat::Message second = a->settledMedia(id);
        EXPECT_EQ(second.status, QStringLiteral("sent"));
        EXPECT_NE(second.iv, first.iv);
        EXPECT_EQ(rowOf(id).value("encryption_metadata").toObject().value("iv").toString(), *second.iv);
        EXPECT_EQ(openedByB(object(QStringLiteral("image"), id, a->user.id), *second.iv), MediaFiles::read(photo));
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(QDir(a->uploads->tempFolder()).filePath(http)));
}

// The first insert fails for a reason other than a lock: the reduced row is
// stored "failed" and the answer is false, so the screen marks it failed.
TEST_F(MediaSenderStandinTest, LastChanceRowAnswersFalse)
{
    a->exec(QStringLiteral("CREATE TRIGGER refuse_replies BEFORE INSERT ON messages WHEN NEW.reply_to_message_id IS NOT NULL "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    chat::MediaSendOptions options;
    options.providedMessageId = newId();
    options.replyToMessageId = newId();
    const QString note = files->voice(QStringLiteral("lc.wav"), 1);
    EXPECT_FALSE(settled(a->media->sendVoiceMessage(conversation, std::chrono::milliseconds(1000), note, {}, options)));
    const auto row = a->local(*options.providedMessageId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, QStringLiteral("failed"));
    EXPECT_EQ(row->mediaDuration, 1000);
    EXPECT_EQ(row->replyToMessageId, std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("SAFETY NET: Saved failed voice message to DB")));
}

// Media copies of a forward; stickers through their own copy.
TEST_F(MediaSenderStandinTest, ForwardedMediaCopies)
{
    chat::MessageForwarder forwarder(*a->sender, a->user.id,
                                     [this](const chat::Message& m, const QString& t, const std::optional<QString>& c,
                                            qint64 n, const QString& o) { return a->media->forwardCopy(m, t, c, n, o); });
    chat::Message video;
    video.id = newId();
    video.conversationId = conversation;
    video.senderId = b->user.id;
    video.type = QStringLiteral("video");
    // Received media count only inside the chat's own folders, beside its database.
    chat::MediaPathResolver::initializeForDatabase(a->dir.path());
    const auto unset = qScopeGuard([] { chat::MediaPathResolver::reset(); });
    QDir(a->dir.path()).mkpath(QStringLiteral("cached_videos"));
    QDir(a->dir.path()).mkpath(QStringLiteral("cached_stickers"));
    MediaFiles received(a->dir.path());
    video.mediaPath = received.bytes(QStringLiteral("cached_videos/fw.mp4"), 5000);
    video.videoDimensions = QStringLiteral("{\"width\":1.5,\"height\":2}");
    video.forwardCount = 2;
    video.downloadStatus = QStringLiteral("downloading");
    const auto refused = settled(forwarder.forwardMessage(video, {conversation}));
    EXPECT_EQ(refused, (chat::MessageForwarder::Results{{conversation, false}}));

    video.downloadStatus = QStringLiteral("completed");
    const auto sent = settled(forwarder.forwardMessage(video, {conversation}, QStringLiteral("look")));
    ASSERT_EQ(sent, (chat::MessageForwarder::Results{{conversation, true}}));
    const auto firstOfType = [&](const char* type) {
        const QString query = QStringLiteral("select=*&type=eq.%1&conversation_id=eq.%2").arg(QLatin1String(type), conversation);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !serverRows(query).isEmpty(); }, 60000)) << type;
        const QJsonArray rows = serverRows(query);
        return rows.isEmpty() ? QJsonObject() : rows[0].toObject();
    };
    const QJsonObject copy = firstOfType("video");
    EXPECT_EQ(copy.value("forward_count").toInt(), 3);
    EXPECT_TRUE(copy.value("is_forwarded").toBool());
    const chat::Message local = a->settledMedia(copy.value("id").toString());
    EXPECT_EQ(local.videoDimensions, std::nullopt);  // bad dimensions: sent without
    EXPECT_EQ(local.uploadStatus, QStringLiteral("completed"));

    chat::Message sticker = video;
    sticker.id = newId();
    sticker.type = QStringLiteral("sticker");
    sticker.mediaPath = received.bytes(QStringLiteral("cached_stickers/s.webp"), 3000);
    ASSERT_EQ(settled(forwarder.forwardMessage(sticker, {conversation})), (chat::MessageForwarder::Results{{conversation, true}}));
    const QJsonObject stickerRow = firstOfType("sticker");
    const QString stickerId = stickerRow.value("id").toString();
    const chat::Message stored = a->settledMedia(stickerId);
    EXPECT_EQ(stored.mediaPath, a->dir.filePath(QStringLiteral("sent_stickers/%1.webp").arg(stickerId)));
    EXPECT_EQ(stored.mediaMimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(localChat(stored.conversationId)->lastMessageText, QStringLiteral("🎨 Sticker"));
    EXPECT_EQ(object(QStringLiteral("sticker"), stickerId, a->user.id).size(), 3016);
}

// Offline, a photo stays "sending"; the outbox sends it once when the backend is back.
TEST_F(MediaSenderStandinTest, OfflinePhotoGoesOutOnceThroughTheOutbox)
{
    a->network.down = true;
    a->restartAll();  // no peer key in memory: the key lookup itself fails offline
    const QString photo = files->jpeg(QStringLiteral("o.jpg"), 150);
    chat::MediaSendOptions options;
    options.providedMessageId = newId();
    const QString id = *options.providedMessageId;
    EXPECT_FALSE(settled(a->media->sendImageMessage(std::nullopt, conversation, photo, options)));
    EXPECT_EQ(a->local(id)->status, QStringLiteral("sending"));
    EXPECT_TRUE(object(QStringLiteral("image"), id, a->user.id).isEmpty());
    a->network.down = false;
    a->clockShiftMs += backend::SupabaseQueryService::kCircuitOpenMs + 1000;
    settled(a->outbox->resendPending());
    EXPECT_EQ(a->settledMedia(id).status, QStringLiteral("sent"));
    settled(a->outbox->resendPending());  // nothing left: no second copy
    EXPECT_EQ(serverRows(QStringLiteral("select=id&conversation_id=eq.") + conversation).size(), 1);
}

// Groups: the object is sealed with the epoch key; before the module started
// nothing is uploaded and the send fails.
TEST_F(MediaSenderStandinTest, GroupMediaIsNeverUploadedPlain)
{
    const chat::Chat group = settled(a->data->createGroupConversation(QStringLiteral("Team"), {b->user.id}));
    const auto bootstrapped = await<QStringList>([&](QObject* c, auto d) {
        a->groupKeys->bootstrapGroupEpochOneIfAbsent(group.id, a->user.id, {b->user.id}, c, d);
    });
    ASSERT_TRUE(bootstrapped.ok()) << bootstrapped.error.toStdString();
    const QString pdf = files->bytes(QStringLiteral("g.pdf"), 2048);

    a->moduleStarted = false;
    chat::MediaSendOptions early;
    early.providedMessageId = newId();
    EXPECT_FALSE(settled(a->media->sendDocumentMessage(std::nullopt, group.id, QStringLiteral("g.pdf"), pdf,
                                                       QStringLiteral("application/pdf"), early)));
    EXPECT_EQ(a->local(*early.providedMessageId)->status, QStringLiteral("failed"));
    EXPECT_TRUE(object(QStringLiteral("document"), *early.providedMessageId, a->user.id).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(a->uploads->tempFolder()).filePath(*early.providedMessageId + QStringLiteral(".enc"))));

    a->moduleStarted = true;
    chat::MediaSendOptions later;
    later.providedMessageId = newId();
    const QString id = *later.providedMessageId;
    ASSERT_TRUE(settled(a->media->sendDocumentMessage(QStringLiteral("Plan"), group.id, QStringLiteral("g.pdf"), pdf,
                                                      QStringLiteral("application/pdf"), later)));
    const chat::Message done = a->settledMedia(id);
    EXPECT_EQ(done.status, QStringLiteral("sent"));
    EXPECT_EQ(done.keyId, QStringLiteral("1"));
    const QJsonObject row = rowOf(id);
    EXPECT_EQ(row.value("encryption_epoch").toInt(), 1);
    const auto key = await<chat::SecureBytes>([&](QObject* c, auto d) {
        b->groupKeys->loadOrFetchGroupSymmetricKey(group.id, b->user.id, 1, c, d);
    });
    ASSERT_TRUE(key.ok()) << key.error.toStdString();
    const QString in = files->write(QStringLiteral("g.enc"), object(QStringLiteral("document"), id, a->user.id));
    const auto opened = await<bool>([&](QObject* c, auto d) {
        b->encryption->decryptFileToFileWithGroupKey(in, *key.value, *done.iv, in + QStringLiteral(".plain"), c, d);
    });
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_EQ(MediaFiles::read(in + QStringLiteral(".plain")), MediaFiles::read(pdf));
    EXPECT_EQ(chat::GroupKeyService::decryptGroupMessage(
                  {row.value("encrypted_content").toString(), row.value("encryption_metadata").toObject().value("captionIv").toString(),
                   std::nullopt},
                  *key.value),
              QStringLiteral("Plan"));
}

// Signing out while sends prepare or wait: the process's limiter gets every
// slot back, so the next session's sends are not stuck behind them.
TEST_F(MediaSenderStandinTest, AnEndedSenderGivesItsSlotsBack)
{
    const QString pipe = fixtures.filePath(QStringLiteral("slow.jpg"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    std::vector<std::shared_ptr<QPromise<int>>> held(2);
    for (auto& slot : held) {
        slot = std::make_shared<QPromise<int>>();
        (void)a->limiter.run<int>([slot] {
            slot->start();
            return slot->future();
        });
    }
    chat::MediaSendOptions preparing;
    preparing.providedMessageId = newId();
    (void)a->media->sendImageMessage(std::nullopt, conversation, pipe, preparing);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto row = a->local(*preparing.providedMessageId);
        return row && row->uploadProgress == 0.1;
    }, 20000));
    chat::MediaSendOptions waiting;
    waiting.providedMessageId = newId();
    (void)a->media->sendImageMessage(std::nullopt, conversation, files->jpeg(QStringLiteral("w.jpg"), 32), waiting);
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->limiter.waiting() == 1; }, 20000));

    a->media.reset();  // the session ends
    for (auto& slot : held) {
        slot->addResult(0);
        slot->finish();
    }
    EXPECT_EQ(a->limiter.activeCount(), 0);
    EXPECT_EQ(a->limiter.waiting(), 0);
    // Lets the ended send's worker go whenever it opens the pipe: a writer
    // that waits for it. One open tried here missed a worker that came to the
    // pipe later; it then kept a pooled thread for ever, and the program
    // never exited. The writer reopens the pipe through a descriptor, so the
    // test's folder may go first; if no worker ever comes, it ends with the
    // program.
    const int pipePath = ::open(pipe.toLocal8Bit().constData(), O_PATH | O_CLOEXEC);
    ASSERT_GE(pipePath, 0) << std::strerror(errno);
    std::thread([pipePath] {
        const int writer = ::open(("/proc/self/fd/" + std::to_string(pipePath)).c_str(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
        ::close(pipePath);
    }).detach();
    a->rebuildMedia();
    chat::MediaSendOptions next;
    next.providedMessageId = newId();
    EXPECT_TRUE(settled(a->media->sendImageMessage(std::nullopt, conversation, files->jpeg(QStringLiteral("n.jpg"), 32), next)));
}

// A 5 MB photo with a caption, a 30 s voice note, a 20 MB video and a PDF,
// in A-B and in a group of A, B and C: B and C open each object to A's
// bytes; each object is the plain size + 16; the server holds neither
// caption nor file name in plain text; A's rows go "sending", then "sent".
TEST_F(MediaSenderStandinTest, LargeMediaReachesBAndCWhole)
{
    SendingUser c(*server, server->createUser(QStringLiteral("cleo")));
    ASSERT_TRUE(c.generateKeys());
    const chat::Chat group = settled(a->data->createGroupConversation(QStringLiteral("Crew"), {b->user.id, c.user.id}));
    const auto bootstrapped = await<QStringList>([&](QObject* ctx, auto d) {
        a->groupKeys->bootstrapGroupEpochOneIfAbsent(group.id, a->user.id, {b->user.id, c.user.id}, ctx, d);
    });
    ASSERT_TRUE(bootstrapped.ok()) << bootstrapped.error.toStdString();
    const QString photo = files->jpeg(QStringLiteral("big.jpg"), 1600);
    const QString note = files->voice(QStringLiteral("long.wav"), 30);
    const QString clip = files->video(QStringLiteral("big.mp4"), 5, 22);
    const QString pdf = files->bytes(QStringLiteral("Angebot.pdf"), 300000);
    EXPECT_GT(QFileInfo(photo).size(), 4'500'000);
    EXPECT_GT(QFileInfo(clip).size(), 15'000'000);
    const QString caption = QStringLiteral("Angebot Nr. 5521 für Cleo");

    struct Sent {
        QString id, type, path, conversation;
    };
    std::vector<Sent> sent;
    for (const QString& target : {conversation, group.id}) {
        const auto go = [&](const QString& type, const QString& path, const std::function<QFuture<bool>(const chat::MediaSendOptions&)>& call) {
            chat::MediaSendOptions options;
            options.providedMessageId = newId();
            QFuture<bool> done = call(options);
            ASSERT_TRUE(settled(done)) << type.toStdString();
            EXPECT_EQ(a->local(*options.providedMessageId)->status, QStringLiteral("sending"));
            sent.push_back({*options.providedMessageId, type, path, target});
        };
        go(QStringLiteral("image"), photo, [&](const auto& o) { return a->media->sendImageMessage(caption, target, photo, o); });
        go(QStringLiteral("voice"), note, [&](const auto& o) {
            return a->media->sendVoiceMessage(target, std::chrono::seconds(30), note, {0.2, 0.4}, o);
        });
        go(QStringLiteral("video"), clip, [&](const auto& o) {
            return a->media->sendVideoMessage(std::nullopt, target, 5000, clip, std::nullopt, QSize(1280, 720), o,
                                              QFileInfo(clip).size());
        });
        go(QStringLiteral("document"), pdf, [&](const auto& o) {
            return a->media->sendDocumentMessage(caption, target, QStringLiteral("Angebot.pdf"), pdf,
                                                 QStringLiteral("application/pdf"), o);
        });
    }
    const auto groupKey = [&](SendingUser& who) {
        const auto key = await<chat::SecureBytes>([&](QObject* ctx, auto d) {
            who.groupKeys->loadOrFetchGroupSymmetricKey(group.id, who.user.id, 1, ctx, d);
        });
        EXPECT_TRUE(key.ok()) << key.error.toStdString();
        return key.value.value_or(chat::SecureBytes());
    };
    const chat::SecureBytes keyOfB = groupKey(*b);
    const chat::SecureBytes keyOfC = groupKey(c);
    for (const Sent& one : sent) {
        SCOPED_TRACE((one.type + QLatin1Char(' ') + one.conversation).toStdString());
        const chat::Message done = a->settledMedia(one.id);
        EXPECT_EQ(done.status, QStringLiteral("sent"));
        const QByteArray plain = MediaFiles::read(one.path);
        const QByteArray sealed = object(one.type, one.id, a->user.id);
        EXPECT_EQ(sealed.size(), plain.size() + 16);
        if (one.conversation == conversation) {
            EXPECT_TRUE(openedByB(sealed, *done.iv) == plain);
            continue;
        }
        const QString in = files->write(one.id + QStringLiteral(".enc"), sealed);
        for (auto [who, key] : {std::pair{b.get(), keyOfB}, std::pair{&c, keyOfC}}) {
            const QString out = in + QLatin1Char('.') + who->user.id;
            const auto opened = await<bool>([&](QObject* ctx, auto d) {
                who->encryption->decryptFileToFileWithGroupKey(in, key, *done.iv, out, ctx, d);
            });
            EXPECT_TRUE(opened.ok()) << opened.error.toStdString();
            EXPECT_TRUE(MediaFiles::read(out) == plain);
        }
    }
    for (const QString& target : {conversation, group.id}) {
        const QByteArray rows = server->send("GET", QStringLiteral("/rest/v1/messages?select=*&conversation_id=eq.") + target,
                                             {}, server->serviceKey()).body;
        EXPECT_FALSE(rows.contains(caption.toUtf8()));
        EXPECT_FALSE(rows.contains("Angebot.pdf"));
        EXPECT_EQ(QJsonDocument::fromJson(rows).array().size(), 4);
    }
}

}  // namespace sender_standin
}  // namespace orvo::test
