// The message record's server readers, message kinds, the playback status text
// and the preview cut.
#include "chat/database/chat_message.h"
#include "chat/database/message_preview.h"
#include "chat/database/message_type.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// A server row as the backend's JSON gives it.
QVariantMap serverRow(const char* json)
{
    // Text that does not parse gives a null document, whose object is empty, so a typing slip in a
    // case's JSON would be read like the {} row.
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

// The flag is true for 1, "1", true and lowercase "true". The number 2, "TRUE", "yes", null and an
// absent key all read as false.
TEST(ChatMessageTest, EditFlagAndTimeAreReadAsFound)
{
    struct Case {
        const char* json;
        bool edited;
        // No value here means that no time may come back, whether the key is absent, null, a
        // number or text that is not a date.
        std::optional<qint64> editedAtMs;
    };
    // Both valid texts below name this instant: 12:00 at +02:00 less two hours is 10:00 UTC.
    const qint64 mayFirst = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    const Case cases[] = {
        {R"({"is_edited": 1, "edited_at": "2024-05-01T10:00:00Z"})", true, mayFirst},
        {R"({"is_edited": "1"})", true, std::nullopt},
        {R"({"is_edited": true, "edited_at": "2024-05-01T12:00:00+02:00"})", true, mayFirst},
        {R"({"is_edited": "true"})", true, std::nullopt},
        {R"({"is_edited": "TRUE"})", false, std::nullopt},
        {R"({"is_edited": "yes"})", false, std::nullopt},
        {R"({"is_edited": 0, "edited_at": "yesterday"})", false, std::nullopt},
        {R"({"is_edited": 2, "edited_at": 1714557600})", false, std::nullopt},
        {R"({"is_edited": null, "edited_at": null})", false, std::nullopt},
        {R"({})", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto meta = ChatMessage::editMetadataFromServerMap(serverRow(c.json));
        EXPECT_EQ(meta.isEdited, c.edited);
        // Both sides must agree on having a time before either is dereferenced below, so a
        // mismatch has to end the test here.
        ASSERT_EQ(meta.editedAt.has_value(), c.editedAtMs.has_value());
        if (meta.editedAt) {
            EXPECT_EQ(meta.editedAt->toMSecsSinceEpoch(), *c.editedAtMs);
            // The kind is checked besides the instant: 12:00+02:00 also has to come back as UTC.
            EXPECT_TRUE(meta.editedAt->isUtc());
        }
    }
    // A time without a zone is a local time.
    const auto local = ChatMessage::_parseEditedAt(QStringLiteral("2024-05-01T10:00:00"));
    ASSERT_TRUE(local.has_value());
    EXPECT_FALSE(local->isUtc());
    // The expected value is built in the machine's own zone, so the check holds wherever the test
    // runs.
    EXPECT_EQ(local->toMSecsSinceEpoch(), QDateTime(QDate(2024, 5, 1), QTime(10, 0)).toMSecsSinceEpoch());
}

// Each field is read by itself, so a count and an origin come back even without the flag. Only
// JSON numbers count, cut toward zero: 2.9 gives 2 and -1.5 gives -1, while "3" and true give 0.
// An object as origin becomes compact JSON text, and 5 becomes "5".
TEST(ChatMessageTest, ForwardMetadataReadsCountAndOrigin)
{
    struct Case {
        const char* json;
        bool forwarded;
        qint64 count;
        std::optional<QString> from;
    };
    const Case cases[] = {
        {R"({"is_forwarded": true, "forward_count": 2.9, "forwarded_from": {"a": "b"}})", true, 2,
         QStringLiteral(R"({"a":"b"})")},
        {R"({"is_forwarded": "1", "forward_count": "3", "forwarded_from": ""})", true, 0, std::nullopt},
        {R"({"forward_count": 4, "forwarded_from": 5})", false, 4, QStringLiteral("5")},
        {R"({"forward_count": -1.5, "forwarded_from": "Nadia"})", false, -1, QStringLiteral("Nadia")},
        {R"({"forward_count": true, "forwarded_from": null})", false, 0, std::nullopt},
        {R"({})", false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto meta = ChatMessage::forwardMetadataFromServerMap(serverRow(c.json));
        EXPECT_EQ(meta.isForwarded, c.forwarded);
        EXPECT_EQ(meta.forwardCount, c.count);
        // Comparing optionals tells "no origin" from an empty text; the empty string sent by the
        // server has to end up as no origin.
        EXPECT_EQ(meta.forwardedFrom, c.from);
    }
}

TEST(ChatMessageTest, KindsAndTheirJsonForm)
{
    EXPECT_EQ(MessageType::fromString(QStringLiteral("sticker")), MessageType::sticker);
    EXPECT_EQ(MessageType::fromString(QStringLiteral("gif")), MessageType::gif);
    // Names match by exact case, and what is not recognised falls back to text instead of failing.
    for (const char* other : {"Sticker", "", "poll"}) {
        EXPECT_EQ(MessageType::fromString(QString::fromLatin1(other)), MessageType::text) << other;
    }
    // The loop needs the kinds to be consecutive numbers from text to sticker. A kind added
    // outside that range would not be checked.
    for (int k = MessageType::text; k <= MessageType::sticker; ++k) {
        const MessageType kind(static_cast<MessageType::Kind>(k));
        // Because unknown names fall back to text, a kind other than text whose name is not read
        // back shows up here as text.
        EXPECT_EQ(MessageType::fromString(kind.name()), kind);
    }

    ChatMessage voice;
    voice.conversationId = QStringLiteral("c");
    voice.senderId = QStringLiteral("s");
    voice.content = QStringLiteral("");
    voice.messageType = MessageType::voice;
    // The path is set only to show that it stays out of the JSON below.
    voice.mediaPath = QStringLiteral("/v.ogg");
    const QJsonObject json = voice.toJson();
    // QJsonObject returns its keys sorted, so the list is alphabetical. The empty content still
    // has its key.
    EXPECT_EQ(json.keys(), QStringList({"content", "conversation_id", "message_type", "sender_id"}));
    EXPECT_EQ(json.value(QStringLiteral("message_type")).toString(), QStringLiteral("voice"));

    EXPECT_EQ(toString(AudioPlaybackStatus::autoPlayNext), QStringLiteral("AudioPlaybackStatus.autoPlayNext"));
    EXPECT_EQ(downloadStatusName(DownloadStatus::cancelled), QStringLiteral("cancelled"));
}

// The dots count toward the limit of 100 or 200: a reply of 150 characters keeps 97 and adds
// three. Text exactly at the limit is left alone.
TEST(MessagePreviewTest, CutKeepsWhatFitsBeforeTheDots)
{
    EXPECT_EQ(MessagePreview::forReply(QString(100, QLatin1Char('a'))), QString(100, QLatin1Char('a')));
    EXPECT_EQ(MessagePreview::forReply(QString(150, QLatin1Char('a'))),
              QString(97, QLatin1Char('a')) + QStringLiteral("..."));
    EXPECT_EQ(MessagePreview::forChat(QString(200, QLatin1Char('b'))).size(), 200);
    EXPECT_EQ(MessagePreview::forChat(QString(250, QLatin1Char('b'))),
              QString(197, QLatin1Char('b')) + QStringLiteral("..."));
    // No text in gives no text out, not an empty string.
    EXPECT_EQ(MessagePreview::cut(std::optional<QString>(), 100), std::nullopt);

    // An emoji across the cut stays whole: dropped rather than split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units, at positions 96 and 97. Keeping 97 units would leave its
    // first half alone, so only 96 are kept and the result is 99 long.
    const QString text = QString(96, QLatin1Char('a')) + emoji + QString(10, QLatin1Char('a'));
    const QString cut = MessagePreview::forReply(text);
    EXPECT_EQ(cut, QString(96, QLatin1Char('a')) + QStringLiteral("..."));
    // Four from the end is the last character before the dots.
    EXPECT_FALSE(cut.at(cut.size() - 4).isHighSurrogate());
}

}  // namespace
