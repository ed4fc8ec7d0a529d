// What the push path's notifications say: bodies by type, membership lines,
// shared contacts, mentions, the edit prefix and the fallback bodies.
#include "chat/push/background_notification_texts.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

using chat::BackgroundNotificationTexts;

// Feeds literal JSON and type strings to the static functions of BackgroundNotificationTexts and
// compares the whole resulting line, so wording, emoji and punctuation are all pinned. The
// lower-level checks come first: the line for a group event and the test for a membership payload.
// messageBody is then run over a table that reaches the same group lines through the "system"
// type. No state passes between the tests; they share just this id, the signed-in user against
// whom "you" is decided.
const std::optional<QString> kTextsMe = QStringLiteral("me");

// Checks how a group event becomes a sentence, then which contents count as a membership event at
// all; the two answers differ for a renamed group.
TEST(PushTexts, MembershipLinesAndSystemPayloads)
{
    struct Case {
        const char* content;
        const char* line;
    };
    // The signed-in id decides the wording: ["x","me"] holds "me" and gives "added you", while
    // ["x"] or a missing list gives "a member". An unknown k, a JSON array and broken JSON all end
    // in the general "updated the group".
    const std::vector<Case> cases = {
        {R"({"k":"group_member_added","added":["x","me"]})", "Sam added you to the group"},
        {R"({"k":"group_member_added","added":["x"]})", "Sam added a member"},
        {R"({"k":"group_member_added"})", "Sam added a member"},
        {R"({"k":"group_member_removed","removed":["me"]})", "Sam removed you from the group"},
        {R"({"k":"group_member_removed","removed":["y"]})", "Sam removed a member"},
        {R"({"k":"group_member_left","user_id":"me"})", "You left the group"},
        {R"({"k":"group_member_left","user_id":"y"})", "Sam left the group"},
        {R"({"k":"group_member_joined","by":"me"})", "You joined the group"},
        {R"({"k":"group_member_joined","by":"y"})", "Sam joined the group"},
        {R"({"k":"group_name_changed"})", "Sam updated the group"},
        {R"([1,2])", "Sam updated the group"},
        {"{ not json", "Sam updated the group"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackgroundNotificationTexts::_notificationLineForGroupSystem(QString::fromUtf8(c.content), kTextsMe,
                                                                               QStringLiteral("Sam")),
                  QString::fromUtf8(c.line))
            << c.content;
    // Nobody signed in: never "you".
    EXPECT_EQ(BackgroundNotificationTexts::_notificationLineForGroupSystem(R"({"k":"group_member_added","added":["me"]})",
                                                                           std::nullopt, QStringLiteral("Sam")),
              QStringLiteral("Sam added a member"));

    // Leading spaces before the brace are accepted.
    EXPECT_TRUE(BackgroundNotificationTexts::_contentIsGroupSystemPayload(R"(  {"k":"group_member_left"})"));
    // A rename has a line of its own in the table above, yet it is not a membership payload.
    EXPECT_FALSE(BackgroundNotificationTexts::_contentIsGroupSystemPayload(R"({"k":"group_name_changed"})"));
    EXPECT_FALSE(BackgroundNotificationTexts::_contentIsGroupSystemPayload("{ curly but no JSON"));
    // The object must begin the content; one that follows other text is ordinary chat.
    EXPECT_FALSE(BackgroundNotificationTexts::_contentIsGroupSystemPayload(R"(x{"k":"group_member_left"})"));
    // A membership object sent as a text still counts as a system message.
    EXPECT_TRUE(BackgroundNotificationTexts::isSystemMessage("text", R"({"k":"group_member_joined","by":"y"})"));
    // A brace typed by a user must not turn his message into a system one.
    EXPECT_FALSE(BackgroundNotificationTexts::isSystemMessage("text", "{ hello"));
}

TEST(PushTexts, BodiesByTypeMentionsAndEdits)
{
    // Just u1 has a name here, so @[ghost] shows the "member" wording, and @[all] becomes
    // "everyone" without an entry.
    const chat::NotificationTexts::Names names{{"u1", "Sara"}};
    // The two lengths sit on either side of the limit: 61 letters become 57 plus three dots, 60 in
    // all, while 60 letters stay whole.
    const QString sixtyOne(61, QLatin1Char('n'));
    const QString sixty(60, QLatin1Char('n'));
    struct Case {
        QString type;
        QString content;
        bool edited;
        QString body;
    };
    // A voice message ignores its content "x", but audio shows its text when there is one. Contact
    // names are trimmed, and a blank edited text gets its own sentence instead of an empty
    // "Edited: ".
    const std::vector<Case> cases = {
        {"text", "hi @[all], @[u1] and @[ghost]", false, "hi @everyone, @Sara and @member"},
        {"text", "", false, "New message"},
        {"audio", "an audio text", false, "an audio text"},
        {"audio", "", false, "New message"},
        {"voice", "x", false, QString::fromUtf8("🎤 Voice message")},
        {"image", "", false, QString::fromUtf8("📷 Photo")},
        {"video", "", false, QString::fromUtf8("🎬 Video")},
        {"document", "", false, QString::fromUtf8("📄 Document")},
        {"gif", "", false, QString::fromUtf8("🎞️ GIF")},
        {"sticker", "", false, QString::fromUtf8("🎨 Sticker")},
        {"contact", R"({"name":"  Ann  "})", false, QString::fromUtf8("👤 Ann")},
        {"contact", QStringLiteral(R"({"name":"%1"})").arg(sixtyOne), false,
         QString::fromUtf8("👤 ") + sixtyOne.left(57) + "..."},
        {"contact", QStringLiteral(R"({"name":"%1"})").arg(sixty), false, QString::fromUtf8("👤 ") + sixty},
        {"contact", "not json", false, QString::fromUtf8("👤 Contact")},
        {"reaction", "", false, "Reacted to your message"},
        {"reaction", "Reacted with 👍", false, QString::fromUtf8("Reacted with 👍")},
        {"text", "fixed it", true, "Edited: fixed it"},
        {"text", "  ", true, "Edited a message"},
        {"system", R"({"k":"group_member_left","user_id":"me"})", false, "You left the group"},
        {"text", "{ broken", false, "{ broken"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackgroundNotificationTexts::messageBody(c.type, c.content, c.edited, kTextsMe, QStringLiteral("Sam"), names),
                  c.body)
            << c.type.toStdString() << " " << c.content.toStdString();
}

// Here the type is all there is to go on, so the results differ from messageBody: audio gets the
// voice label, where an empty audio body above reads "New message", and system gets a fixed
// sentence. An unlisted type such as "location" falls back to "New message".
TEST(PushTexts, FallbackBodies)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"voice", "🎤 Voice message"}, {"audio", "🎤 Voice message"}, {"image", "📷 Photo"},
        {"document", "📄 Document"},   {"file", "📄 Document"},       {"video", "🎬 Video"},
        {"gif", "🎞️ GIF"},             {"sticker", "🎨 Sticker"},     {"contact", "👤 Contact"},
        {"system", "Member added"},    {"location", "New message"},   {"text", "New message"},
    };
    for (const auto& [type, body] : cases)
        EXPECT_EQ(BackgroundNotificationTexts::fallbackBody(QString::fromUtf8(type)), QString::fromUtf8(body)) << type;
}

}  // namespace
}  // namespace orvo::test
