// Chat list texts of stored messages: previews by kind, contact names, group
// sentences, mentions.
#include "chat/services/message_preview_texts.h"

#include <gtest/gtest.h>

using namespace orvo::chat;

namespace {

using Names = MessagePreviewTexts::Names;

const QString kVoice = QStringLiteral("\U0001F3A4 Voice message");

TEST(MessagePreviewTextsTest, PreviewByKind)
{
    const QString hundred(100, QLatin1Char('a'));
    struct Case {
        const char* type;
        QString content;
        QString preview;
    };
    const Case cases[] = {
        {"text", hundred, hundred},
        {"text", hundred + QLatin1Char('b'), hundred + QStringLiteral("...")},
        {"location", QString(), QStringLiteral("Attachment")},
        {"image", QString(), QStringLiteral("\U0001F4F7 Image")},
        {"image", QStringLiteral("caption"), QStringLiteral("caption")},
        {"voice", QStringLiteral("anything"), kVoice},
        {"gif", QStringLiteral("x"), QStringLiteral("\U0001F39E\uFE0F GIF")},
        {"sticker", QStringLiteral("x"), QStringLiteral("\U0001F3A8 Sticker")},
        {"contact", QStringLiteral(R"({"name": "  Nadia  "})"), QStringLiteral("\U0001F464 Nadia")},
        {"contact", QStringLiteral("not json"), QStringLiteral("\U0001F464 Contact")},
        {"system", QStringLiteral(R"({"k": "call"})"), QStringLiteral("System message")},
        {"system", QStringLiteral("not json"), QStringLiteral("System message")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessagePreviewTexts::previewText(QString::fromLatin1(c.type), c.content, std::nullopt, {}), c.preview);
    }
    EXPECT_EQ(MessagePreviewTexts::mediaTypeDisplayText(QStringLiteral("voice_note")), kVoice);
    EXPECT_EQ(MessagePreviewTexts::mediaTypeDisplayText(QStringLiteral("poll")), QStringLiteral("Attachment"));
}

TEST(MessagePreviewTextsTest, ContactNameIsCutAtSixty)
{
    const auto contact = [](const QString& name) {
        return MessagePreviewTexts::contactPreviewName(QStringLiteral(R"({"name": "%1"})").arg(name));
    };
    EXPECT_EQ(contact(QString(60, QLatin1Char('n'))), QString(60, QLatin1Char('n')));
    EXPECT_EQ(contact(QString(61, QLatin1Char('n'))), QString(57, QLatin1Char('n')) + QStringLiteral("..."));
    EXPECT_EQ(contact(QStringLiteral("   ")), QStringLiteral("Contact"));
    EXPECT_EQ(MessagePreviewTexts::contactPreviewName(QStringLiteral(R"({"name": 5})")), QStringLiteral("Contact"));
}

TEST(MessagePreviewTextsTest, GroupSentences)
{
    const Names names = {{QStringLiteral("a"), QStringLiteral("Amal")},
                         {QStringLiteral("b"), QStringLiteral("Badr")},
                         {QStringLiteral("blank"), QString()}};
    const std::optional<QString> me = QStringLiteral("me");
    struct Case {
        const char* content;
        std::optional<QString> current;
        const char* sentence;
    };
    const Case cases[] = {
        {R"({"k":"group_member_added","by":"x","added":["y","z","w"]})", me, "Member added Member, Member, and Member"},
        {R"({"k":"group_member_added","by":"a","added":["me"]})", me, "You were added by Amal"},
        {R"({"k":"group_member_added","by":"me","added":["a","b"]})", me, "You added Amal and Badr"},
        {R"({"k":"group_member_added","by":"me","added":["a","b"]})", std::nullopt, "Member added Amal and Badr"},
        {R"({"k":"group_member_added","by":"a","added":[]})", me, "Member added"},
        {R"({"k":"group_member_left","by":"me"})", me, "You left the group"},
        {R"({"k":"group_member_left"})", me, "A member left the group"},
        {R"({"k":"group_member_joined","by":"blank"})", me, "A member joined the group"},
        {R"({"k":"group_member_joined","by":"b"})", me, "Badr joined the group"},
        {R"({"k":"group_member_removed","by":"a","removed":["me"]})", me, "You were removed by Amal"},
        {R"({"k":"group_member_removed","by":"me","removed":["b","q","a"]})", me, "You removed Badr, Member, and Amal"},
        {R"({"k":"group_member_removed","by":"a"})", me, "Member removed"},
        {R"({"k":"group_name_changed","by":"me","to":"  Team  "})", me, "You renamed the group to 'Team'"},
        {R"({"k":"group_name_changed","by":"q","to":"Team"})", me, "A member renamed the group to 'Team'"},
        {R"({"k":"group_name_changed","by":"a","to":"   "})", me, "Group renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(MessagePreviewTexts::previewText(QStringLiteral("system"), QString::fromUtf8(c.content), c.current,
                                                   names),
                  QString::fromUtf8(c.sentence));
    }
    // A left message whose JSON says joined is told by the JSON.
    EXPECT_EQ(MessagePreviewTexts::membershipChangePreview(QStringLiteral(R"({"k":"group_member_joined","by":"a"})"),
                                                           me, names),
              QStringLiteral("Amal joined the group"));
    EXPECT_EQ(MessagePreviewTexts::joinNames({}), QStringLiteral("a member"));
}

TEST(MessagePreviewTextsTest, MentionsAndAnnouncements)
{
    EXPECT_EQ(MessagePreviewTexts::mentionsJsonFromContent(QStringLiteral("@[u1] hi @[all] and @[u1] again")),
              QStringLiteral(R"(["u1","all"])"));
    EXPECT_EQ(MessagePreviewTexts::mentionsJsonFromContent(QStringLiteral("@[] and @[u1")), QStringLiteral("[]"));
    EXPECT_EQ(MessagePreviewTexts::mentionsJsonFromContent(QStringLiteral("@[u 2]]")), QStringLiteral(R"(["u 2"])"));
    const QString once = MessagePreviewTexts::announcementPrefixed(QStringLiteral("News"));
    EXPECT_EQ(once, QStringLiteral("\U0001F4E3 News"));
    EXPECT_EQ(MessagePreviewTexts::announcementPrefixed(once), once);
}

}  // namespace
