// Media that A's real send path uploads reach B's real receive path on the
// backend stand-in: the caption and the document's name travel sealed and B
// stores them opened, in a direct chat and in a group with C; a name that
// does not open is stored as the locked text, never in its sealed form. B's
// own downloads end with files equal to A's, in both conversations, also
// after B's keyring was locked when the picture came, A's key could not be
// fetched when it was opened, or a group picture's epoch could not be asked.
#include "tests/chat/services/media_sending_fixture.h"
#include "tests/chat/services/receive_standin_fixture.h"
#include "chat/media/background_download_manager.h"

#include <QDateTime>

namespace orvo::test {
namespace {

using sender_standin::MediaFiles;
using sender_standin::MediaUser;
using sender_standin::settled;

class MediaReceiveStandin : public ReceiveStandin {
protected:
    // A's photo with a caption and a document without one; their ids.
    std::pair<QString, QString> sendBoth(MediaUser& from, const QString& conversationId, const QString& caption)
    {
        chat::MediaSendOptions photoOptions;
        photoOptions.providedMessageId = receiveId();
        EXPECT_TRUE(settled(from.media->sendImageMessage(caption, conversationId, photo, photoOptions)));
        chat::MediaSendOptions pdfOptions;
        pdfOptions.providedMessageId = receiveId();
        EXPECT_TRUE(settled(from.media->sendDocumentMessage(std::nullopt, conversationId, QStringLiteral("a.pdf"), pdf,
                                                            QStringLiteral("application/pdf"), pdfOptions)));
        for (const QString& id : {*photoOptions.providedMessageId, *pdfOptions.providedMessageId})
            EXPECT_EQ(from.settledMedia(id).status, QStringLiteral("sent"));
        return {*photoOptions.providedMessageId, *pdfOptions.providedMessageId};
    }

    // A's direct chat with B and A's group with B and C, its first epoch made: their ids, or empty.
    std::pair<QString, QString> conversationsOf(MediaUser& anna)
    {
        if (!anna.generateKeys()) return {};
        Device opener(*server, anna.user);
        Device peer(*server, b);
        const QString talk = directConversation(opener, peer);
        const chat::Chat crew = settled(anna.data->createGroupConversation(QStringLiteral("Crew"), {b.id, c->id()}));
        const auto bootstrapped = await<QStringList>([&](QObject* ctx, auto d) {
            anna.groupKeys->bootstrapGroupEpochOneIfAbsent(crew.id, anna.user.id, {b.id, c->id()}, ctx, d);
        });
        EXPECT_TRUE(bootstrapped.ok()) << bootstrapped.error.toStdString();
        return {talk, bootstrapped.ok() ? crew.id : QString()};
    }

    QTemporaryDir fixtures;
    MediaFiles files{fixtures.path()};
    QString photo = files.jpeg(QStringLiteral("photo.jpg"), 200);
    QString pdf = files.bytes(QStringLiteral("a.pdf"), 5000);
};

TEST_F(MediaReceiveStandin, CaptionAndDocumentNameOpenInADirectChatAndInAGroup)
{
    MediaUser anna(*server, server->createUser(QStringLiteral("alma")));
    const auto [talk, crewId] = conversationsOf(anna);
    ASSERT_FALSE(talk.isEmpty() || crewId.isEmpty());

    const QString caption = QStringLiteral("Lieferschein März");
    for (const QString& conversationId : {talk, crewId}) {
        SCOPED_TRACE(conversationId == talk ? "direct" : "group");
        const auto [photoId, pdfId] = sendBoth(anna, conversationId, caption);
        ASSERT_TRUE(waitStored(photoId, 30000));
        ASSERT_TRUE(waitStored(pdfId, 30000));
        const chat::Message image = *stored(photoId);
        EXPECT_EQ(image.type, QStringLiteral("image"));
        EXPECT_EQ(image.content, std::optional(caption));
        EXPECT_NE(image.status, QStringLiteral("decryption_failed"));
        const chat::Message document = *stored(pdfId);
        EXPECT_EQ(document.originalFilename, std::optional(QStringLiteral("a.pdf")));
        // Both acknowledged: the sender's tick reaches "delivered".
        EXPECT_TRUE(waitServerStatus(photoId, QStringLiteral("delivered")));
        EXPECT_TRUE(waitServerStatus(pdfId, QStringLiteral("delivered")));
    }
    // Nothing readable on the server.
    for (const QString& conversationId : {talk, crewId}) {
        const QByteArray rows = server->send("GET", QStringLiteral("/rest/v1/messages?select=*&conversation_id=eq.") + conversationId,
                                             {}, server->serviceKey()).body;
        EXPECT_FALSE(rows.contains(caption.toUtf8()));
        EXPECT_FALSE(rows.contains("a.pdf"));
    }
}

TEST_F(MediaReceiveStandin, ADocumentNameThatDoesNotOpenIsStoredLocked)
{
    const QString talk = direct();
    // Sealed by C: the form is right, A's key is not.
    const chat::EncryptedData foreign = c->seal(QStringLiteral("a.pdf"), b.id, talk);
    const QByteArray bytes = *chat::CryptoPrimitives::fromBase64(foreign.encrypted);
    const QString name = chat::CryptoPrimitives::toBase64(bytes.left(bytes.size() - 16)) + QLatin1Char(':') + foreign.iv +
                         QLatin1Char(':') + chat::CryptoPrimitives::toBase64(bytes.right(16));
    const QString id = receiveId();
    const QString url = proxy->url() +
                        QStringLiteral("/storage/v1/object/public/media_files/encrypted_document_messages/%1/%2.enc").arg(a->id(), id);
    const QString sent = send(plainRow(a->id(), talk,
                                       {{"id", id}, {"message_type", "document"}, {"type", "document"}, {"content", ""},
                                        {"is_encrypted", true}, {"encryption_metadata", QJsonObject{{"iv", "aXZpdml2aXZpdml2"}}},
                                        {"media_size", 5000}, {"media_url", url}, {"original_filename", name}}));
    ASSERT_TRUE(waitStored(sent));
    EXPECT_EQ(stored(sent)->originalFilename, std::optional(chat::IncomingMessageHandler::kLockedPlaceholder));
}

// B's own downloads: the real receive path fetches and opens each kind.
class MediaFilesAtBStandin : public MediaReceiveStandin {
protected:
    MediaFilesAtBStandin() { realDownloads = true; }

    // A's picture without a caption (nothing to open on receipt), sent while
    // B's `network.cut` holds: B downloads it, cannot open it for now, and it
    // stops "cancelled", its sender told of no failure. Its id.
    QString sendPictureThatStops(MediaUser& from, const QString& conversationId)
    {
        chat::MediaSendOptions options;
        options.providedMessageId = receiveId();
        const QString id = *options.providedMessageId;
        EXPECT_TRUE(settled(from.media->sendImageMessage(std::nullopt, conversationId, photo, options)));
        if (!waitStored(id, 30000)) {
            ADD_FAILURE() << "not stored";
            return id;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->downloadStatus == QStringLiteral("cancelled") ||
                                                 stored(id)->downloadStatus == QStringLiteral("failed"); }, 60000));
        EXPECT_EQ(stored(id)->downloadStatus, std::optional(QStringLiteral("cancelled")))
            << stored(id)->downloadError.value_or(QString()).toStdString();
        EXPECT_EQ(logged(QStringLiteral("DECRYPTION_FAILED: Reporting to server for message: ") + id), 0);
        return id;
    }
    // The cut lifted and the picture's download button pressed: B's file is A's picture.
    void expectDownloadedOnRetry(const QString& id)
    {
        network.cut = {};
        // The queries fast-fail for 10 s after the host went away: those 10 s pass.
        facade->session()->queries().setClock([] { return QDateTime::currentMSecsSinceEpoch() + 11000; });
        facade->session()->downloads()->retryDownload(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->downloadStatus == QStringLiteral("completed"); }, 60000))
            << stored(id)->downloadError.value_or(QString()).toStdString();
        QFile atB(QDir(dir.path()).filePath(stored(id)->mediaPath.value_or(QString())));
        ASSERT_TRUE(atB.open(QIODevice::ReadOnly)) << atB.fileName().toStdString();
        EXPECT_TRUE(atB.readAll() == MediaFiles::read(photo));
    }
};

TEST_F(MediaFilesAtBStandin, BHoldsEachFileEqualToAsInADirectChatAndInAGroup)
{
    // On B's address, so that the objects' addresses are those of B's own backend.
    MediaUser anna(*server, server->createUser(QStringLiteral("alva")), proxy->url());
    const auto [talk, crewId] = conversationsOf(anna);
    ASSERT_FALSE(talk.isEmpty() || crewId.isEmpty());
    const QString note = files.voice(QStringLiteral("note.wav"), 2);
    const QString clip = files.video(QStringLiteral("clip.mp4"), 1, 1);
    using Send = std::function<QFuture<bool>(const QString& to, const chat::MediaSendOptions&)>;
    const std::vector<std::pair<QString, Send>> kinds{
        {photo, [&](const QString& to, const auto& o) { return anna.media->sendImageMessage(QStringLiteral("Plan"), to, photo, o); }},
        {note, [&](const QString& to, const auto& o) { return anna.media->sendVoiceMessage(to, std::chrono::seconds(2), note, {0.5}, o); }},
        {clip, [&](const QString& to, const auto& o) {
             return anna.media->sendVideoMessage(std::nullopt, to, 1000, clip, std::nullopt, QSize(1280, 720), o);
         }},
        {pdf, [&](const QString& to, const auto& o) {
             return anna.media->sendDocumentMessage(std::nullopt, to, QStringLiteral("a.pdf"), pdf, QStringLiteral("application/pdf"), o);
         }},
    };
    for (const QString& conversationId : {talk, crewId}) {
        for (const auto& [path, send] : kinds) {
            SCOPED_TRACE((QFileInfo(path).fileName() + (conversationId == talk ? " direct" : " group")).toStdString());
            chat::MediaSendOptions options;
            options.providedMessageId = receiveId();
            const QString id = *options.providedMessageId;
            ASSERT_TRUE(settled(send(conversationId, options)));
            const chat::Message sent = anna.settledMedia(id);
            ASSERT_EQ(sent.status, QStringLiteral("sent"));
            ASSERT_TRUE(waitStored(id, 30000));
            // B downloads the object A named at random, which no id or sender gives away.
            EXPECT_FALSE(sent.remoteMediaPath.value_or(id).contains(id));
            EXPECT_EQ(stored(id)->remoteMediaPath, sent.remoteMediaPath);
            EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->downloadStatus == QStringLiteral("completed"); }, 60000))
                << stored(id)->downloadError.value_or(QStringLiteral("no error")).toStdString();
            QFile atB(QDir(dir.path()).filePath(stored(id)->mediaPath.value_or(QString())));
            ASSERT_TRUE(atB.open(QIODevice::ReadOnly)) << atB.fileName().toStdString();
            EXPECT_TRUE(atB.readAll() == MediaFiles::read(path));
        }
    }
}

// B cannot fetch A's key (the server refuses those asks) when A's picture
// (no caption: nothing to open on receipt) has downloaded and is opened.
// Nothing is wrong with the file: the download stops as for a locked keyring,
// the sender told of no failure, and it completes once the key can be fetched.
TEST_F(MediaFilesAtBStandin, APictureWhoseSendersKeyCannotBeFetchedDownloadsOnceTheServerAnswers)
{
    MediaUser anna(*server, server->createUser(QStringLiteral("aada")), proxy->url());
    const QString talk = conversationsOf(anna).first;
    ASSERT_FALSE(talk.isEmpty());
    network.cut = [](const QNetworkRequest& request, QNetworkAccessManager::Operation) {
        return request.url().path().contains(QLatin1String("user_public_keys"));
    };
    const QString id = sendPictureThatStops(anna, talk);
    expectDownloadedOnRetry(id);
    EXPECT_EQ(logged(QStringLiteral("DECRYPTION_FAILED: Reporting to server for message: ") + id), 0);
}

// A group picture has downloaded, but the ask which tells a group's file
// from a direct one (the message's epoch) cannot reach the server: that
// tells nothing of the file. It stops as for keys that cannot be fetched,
// the sender is told of no failure (which would have it seal the file
// again), and it completes with the group's key once the server answers.
TEST_F(MediaFilesAtBStandin, AGroupPictureWhoseEpochCannotBeAskedDownloadsOnceTheServerAnswers)
{
    MediaUser anna(*server, server->createUser(QStringLiteral("abra")), proxy->url());
    const QString crewId = conversationsOf(anna).second;
    ASSERT_FALSE(crewId.isEmpty());
    network.cut = [](const QNetworkRequest& request, QNetworkAccessManager::Operation) {
        return request.url().path().endsWith(QLatin1String("/messages")) &&
               request.url().query().contains(QLatin1String("select=encryption_epoch"));
    };
    const QString id = sendPictureThatStops(anna, crewId);
    EXPECT_NE(serverStatus(id), QStringLiteral("decryption_failed"));
    expectDownloadedOnRetry(id);
}

// B's keyring is locked when A's captioned picture arrives (their chat's key
// not in memory yet): the caption waits for the keys, and the download stops
// without a failure, the sender told of none. Once the keyring reads the
// caption opens, and the picture downloaded again is A's: it keeps its own IV
// (its caption's would not open it).
class LockedKeyringMediaAtBStandin : public MediaFilesAtBStandin {
protected:
    LockedKeyringMediaAtBStandin() { keysRetryFirstMs = 200; }
};

TEST_F(LockedKeyringMediaAtBStandin, ACaptionedPictureReceivedWhileTheKeyringIsLockedOpensAndDownloadsOnceItReads)
{
    keys.failLoads = 1 << 20;
    MediaUser anna(*server, server->createUser(QStringLiteral("aino")), proxy->url());
    const QString talk = conversationsOf(anna).first;
    ASSERT_FALSE(talk.isEmpty());
    chat::MediaSendOptions options;
    options.providedMessageId = receiveId();
    const QString id = *options.providedMessageId;
    ASSERT_TRUE(settled(anna.media->sendImageMessage(QStringLiteral("Plan"), talk, photo, options)));
    ASSERT_TRUE(waitStored(id, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id)->downloadStatus == QStringLiteral("cancelled"); }, 60000))
        << stored(id)->downloadStatus.value_or(QString()).toStdString() << ": "
        << stored(id)->downloadError.value_or(QString()).toStdString();
    EXPECT_EQ(stored(id)->content, std::optional(chat::IncomingMessageHandler::kLockedPlaceholder));
    EXPECT_EQ(serverStatus(id), QStringLiteral("sent"));

    // Its acknowledgements do not get through now, so no update of its server
    // row follows (which would bring the file's IV back).
    network.cut = [](const QNetworkRequest& request, QNetworkAccessManager::Operation) {
        return request.url().path().contains(QLatin1String("/rpc/"));
    };
    keys.failLoads = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == std::optional(QStringLiteral("Plan")); }, 30000));
    EXPECT_EQ(stored(id)->status, QStringLiteral("delivered"));
    // As the picture's retry button does.
    facade->session()->downloads()->retryDownload(id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->downloadStatus == QStringLiteral("completed"); }, 60000))
        << stored(id)->downloadError.value_or(QString()).toStdString();
    network.cut = {};
    QFile atB(QDir(dir.path()).filePath(stored(id)->mediaPath.value_or(QString())));
    ASSERT_TRUE(atB.open(QIODevice::ReadOnly)) << atB.fileName().toStdString();
    EXPECT_TRUE(atB.readAll() == MediaFiles::read(photo));
    EXPECT_EQ(logged(QStringLiteral("Reported decryption failure for message ") + id), 0);
    EXPECT_EQ(logged(QStringLiteral("DECRYPTION_FAILED: Reporting to server for message: ") + id), 0);
}

}  // namespace
}  // namespace orvo::test
