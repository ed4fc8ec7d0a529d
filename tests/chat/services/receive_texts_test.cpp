// The receive path's pure parts: notification and preview texts, the row as
// the receiver reads it (server times, status order, media objects of this
// backend only), the active-chat stack, the reaction scroll targets and the
// media download policy.
#include "chat/services/active_chat_manager.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/database_service.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/media_auto_download_prefs.h"
#include "chat/services/message_preview_texts.h"
#include "chat/services/notification_texts.h"
#include "chat/push/background_notification_texts.h"
#include "chat/services/reaction_scroll_target.h"
#include "tests/support/temp_preferences.h"

#include <QJsonDocument>
#include <QSettings>

#include <limits>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

using chat::NotificationTexts;

// The viewer's own id. It has no entry in the members map, so every "You" and "you" expected below
// has to come from comparing ids, not from looking up a name.
const QString me = QStringLiteral("me");
// "blank" maps to a name of nothing but spaces, while "x" and "zz", used below, have no entry.
// Both situations must end in the generic member wording, so a sentence never shows a gap or a raw
// id.
const NotificationTexts::Names members{{"a", "A"}, {"b", "B"}, {"c", "C"}, {"blank", "   "}};

// Serialises the body to the JSON text a message's content holds. toJson() indents by default, so
// the readers also have to cope with line breaks and spaces between the tokens.
QString systemBody(const QJsonObject& body) { return QString::fromUtf8(QJsonDocument(body).toJson()); }

TEST(ReceiveTexts, GroupMembershipEventsAreToldAsSentences)
{
    struct Case {
        QJsonObject body;
        const char* text;
    };
    // The rows fix which fact wins. The viewer in the "added" or "removed" list turns the sentence
    // to "You were" or "added you", and a missing "by" gives the passive form. Without an actor
    // even a known member goes unnamed: adding "b" with no "by" reads "Member added", although "b"
    // has the name "B". A kind with no sentence of its own, such as group_name_changed, ends as
    // "New activity".
    const std::vector<Case> cases = {
        {{{"k", "group_member_added"}, {"by", "me"}, {"added", QJsonArray{"a", "b", "c"}}}, "You added A, B, and C"},
        {{{"k", "group_member_added"}, {"by", "me"}, {"added", QJsonArray{"a", "b"}}}, "You added A and B"},
        {{{"k", "group_member_added"}, {"by", "a"}, {"added", QJsonArray{"x"}}}, "A added a member"},
        {{{"k", "group_member_added"}, {"by", "a"}, {"added", QJsonArray{"blank"}}}, "A added a member"},
        {{{"k", "group_member_added"}, {"added", QJsonArray{"me"}}}, "You were added to the group"},
        {{{"k", "group_member_added"}, {"by", "a"}, {"added", QJsonArray{"me"}}}, "A added you to the group"},
        {{{"k", "group_member_added"}, {"added", QJsonArray{"b"}}}, "Member added"},
        {{{"k", "group_member_added"}, {"by", "a"}}, "A added a member"},
        {{{"k", "group_member_removed"}, {"by", "a"}, {"removed", QJsonArray{"me"}}}, "You were removed by A"},
        {{{"k", "group_member_removed"}, {"removed", QJsonArray{"me"}}}, "You were removed from the group"},
        {{{"k", "group_member_removed"}, {"by", "me"}, {"removed", QJsonArray{"b"}}}, "You removed B"},
        {{{"k", "group_member_removed"}, {"by", "c"}, {"removed", QJsonArray{"a", "b"}}}, "C removed A and B"},
        {{{"k", "group_member_removed"}}, "Member removed"},
        {{{"k", "group_member_left"}, {"by", "me"}}, "You left the group"},
        {{{"k", "group_member_left"}}, "A member left the group"},
        {{{"k", "group_member_left"}, {"by", "b"}}, "B left the group"},
        {{{"k", "group_member_joined"}, {"by", "me"}}, "You joined the group"},
        {{{"k", "group_member_joined"}, {"by", "zz"}}, "a member joined the group"},
        {{{"k", "group_name_changed"}, {"by", "a"}}, "New activity"},
    };
    for (const Case& c : cases) {
        // The rows share this one expectation, so the body is streamed to tell which of them
        // failed.
        EXPECT_EQ(NotificationTexts::_notificationTextForGroupSystemMessage(systemBody(c.body), me, members),
                  QString::fromUtf8(c.text))
            << systemBody(c.body).toStdString();
    }
    // Content that does not parse gets the same neutral line as an unknown kind, so the raw text
    // does not reach a notification.
    EXPECT_EQ(NotificationTexts::_notificationTextForGroupSystemMessage(QStringLiteral("not json"), me, members),
              QStringLiteral("New activity"));
}

// A display name carrying embedding, override or isolate controls does not
// turn the rest of a composed line around: "\u202Eevil added you to the
// group" read "puorg eht ot uoy dedda live".
TEST(ReceiveTexts, ANamesDirectionControlsStayOutOfTheLinesThatNameIt)
{
    // U+202E is the right-to-left override. It is invisible itself but reverses the display order
    // of the text that follows it.
    const QString evil = QString::fromUtf8("\u202Eevil");
    // "m" carries controls on both sides of the name, U+2067 in front and U+202B behind, so
    // stripping a leading character alone would not pass.
    const NotificationTexts::Names names{{"e", evil}, {"m", QString::fromUtf8("\u2067Mia\u202B")}, {"a", "A"}};
    const QJsonObject addedMe{{"k", "group_member_added"}, {"by", "e"}, {"added", QJsonArray{"me"}}};
    const QJsonObject addedTwo{{"k", "group_member_added"}, {"by", "a"}, {"added", QJsonArray{"e", "m"}}};
    const QJsonObject left{{"k", "group_member_left"}, {"by", "m"}};
    const std::optional<QString> self = me;
    struct Case {
        QString line;
        const char* expected;
    };
    // The same two names go through group notifications, mention replacement, chat previews and
    // the background line. The background function takes one sender name instead of a map, which
    // is why the "left" body, written by "m", reads "evil left the group" there and "Mia left the
    // group" in the preview.
    const std::vector<Case> cases = {
        {NotificationTexts::_notificationTextForGroupSystemMessage(systemBody(addedMe), me, names), "evil added you to the group"},
        {NotificationTexts::_notificationTextForGroupSystemMessage(systemBody(addedTwo), me, names), "A added evil and Mia"},
        {NotificationTexts::stripMentionMarkup(QStringLiteral("hi @[e], look"), names), "hi @evil, look"},
        {chat::MessagePreviewTexts::memberAddedPreview(systemBody(addedTwo), self, names), "A added evil and Mia"},
        {chat::MessagePreviewTexts::membershipChangePreview(systemBody(left), self, names), "Mia left the group"},
        {chat::BackgroundNotificationTexts::_notificationLineForGroupSystem(systemBody(addedMe), self, evil),
         "evil added you to the group"},
        {chat::BackgroundNotificationTexts::_notificationLineForGroupSystem(systemBody(left), self, evil),
         "evil left the group"},
    };
    // Comparing whole strings matters here: a control left in the line might not be visible in
    // print, but it makes the two strings unequal.
    for (const Case& c : cases) EXPECT_EQ(c.line, QString::fromUtf8(c.expected));
}

TEST(ReceiveTexts, BodiesByTypeMentionsAndContacts)
{
    const NotificationTexts::Names names{{"u1", "Sara"}};
    struct Case {
        const char* type;
        QString content;
        QString body;
    };
    // One character past the contact name limit and exactly at it. 61 characters are cut to 57
    // plus three dots, which makes 60 again; 60 characters stay as they are.
    const QString sixtyOne(61, QLatin1Char('n'));
    const QString sixty(60, QLatin1Char('n'));
    // Three mention outcomes meet in the first row: "all" becomes everyone, a known id its name,
    // and an unknown id the word "member", so no id is shown. Brackets without the @ are plain
    // text. "[]" is valid JSON but not an object, so the contact line falls back to its label.
    const std::vector<Case> cases = {
        {"text", "hello @[all] and @[u1], @[ghost]", "hello @everyone and @Sara, @member"},
        {"text", "no markers [x]", "no markers [x]"},
        {"text", "", "New message"},
        {"voice", "", QString::fromUtf8("🎤 Voice message")},
        {"image", "", QString::fromUtf8("📷 Photo")},
        {"video", "", QString::fromUtf8("🎬 Video")},
        {"document", "", QString::fromUtf8("📄 Document")},
        {"gif", "", QString::fromUtf8("🎞️ GIF")},
        {"sticker", "", QString::fromUtf8("🎨 Sticker")},
        {"contact", QStringLiteral("{\"name\":\"%1\"}").arg(sixtyOne), QString::fromUtf8("👤 ") + sixtyOne.left(57) + "..."},
        {"contact", QStringLiteral("{\"name\":\"%1\"}").arg(sixty), QString::fromUtf8("👤 ") + sixty},
        {"contact", "[]", QString::fromUtf8("👤 Contact")},
        {"system", "{\"k\":\"group_name_changed\"}", "New activity"},
    };
    // "u1" is known in names but not in members, so the mention of Sara can be resolved from the
    // fourth argument alone. Swapping the two maps would turn it into "@member".
    for (const Case& c : cases)
        EXPECT_EQ(NotificationTexts::notificationBody(QString::fromUtf8(c.type), c.content, me, names, members), c.body)
            << c.type << " " << c.content.toStdString();
    // The marker for everyone counts as a mention of whichever user is asked about.
    EXPECT_TRUE(NotificationTexts::contentMentionsUser(QStringLiteral("hey @[all]"), me));
    EXPECT_TRUE(NotificationTexts::contentMentionsUser(QStringLiteral("hey @[me]"), me));
    // The id must stand inside a marker: here "me" is a bare word, and the marker names someone
    // else.
    EXPECT_FALSE(NotificationTexts::contentMentionsUser(QStringLiteral("hey @[a] me"), me));
}

TEST(ReceiveTexts, ReactionPreviewsAndSnippets)
{
    // One past the snippet limit of 30. The cut text gets a single ellipsis character, not three
    // dots, and a text of exactly 30 stays whole.
    const QString thirtyOne(31, QLatin1Char('t'));
    EXPECT_EQ(NotificationTexts::_previewSnippetForMessage("text", thirtyOne), thirtyOne.left(30) + QString::fromUtf8("…"));
    EXPECT_EQ(NotificationTexts::_previewSnippetForMessage("text", thirtyOne.left(30)), thirtyOne.left(30));
    // For kinds other than text the content "x" is ignored and a label is used. These labels are
    // separate from those of notificationBody, which says "Photo" for an image, so changing one
    // set does not change the other.
    EXPECT_EQ(NotificationTexts::_previewSnippetForMessage("image", "x"), QString::fromUtf8("📷 Image"));
    EXPECT_EQ(NotificationTexts::_previewSnippetForMessage("contact", "x"), QStringLiteral("Attachment"));
    // The two flags choose the wording. The first quotes the snippet with a lower-case "reacted",
    // the second tells the viewer's own reaction, and with neither set the snippet "hi" is left
    // out altogether.
    EXPECT_EQ(NotificationTexts::reactionPreview("👍", "hi", true, false), QString::fromUtf8("reacted 👍 to: 'hi'"));
    EXPECT_EQ(NotificationTexts::reactionPreview("👍", "hi", false, true), QString::fromUtf8("You reacted 👍 to: 'hi'"));
    EXPECT_EQ(NotificationTexts::reactionPreview("👍", "hi", false, false), QString::fromUtf8("Reacted 👍 to your message"));
    // The emoji is an ordinary string and can be of any length, so the finished preview is capped
    // at 200 characters, however long the reaction is.
    const QString longEmoji(250, QLatin1Char('e'));
    EXPECT_EQ(NotificationTexts::reactionPreview(longEmoji, "hi", true, false).size(), 200);
    // Here the dots come on top of the limit: 101 characters give 100 plus three, 103 in all. The
    // contact line above counts its dots within the 60.
    EXPECT_EQ(NotificationTexts::restoredPreview("text", QString(101, 'x')), QString(100, 'x') + "...");
    EXPECT_EQ(NotificationTexts::restoredPreview("voice", ""), QString::fromUtf8("🎤 Voice message"));
}

TEST(ReceiveRow, ReadsTheRowInEveryFormSendersWrite)
{
    // The smallest row the reader accepts: three ids and a time, with no kind, content or cipher.
    // The later rows in this test are copies of it with one thing changed or added.
    const QJsonObject base{{"id", "m1"}, {"conversation_id", "c1"}, {"sender_id", "s1"}, {"created_at", "2026-01-02T10:00:00+02:00"}};
    chat::IncomingMessageRow row = chat::IncomingMessageRow::read(base);
    // With no kind given the row counts as text, and a text with neither content nor cipher counts
    // as wiped. The creation time is turned to UTC, so 10:00 at +02:00 becomes 08:00Z.
    EXPECT_EQ(row.kind, QStringLiteral("text"));
    EXPECT_TRUE(row.isWiped());
    EXPECT_EQ(row.createdAtUtc()->toString(Qt::ISODate), QStringLiteral("2026-01-02T08:00:00Z"));

    // This sender put the IV and the tag beside the cipher instead of inside encryption_metadata.
    // The reader has to gather them into the body and flag the row as metadataRecovered.
    QJsonObject recovered = base;
    recovered.insert("message_type", "audio");
    recovered.insert("is_encrypted", true);
    recovered.insert("encrypted_content", "Y2lwaGVy");
    recovered.insert("encryption_iv", "aXY=");
    recovered.insert("authTag", "dGFn");
    recovered.insert("encryption_epoch", 3.7);
    row = chat::IncomingMessageRow::read(recovered);
    EXPECT_TRUE(row.metadataRecovered);
    EXPECT_TRUE(row.hasCipher());
    EXPECT_EQ(row.body().iv, QStringLiteral("aXY="));
    EXPECT_EQ(row.body().authTag, std::optional(QStringLiteral("dGFn")));
    // An epoch with a fraction is cut, not rounded: 3.7 reads as 3.
    EXPECT_EQ(row.epoch, std::optional(3));
    // An epoch no int holds (the sender wrote it) is none, not a wrapped number.
    for (double huge : {1e300, -3e9}) {
        // Both values lie outside the range of a 32-bit int, one above and one below. In C++
        // converting such a double to int is undefined, so the range has to be checked before the
        // cast.
        QJsonObject odd = recovered;
        odd.insert("encryption_epoch", huge);
        EXPECT_EQ(chat::IncomingMessageRow::read(odd).epoch, std::nullopt) << huge;
    }
    // The row said "audio", which is another word for voice. An unknown kind such as "location"
    // falls back to text, so a row of a kind not known here can still be read.
    EXPECT_EQ(chat::IncomingMessageRow::messageTypeOf(row.kind), chat::MessageType::voice);
    EXPECT_EQ(chat::IncomingMessageRow::messageTypeOf("location"), chat::MessageType::text);
    EXPECT_EQ(chat::IncomingMessageRow::messageTypeOf("gif"), chat::MessageType::gif);
    // A gif has a message type of its own but does not count as media. This agrees with the
    // storage paths, where a gif gets none.
    EXPECT_FALSE(chat::IncomingMessageRow::isMediaKind("gif"));

    QJsonObject textMeta = base;
    // The metadata may also arrive as a string holding JSON, and must then read the same as an
    // object.
    textMeta.insert("encryption_metadata", "{\"iv\":\"x\"}");
    EXPECT_EQ(chat::IncomingMessageRow::read(textMeta).metadata->value("iv").toString(), QStringLiteral("x"));
    QJsonObject badIv = base;
    // Metadata of the wrong type is refused for the whole row, not passed over. Code that reads
    // rows from the server has to expect std::invalid_argument.
    badIv.insert("encryption_metadata", QJsonObject{{"iv", 5}});
    EXPECT_THROW((void)chat::IncomingMessageRow::read(badIv), std::invalid_argument);
    for (const char* key : {"id", "conversation_id", "sender_id", "created_at"}) {
        QJsonObject missing = base;
        // The field is present but holds a number where a string is required. None of the four has
        // a default, so the row is refused.
        missing.insert(QLatin1String(key), 1);
        EXPECT_THROW((void)chat::IncomingMessageRow::read(missing), std::invalid_argument) << key;
    }
    QJsonObject system = base;
    // The kind is given under "type" here, not "message_type". If that key were ignored the row
    // would read as an empty text and count as wiped, so the check covers both the key and the
    // rule that a system row is not wiped.
    system.insert("type", "system");
    EXPECT_FALSE(chat::IncomingMessageRow::read(system).isWiped());
}

TEST(ReceiveRow, SizesReadExactlyAndNumbersPastTheIntegerRangeAsNone)
{
    // As the backend writes them: the largest bigint, and numbers a peer may put in a JSON column.
    struct Case {
        // Kept as JSON source so that the number passes through Qt's own parser. A double literal
        // in C++ would already have rounded the largest value.
        const char* json;
        std::optional<qint64> expected;
    };
    // The limits of qint64 must survive exactly, although a double cannot hold 9223372036854775807
    // and would round it up to one more. 9.3e18 is just past that limit and reads as none, a
    // fraction is cut towards zero, and a number in quotes is not a number.
    const Case cases[] = {{"9223372036854775807", std::numeric_limits<qint64>::max()},
                          {"-9223372036854775808", std::numeric_limits<qint64>::min()},
                          {"1048576", 1048576},
                          {"3.9", 3},
                          {"9.3e18", std::nullopt},
                          {"1e300", std::nullopt},
                          {"-1e300", std::nullopt},
                          {"\"12\"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("{\"v\":") + c.json + "}");
        ASSERT_TRUE(doc.isObject());
        EXPECT_EQ(chat::IncomingMessageRow::integerOf(doc.object().value(QStringLiteral("v"))), c.expected);
    }
}

TEST(ReceiveRow, ServerTimesStatusOrderAndStoragePaths)
{
    using H = chat::MessageServiceHelpers;
    // The word NULL as text, even with spaces around it, means no time, just like a JSON null or
    // text that is no date.
    EXPECT_FALSE(H::_parsePostgresTimestamptzForStorage(QJsonValue(" NULL ")));
    EXPECT_FALSE(H::_parsePostgresTimestamptzForStorage(QJsonValue()));
    EXPECT_FALSE(H::_parsePostgresTimestamptzForStorage(QJsonValue("soon")));
    EXPECT_EQ(H::_parsePostgresTimestamptzForStorage(QJsonValue("2026-03-01T10:00:00+02:00"))->toString(Qt::ISODate),
              QStringLiteral("2026-03-01T08:00:00Z"));
    // The database's own text form: a space instead of the T, microseconds, and an offset of hours
    // alone. Qt::ISODate prints whole seconds, so the fraction is not compared here.
    EXPECT_EQ(H::_parsePostgresTimestamptzForStorage(QJsonValue("2026-03-01 10:00:00.123456+02"))->toString(Qt::ISODate),
              QStringLiteral("2026-03-01T08:00:00Z"));
    // A status moves forward only, so a late "delivered" cannot undo "read". decryption_failed
    // stands outside that order and is accepted even after "read".
    EXPECT_FALSE(H::_shouldUpdateLocalStatus("read", "delivered"));
    EXPECT_TRUE(H::_shouldUpdateLocalStatus("read", "decryption_failed"));
    EXPECT_FALSE(H::_shouldUpdateLocalStatus("sent", "pending"));
    EXPECT_TRUE(H::_shouldUpdateLocalStatus("sending", "sent"));
    // The arguments are message id, kind and sender, but the path puts the sender's folder before
    // the id. "audio" shares the folder of voice messages, and a gif has no stored object.
    EXPECT_EQ(H::_mediaStorageBucketPath("m", "audio", "s"), std::optional(QStringLiteral("encrypted_voice_messages/s/m.enc")));
    EXPECT_EQ(H::_mediaStorageBucketPath("m", "sticker", "s"), std::optional(QStringLiteral("encrypted_sticker_messages/s/m.enc")));
    EXPECT_FALSE(H::_mediaStorageBucketPath("m", "gif", "s"));

    const QUrl backend(QStringLiteral("http://127.0.0.1:5400"));
    const QString own = QStringLiteral("http://127.0.0.1:5400/storage/v1/object/public/media_files/encrypted_image_messages/s/m.enc");
    EXPECT_TRUE(H::isOwnMediaObject(own, backend));
    // Most entries differ from the accepted address in one respect: host, port, scheme, bucket, a
    // climb out of the bucket, plain or percent-encoded, or a user and password in front of the
    // host. The last two are no web address at all. A check that compares just the start of the
    // string would let the climbing paths through.
    for (const QString& other : {QStringLiteral("http://evil.example/storage/v1/object/public/media_files/a/b.enc"),
                                 QStringLiteral("http://127.0.0.1:5401/storage/v1/object/public/media_files/a/b.enc"),
                                 QStringLiteral("https://127.0.0.1:5400/storage/v1/object/public/media_files/a/b.enc"),
                                 QStringLiteral("http://127.0.0.1:5400/storage/v1/object/public/other_bucket/a.enc"),
                                 QStringLiteral("http://127.0.0.1:5400/storage/v1/object/public/media_files/../auth/x"),
                                 QStringLiteral("http://127.0.0.1:5400/storage/v1/object/public/media_files/a%2F..%2F..%2Fx"),
                                 QStringLiteral("http://u:p@127.0.0.1:5400/storage/v1/object/public/media_files/a.enc"),
                                 QStringLiteral("file:///etc/passwd"), QStringLiteral("encrypted_image_messages/s/m.enc")})
        EXPECT_FALSE(H::isOwnMediaObject(other, backend)) << other.toStdString();
}

// What a server row says of its media is an address, never a file here: a
// row naming a path of this disk must not make the bubble open, play, save
// or paint that file as if it had been downloaded.
TEST(ReceiveRow, APeersRowNamesNoFileOfThisDisk)
{
    // Holds the two values as the server row gives them, then what may remain of each in the
    // message. std::nullopt means the value was dropped.
    struct Case {
        const char* what;
        QJsonValue mediaUrl;
        QJsonValue thumbnail;
        std::optional<QString> mediaPath;
        std::optional<QString> thumbnailPath;
    };
    const QString remote =
        QStringLiteral("http://127.0.0.1:5400/storage/v1/object/public/media_files/encrypted_video_messages/s/m.enc");
    const QString thumb = QStringLiteral("https://x.example/t.jpg");
    // Web addresses pass unchanged, even from a foreign host like the thumbnail's; whether an
    // object belongs to this backend is a separate question, answered by isOwnMediaObject.
    // "httpd.conf" and "http_thumb.jpg" show that a test for the letters "http" alone is not
    // enough.
    const std::vector<Case> cases = {
        {"an address", remote, thumb, remote, thumb},
        {"an absolute file", "/home/alice/.ssh/id_ed25519", "/home/alice/Pictures/me.jpg", std::nullopt, std::nullopt},
        {"a media folder path", "cached_videos/video_x.mp4", "video_thumbnails/thumb_x.jpg", std::nullopt, std::nullopt},
        {"a climbing path", "../../.bashrc", "cache:../x", std::nullopt, std::nullopt},
        {"a file address", "file:///etc/passwd", "file:///etc/hostname", std::nullopt, std::nullopt},
        {"a name starting like an address", "httpd.conf", "http_thumb.jpg", std::nullopt, std::nullopt},
        {"nothing", QJsonValue(), QJsonValue(), std::nullopt, std::nullopt},
    };
    const sql::DateTime created = *chat::IncomingMessageRow::instantOf(QStringLiteral("2026-01-02T10:00:00Z"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject raw{{"id", "m1"}, {"conversation_id", "c1"}, {"sender_id", "peer"}, {"message_type", "video"},
                        {"created_at", "2026-01-02T10:00:00Z"}};
        // For the "nothing" case the keys are left out entirely, so it covers a row without the
        // fields and not one with null in them.
        if (!c.mediaUrl.isNull()) raw.insert("media_url", c.mediaUrl);
        if (!c.thumbnail.isNull()) raw.insert("thumbnail_path", c.thumbnail);
        const chat::IncomingMessageRow row = chat::IncomingMessageRow::read(raw);
        const chat::ChatMessage m = row.toChatMessage(created);
        EXPECT_EQ(m.mediaPath, c.mediaPath);
        EXPECT_EQ(m.thumbnailPath, c.thumbnailPath);
        // storagePath() follows the filtered value: it gives the kept address, or an empty string
        // when the row's value was dropped.
        EXPECT_EQ(row.storagePath(), c.mediaPath.value_or(QString()));
    }
}

// A page's times are read without the date-time parser when they have the
// server's form; each must be the instant the parser reads, and every other
// form must be left to it (nothing read wrong, nothing refused).
TEST(ReceiveRow, ServerTimesReadWithoutTheParserAreTheParsersInstants)
{
    // These cover one to three decimals, both signs of the offset, the widest offset, spaces
    // around the text, a leap day and the first and last year. ".12" must read as 120 ms, not 12.
    // The time in 1969 at -08:00 is 07:59:59.999 UTC on the first day of 1970, so it must give
    // 28799999.
    const QString fast[] = {
        "2026-12-31T04:34:47.119+00:00", "2026-12-31T04:34:47.119Z", "2026-12-31T04:34:47Z",
        "2026-12-31T04:34:47.1Z",        "2026-12-31T04:34:47.12+05:30", "1969-12-31T23:59:59.999-08:00",
        "2024-02-29T00:00:00+14:00",     " 2026-01-01T00:00:00.000-03:00 ", "0001-01-01T00:00:00Z",
        "9999-12-31T23:59:59.999Z",
    };
    for (const QString& text : fast) {
        const std::optional<qint64> ms = chat::IncomingMessageRow::zonedIsoMs(text);
        // The parser is the reference for the expected value. It gets trimmed text, while
        // zonedIsoMs gets the text with its spaces and must skip them itself.
        const QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        ASSERT_TRUE(parsed.isValid()) << text.toStdString();
        ASSERT_TRUE(ms.has_value()) << text.toStdString();
        EXPECT_EQ(*ms, parsed.toMSecsSinceEpoch()) << text.toStdString();
        const std::optional<sql::DateTime> instant = chat::IncomingMessageRow::instantOf(text);
        ASSERT_TRUE(instant.has_value()) << text.toStdString();
        EXPECT_EQ(instant->toMSecsSinceEpoch(), parsed.toMSecsSinceEpoch()) << text.toStdString();
        EXPECT_TRUE(instant->isUtc()) << text.toStdString();
    }
    // Other forms and impossible dates go to the parser, which keeps its own answer.
    const QString other[] = {
        "2026-12-31T04:34:47.119123+00:00", "2026-12-31 04:34:47+00:00", "2026-12-31T04:34:47",
        "2026-12-31T04:34:47+02",           "2026-02-30T00:00:00Z",      "2026-12-31T24:00:00Z",
        "2026-12-31T04:34:60Z",             "2026-12-31T04:34:47.Z",     "2026-12-31T04:34:47+15:00",
        "0000-01-01T00:00:00Z",             "2026-12-31T04:34:47ZZ",     "٢٠٢٦-12-31T04:34:47Z",
        "",
    };
    for (const QString& text : other) EXPECT_FALSE(chat::IncomingMessageRow::zonedIsoMs(text).has_value()) << text.toStdString();
    // The microseconds of the server's own rows still come out as the parser reads them.
    EXPECT_EQ(chat::IncomingMessageRow::instantOf("2026-12-31T04:34:47.119123+00:00")->toMSecsSinceEpoch(),
              QDateTime::fromString("2026-12-31T04:34:47.119123+00:00", Qt::ISODateWithMs).toMSecsSinceEpoch());
}

// A received row keeps the object its server row names, so an own message
// restored on another device is sealed again over the object its recipients have.
TEST(ReceivedMediaRows, KeepTheObjectTheServerRowNames)
{
    struct Case {
        const char* what;
        std::optional<QString> mediaPath;
        std::optional<QString> kept;
    };
    const QString base = QStringLiteral("http://127.0.0.1:5400/storage/v1/object/public/");
    // The kept value is the path inside the media bucket, with percent escapes decoded, so
    // "a%20b.enc" is stored as "a b.enc". The local file has "media_files/" in its path too, so
    // finding that folder name is not enough: the value must be a storage address.
    const std::vector<Case> cases = {
        {"a random name", base + QStringLiteral("media_files/encrypted_image_messages/s/c/0a1b.enc"),
         QStringLiteral("encrypted_image_messages/s/c/0a1b.enc")},
        {"a derived name", base + QStringLiteral("media_files/encrypted_voice_messages/s/m.enc"),
         QStringLiteral("encrypted_voice_messages/s/m.enc")},
        {"an escaped name", base + QStringLiteral("media_files/encrypted_image_messages/s/a%20b.enc"),
         QStringLiteral("encrypted_image_messages/s/a b.enc")},
        {"another bucket", base + QStringLiteral("avatars/s/a.png"), std::nullopt},
        {"a local file", QStringLiteral("/home/u/media_files/x.enc"), std::nullopt},
        {"no media", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chat::ChatMessage m;
        m.id = QStringLiteral("m");
        m.conversationId = QStringLiteral("c");
        m.senderId = QStringLiteral("s");
        m.mediaPath = c.mediaPath;
        const chat::MessagesCompanion row = chat::DatabaseService::rowOf(m, 1, std::nullopt);
        // The column can be left out of the row or be present and null. Both are folded into
        // std::nullopt here, so the test does not tell them apart.
        EXPECT_EQ(row.remoteMediaPath.present() ? row.remoteMediaPath.value() : std::nullopt, c.kept);
    }
}

TEST(ReceiveState, ActiveChatStack)
{
    // The manager is one instance for the whole process, so the stack is emptied at the start and
    // at the end; otherwise a chat left by one test would be the active one in the next.
    chat::ActiveChatManager& active = chat::ActiveChatManager::instance();
    active.clear();
    active.setActiveChatId(std::nullopt);
    EXPECT_EQ(active.currentChatId(), std::nullopt);
    // The stack goes from a, b, c to b, c, a. Removing b leaves c, a, and setting no active chat
    // takes off just the top, leaving c. Had the second push of "a" added a copy instead of moving
    // it, an "a" would still be there after c is popped and the last check would fail.
    active.pushActive("a");
    active.pushActive("b");
    active.pushActive("c");
    active.pushActive("a");  // lower in the stack: moves to the top
    EXPECT_EQ(active.currentChatId(), std::optional(QStringLiteral("a")));
    active.popActive("b");  // from the middle; the top stays
    EXPECT_EQ(active.currentChatId(), std::optional(QStringLiteral("a")));
    active.setActiveChatId(std::nullopt);
    EXPECT_EQ(active.currentChatId(), std::optional(QStringLiteral("c")));
    active.popActive("c");
    EXPECT_EQ(active.currentChatId(), std::nullopt);
    active.clear();
}

TEST(ReceiveState, ReactionTargetsKeepTheFiftyNewestForThirtyMinutesOnce)
{
    TempPreferences preferences;
    qint64 now = 1000000;
    // The clock reads a local variable by reference, so the test moves time by assigning to it. It
    // has to be reset before the test returns, or later calls would read a variable that no longer
    // exists.
    chat::ReactionScrollTarget::setClockForTests([&] { return now; });
    for (int i = 1; i <= 51; ++i) {
        // Every target gets its own millisecond, from 1000001 to 1000051, so which one is the
        // oldest is never a tie. Storing the 51st pushes out the first.
        now += 1;
        chat::ReactionScrollTarget::set(i, QStringLiteral("m%1").arg(i));
    }
    EXPECT_EQ(chat::ReactionScrollTarget::consume(1), std::nullopt);  // the oldest went
    EXPECT_EQ(chat::ReactionScrollTarget::consume(2), std::optional(QStringLiteral("m2")));
    EXPECT_EQ(chat::ReactionScrollTarget::consume(2), std::nullopt);  // once
    // This is the time at which target 51 was stored. At an age of exactly kLifetimeMs it is still
    // handed out; target 50, stored one millisecond earlier, is two milliseconds past the limit
    // when it is asked for below.
    const qint64 stored = now;
    now = stored + chat::ReactionScrollTarget::kLifetimeMs;
    EXPECT_EQ(chat::ReactionScrollTarget::consume(51), std::optional(QStringLiteral("m51")));
    now = stored + chat::ReactionScrollTarget::kLifetimeMs + 1;
    EXPECT_EQ(chat::ReactionScrollTarget::consume(50), std::nullopt);
    EXPECT_EQ(chat::ReactionScrollTarget::consume(50), std::nullopt);
    EXPECT_EQ(chat::ReactionScrollTarget::consume(std::nullopt), std::nullopt);
    chat::ReactionScrollTarget::set(7, QString());  // nothing
    EXPECT_EQ(chat::ReactionScrollTarget::consume(7), std::nullopt);
    // The stored value is overwritten with text that is not JSON. The set that follows must leave
    // it untouched instead of replacing it with a fresh list.
    QSettings().setValue(chat::ReactionScrollTarget::kKey, "not json");
    chat::ReactionScrollTarget::set(8, "m8");  // an unreadable entry stays as it was
    EXPECT_EQ(QSettings().value(chat::ReactionScrollTarget::kKey).toString(), QStringLiteral("not json"));
    chat::ReactionScrollTarget::setClockForTests({});
}

TEST(ReceiveState, DownloadPolicy)
{
    TempPreferences preferences;
    using P = chat::MediaAutoDownloadPrefs;
    // Voice is exempt from the Wi-Fi rule whatever its size; 50 MiB is far above the limit that
    // holds for images.
    EXPECT_FALSE(P::requiresWifiForAutoDownloadTaskForType("voice", 50LL * 1024 * 1024));
    // A size of zero is treated like an unknown one: it does not prove the file is small, so Wi-Fi
    // is required.
    EXPECT_TRUE(P::requiresWifiForAutoDownloadTaskForType("image", 0));
    EXPECT_TRUE(P::requiresWifiForAutoDownloadTaskForType("image", std::nullopt));
    // The limit is inclusive: 1024 * 1024 bytes may still load over mobile data, one byte more may
    // not.
    EXPECT_FALSE(P::requiresWifiForAutoDownloadTaskForType("image", 1048576));
    EXPECT_TRUE(P::requiresWifiForAutoDownloadTaskForType("image", 1048577));
    // The setting is read again at the next call, with no restart or reload. It lifts the Wi-Fi
    // rule even for a size of zero.
    QSettings().setValue(P::kKey, "wifiAndMobile");
    EXPECT_FALSE(P::requiresWifiForAutoDownloadTaskForType("image", 0));
    // The stored value is compared with regard to case. One that is not recognised falls back to
    // requiring Wi-Fi, the stricter choice.
    QSettings().setValue(P::kKey, "WIFIANDMOBILE");
    EXPECT_TRUE(P::requiresWifiForAutoDownloadTask());
    // Incoming downloads are never put off.
    EXPECT_FALSE(P::shouldDeferIncomingAutoMediaDownloadForType("video", 500LL * 1024 * 1024));
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// The server's answers by conversation: true, false, or no row (absent); counts the questions.
struct KindsServer {
    chat::ConversationKinds::Query port()
    {
        // The answer is given before the call returns, which lets the test read results straight
        // away without an event loop. The lambda keeps a pointer to this object, so the server has
        // to outlive whatever holds the port.
        return [this](const QString&, const backend::RestQuery& query, int, int, QObject*,
                      chat::IncomingMessagePorts::Reply<backend::QueryResult> done) {
            ++asked;
            const QString url = QString::fromUtf8(query.toRequest().encodedQuery());
            // The conversation is recognised by searching the encoded query for a known id. Since
            // QHash has no fixed order, no id in groups may be part of another, or the wrong
            // answer could be picked.
            for (auto it = groups.begin(); it != groups.end(); ++it)
                if (url.contains(it.key())) return done(backend::QueryResult::ok(QJsonArray{QJsonObject{{"is_group", it.value()}}}));
            if (url.contains(QStringLiteral("members")))
                return done(backend::QueryResult::ok(QJsonArray{QJsonObject{{"user_id", "me"}}, QJsonObject{{"user_id", "peer"}}}));
            done(backend::QueryResult::ok(QJsonArray{}));
        };
    }
    QHash<QString, bool> groups;
    // Counts recipient lookups as well as group questions, because both go through the same port.
    int asked = 0;
};

TEST(ReceiveKinds, GroupAnswersComeFromTheLocalGroupOrTheServerAndOnlyDefiniteOnesAreKept)
{
    KindsServer server;
    server.groups = {{"servergroup", true}, {"serverdirect", false}};
    // "servergroup" is deliberately stored as a direct chat here while the server calls it a
    // group, to show whose word counts.
    QHash<QString, QString> local{{"localgroup", "group"}, {"servergroup", "direct"}};
    chat::ConversationKinds kinds([&](const QString& id, auto done) {
        done(local.contains(id) ? std::optional(local.value(id)) : std::nullopt);
    }, server.port(), nullptr);
    // The result stays empty if the callback has not run by the time the call returns, so the
    // comparisons with true or false also prove that an answer came.
    const auto ask = [&](const QString& id) {
        std::optional<bool> answer;
        kinds._isGroupConversation(id, [&](bool group) { answer = group; });
        return answer;
    };
    EXPECT_EQ(ask("localgroup"), std::optional(true));
    // A local "group" settles the question without asking the server. A local "direct" does not,
    // as the next question shows.
    EXPECT_EQ(server.asked, 0);
    EXPECT_EQ(ask("servergroup"), std::optional(true));  // the server overrules a local direct chat
    EXPECT_EQ(ask("servergroup"), std::optional(true));
    EXPECT_EQ(server.asked, 1);
    // The server has no row for this id. The answer is false both times, but it is not remembered,
    // so the count rises from 1 to 3.
    EXPECT_EQ(ask("unknown"), std::optional(false));
    EXPECT_EQ(ask("unknown"), std::optional(false));
    EXPECT_EQ(server.asked, 3);  // not kept: asked again
    EXPECT_EQ(ask("serverdirect"), std::optional(false));
    kinds.invalidateGroupConversationCache("servergroup");
    EXPECT_EQ(ask("servergroup"), std::optional(true));
    // The direct chat added the fourth question. Invalidating the cached group made the fifth,
    // which would not have been needed otherwise.
    EXPECT_EQ(server.asked, 5);

    // The outer optional tells whether the callback ran, the inner one whether a recipient was
    // found.
    std::optional<std::optional<QString>> recipient;
    // The server lists both "me" and "peer" as members; the id passed as the second argument is
    // left out, which leaves the other person.
    kinds._getRecipientFromConversation("members", "me", [&](std::optional<QString> id) { recipient = id; });
    ASSERT_TRUE(recipient.has_value());
    EXPECT_EQ(*recipient, std::optional(QStringLiteral("peer")));
    kinds._getRecipientFromConversation("nobody", "me", [&](std::optional<QString> id) { recipient = id; });
    ASSERT_TRUE(recipient.has_value());
    // The variable still held "peer" from the lookup before, so this also shows that the callback
    // ran again and reported no recipient for a conversation without members.
    EXPECT_FALSE(recipient->has_value());
}

}  // namespace
}  // namespace orvo::test
