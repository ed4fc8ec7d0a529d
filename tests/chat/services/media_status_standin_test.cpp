// The statuses a media send goes through on the sender's side, on the backend
// stand-in: B's whole chat (session, live channel, receipts) sends a photo
// with a caption, a voice note, a video and a PDF to A and in a group with A
// and C through its own media sender and the program's transfer queue; the
// peers acknowledge as their clients do, and B's own history of each message
// is "sending", "sent", "delivered", nothing else.
#include "chat/transfer/transfer_callbacks.h"
#include "tests/chat/services/media_sending_fixture.h"
#include "tests/chat/services/recovery_standin_fixture.h"

namespace orvo::test {
namespace {

using sender_standin::MediaFiles;

class MediaStatusStandin : public RecoveryStandin {
protected:
    void SetUp() override
    {
        // The session's media sender uploads through the program's queue.
        chat::TransferCallbacks::registerAtProgramStart();
        RecoveryStandin::SetUp();
    }
    chat::MediaMessageSender* media() { return facade->session()->sending()->media(); }

    QTemporaryDir fixtures;
    MediaFiles files{fixtures.path()};
};

TEST_F(MediaStatusStandin, EachKindGoesSendingSentDeliveredInADirectChatAndInAGroup)
{
    ASSERT_NE(media(), nullptr);
    const QString talk = direct();
    const QString team = keyedGroup();
    const QString photo = files.jpeg(QStringLiteral("photo.jpg"), 200);
    const QString note = files.voice(QStringLiteral("note.wav"), 2);
    const QString clip = files.bytes(QStringLiteral("clip.mp4"), 90000);
    const QString pdf = files.bytes(QStringLiteral("a.pdf"), 6000);
    using Send = std::function<QFuture<bool>(const QString& conversation, const chat::MediaSendOptions&)>;
    const std::vector<std::pair<const char*, Send>> kinds{
        {"image", [&](const QString& to, const auto& o) { return media()->sendImageMessage(QStringLiteral("Lieferschein"), to, photo, o); }},
        {"voice", [&](const QString& to, const auto& o) {
             return media()->sendVoiceMessage(to, std::chrono::seconds(2), note, {0.2, 0.8}, o);
         }},
        {"video", [&](const QString& to, const auto& o) {
             return media()->sendVideoMessage(std::nullopt, to, 1000, clip, std::nullopt, QSize(320, 240), o, 90000);
         }},
        {"document", [&](const QString& to, const auto& o) {
             return media()->sendDocumentMessage(std::nullopt, to, QStringLiteral("a.pdf"), pdf, QStringLiteral("application/pdf"), o);
         }},
    };
    struct Sent {
        QString id;
        QString conversation;
        const char* kind;
    };
    std::vector<Sent> sent;
    for (const QString& conversationId : {talk, team}) {
        for (const auto& [kind, send] : kinds) {
            chat::MediaSendOptions options;
            options.providedMessageId = receiveId();
            EXPECT_TRUE(settle(send(conversationId, options))) << kind;
            sent.push_back({*options.providedMessageId, conversationId, kind});
        }
    }
    for (const Sent& one : sent) {
        SCOPED_TRACE(std::string(one.kind) + (one.conversation == talk ? " direct" : " group"));
        // The upload's completion writes the server row; then each peer acknowledges it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return serverStatus(one.id) == QStringLiteral("sent"); }, 60000));
        report(*a, one.id, QStringLiteral("delivered"));
        if (one.conversation == team) report(*c, one.id, QStringLiteral("delivered"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(one.id)->status == QStringLiteral("delivered"); }, 30000))
            << stored(one.id)->status.toStdString();
        EXPECT_EQ(StatusHistory::read(*database)[one.id], (QStringList{"sending", "sent", "delivered"}))
            << StatusHistory::read(*database)[one.id].join(u' ').toStdString();
    }
    EXPECT_TRUE(StatusHistory::stepsBack(*database).isEmpty());
}

// Pictures picked together are asked for in order while their local stores
// finish in any order: the chat shows them as picked.
TEST_F(MediaStatusStandin, PicturesSentTogetherKeepTheOrderTheyWereSentIn)
{
    ASSERT_NE(media(), nullptr);
    const QString talk = direct();
    QStringList ids;
    QList<QFuture<bool>> sends;
    for (int i = 0; i < 3; ++i) {
        chat::MediaSendOptions options;
        options.providedMessageId = receiveId();
        ids << *options.providedMessageId;
        sends << media()->sendImageMessage(std::nullopt, talk, files.jpeg(QStringLiteral("p%1.jpg").arg(i), 60 + 200 * (2 - i)),
                                           options);
    }
    for (const QFuture<bool>& send : sends) EXPECT_TRUE(settle(send));
    std::vector<std::pair<sql::DateTime, QString>> byTime;
    for (const QString& id : ids) byTime.emplace_back(stored(id)->createdAt, id);
    std::sort(byTime.begin(), byTime.end());
    QStringList order;
    for (const auto& [when, id] : byTime) order << id;
    EXPECT_EQ(order, ids);
    EXPECT_LT(stored(ids[0])->sequenceNumber, stored(ids[2])->sequenceNumber);
}

}  // namespace
}  // namespace orvo::test
