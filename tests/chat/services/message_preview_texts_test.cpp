// Chat list texts of stored messages: previews by kind, contact names, group
// sentences, mentions.
#include "chat/services/message_preview_texts.h"

#include "chat/services/group_sender_cache.h"
#include "chat/services/group_sentence_names.h"

#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

using namespace orvo::chat;

namespace {

using Names = MessagePreviewTexts::Names;

// Expected for kind "voice" and also for "voice_note" from mediaTypeDisplayText, so both spellings
// must keep one label.
const QString kVoice = QStringLiteral("\U0001F3A4 Voice message");

TEST(MessagePreviewTextsTest, PreviewByKind)
{
    // Exactly at the text limit: 100 characters pass unchanged, while 101 become the first 100
    // plus "...", 103 in all. The dots come on top of the limit here, unlike in contact names,
    // where they count towards it.
    const QString hundred(100, QLatin1Char('a'));
    struct Case {
        const char* type;
        QString content;
        QString preview;
    };
    // Content matters for some kinds only. An image shows its caption and falls back to the label
    // when that is empty; voice, gif and sticker show their label whatever the content is. A
    // contact name is trimmed, and content that is not JSON gives "Contact". System content gives
    // "System message" both when its "k" is no group event and when it is not JSON at all.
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
        // No row here depends on who is reading or on known names, so both are passed empty; the
        // group sentences below are what use them.
        EXPECT_EQ(MessagePreviewTexts::previewText(QString::fromLatin1(c.type), c.content, std::nullopt, {}), c.preview);
    }
    EXPECT_EQ(MessagePreviewTexts::mediaTypeDisplayText(QStringLiteral("voice_note")), kVoice);
    // A kind without a label of its own falls back to "Attachment", as "location" does above.
    EXPECT_EQ(MessagePreviewTexts::mediaTypeDisplayText(QStringLiteral("poll")), QStringLiteral("Attachment"));
}

TEST(MessagePreviewTextsTest, ContactNameIsCutAtSixty)
{
    // The name is pasted into the JSON text without escaping, so a name with a quote or a
    // backslash would break the JSON and test the "Contact" fallback instead.
    const auto contact = [](const QString& name) {
        return MessagePreviewTexts::contactPreviewName(QStringLiteral(R"({"name": "%1"})").arg(name));
    };
    EXPECT_EQ(contact(QString(60, QLatin1Char('n'))), QString(60, QLatin1Char('n')));
    // The dots count towards the limit: 61 characters are cut to 57, and 57 + 3 gives 60 again.
    EXPECT_EQ(contact(QString(61, QLatin1Char('n'))), QString(57, QLatin1Char('n')) + QStringLiteral("..."));
    // A name that is blank after trimming counts as missing, and so does one that is not a JSON
    // string, like the number 5 below.
    EXPECT_EQ(contact(QStringLiteral("   ")), QStringLiteral("Contact"));
    EXPECT_EQ(MessagePreviewTexts::contactPreviewName(QStringLiteral(R"({"name": 5})")), QStringLiteral("Contact"));
}

TEST(MessagePreviewTextsTest, GroupSentences)
{
    // Two kinds of unnamed id are needed: "blank" is known but has an empty name, while "x", "y",
    // "z", "w" and "q" are not in the map at all. Both must read as a member without a name.
    const Names names = {{QStringLiteral("a"), QStringLiteral("Amal")},
                         {QStringLiteral("b"), QStringLiteral("Badr")},
                         {QStringLiteral("blank"), QString()}};
    const std::optional<QString> me = QStringLiteral("me");
    struct Case {
        const char* content;
        // The id shown as "You". With nullopt nobody is the reader, so "me" is just an id without
        // a name and the same JSON starts with "Member added" instead of "You added".
        std::optional<QString> current;
        const char* sentence;
    };
    // The word for an unnamed id depends on its place: "Member" for one who adds and inside lists,
    // "A member" for one who leaves, joins or renames. A missing or empty list drops the actor
    // too, giving "Member added" or "Member removed". A new group name is trimmed, and a blank one
    // gives "Group renamed" with nobody named.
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
    // An empty list still yields words that fit into a sentence, although the empty "added" list
    // above gives "Member added" without them.
    EXPECT_EQ(MessagePreviewTexts::joinNames({}), QStringLiteral("a member"));
}

// Which source names each id of a sentence: the local row, the profile, the
// name remembered for the group, in that order; which ids are read from the
// profiles and what the sentence leaves remembered.
TEST(MessagePreviewTextsTest, GroupSentenceNamesComeFromLocalRowsThenProfilesThenTheGroupsRememberedNames)
{
    // The sources overlap on purpose so that their order shows: "blank" has an empty local name
    // but the profile name "Bea", and "p" is "Pia" in the profiles but "Old Pia" among the
    // remembered names.
    const Names local{{QStringLiteral("a"), QStringLiteral("Amal")}, {QStringLiteral("me"), QStringLiteral("Mona")},
                      {QStringLiteral("blank"), QString()}};
    const Names profiles{{QStringLiteral("p"), QStringLiteral("Pia")}, {QStringLiteral("blank"), QStringLiteral("Bea")}};
    const Names remembered{{QStringLiteral("r"), QStringLiteral("Rami")}, {QStringLiteral("p"), QStringLiteral("Old Pia")}};
    const std::optional<QString> me = QStringLiteral("me");
    struct Case {
        const char* content;
        QStringList wanted;  // read from the profiles
        const char* sentence;
        Names kept;  // left remembered
    };
    // In the first row "a" is local and needs no profile. The other three are asked for: "p" takes
    // the profile's "Pia", "r" the remembered "Rami", and "q" is found nowhere, so it reads
    // "Member" and is not kept. Renames leave nothing remembered, even when "r" was resolved.
    const Case cases[] = {
        {R"({"k":"group_member_added","by":"a","added":["p","r","q"]})", {"p", "r", "q"}, "Amal added Pia, Rami, and Member",
         {{"a", "Amal"}, {"p", "Pia"}, {"r", "Rami"}}},
        // A local row names its id even with an empty label.
        {R"({"k":"group_member_removed","by":"me","removed":["blank","p"]})", {"p"}, "You removed Member and Pia",
         {{"me", "Mona"}, {"p", "Pia"}}},
        // One who left is read from the profiles when his local label is empty.
        {R"({"k":"group_member_left","by":"blank"})", {"blank"}, "Bea left the group", {{"blank", "Bea"}}},
        {R"({"k":"group_member_joined","by":"q"})", {"q"}, "A member joined the group", {}},
        {R"({"k":"group_name_changed","by":"r","to":"Team"})", {"r"}, "Rami renamed the group to 'Team'", {}},
        {R"({"k":"group_name_changed","by":"me","to":"Team"})", {}, "You renamed the group to 'Team'", {}},
        {R"({"k":"call"})", {}, "System message", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const QString content = QString::fromUtf8(c.content);
        EXPECT_EQ(GroupSentenceNames::wantProfiles(content, local, me), c.wanted);
        // All profiles are passed in, not just the wanted ones. In the row that removes "blank",
        // merge itself must therefore let the empty local name win over "Bea", yet take "Bea" when
        // "blank" is the one who left.
        const Names names = GroupSentenceNames::merge(content, local, profiles, remembered);
        EXPECT_EQ(MessagePreviewTexts::previewText(QStringLiteral("system"), content, me, names), QString::fromUtf8(c.sentence));
        // The reader is remembered under the real name: the sentence says "You" while "Mona" is
        // kept. Ids whose name stayed empty are left out.
        EXPECT_EQ(GroupSentenceNames::toRemember(content, names), c.kept);
    }
    // A display name of spaces counts as absent, so the user name is used, trimmed as well. With a
    // null display name and no user name the result is empty.
    EXPECT_EQ(GroupSentenceNames::profileName(QJsonObject{{"display_name", "  "}, {"username", " pia "}}), QStringLiteral("pia"));
    EXPECT_EQ(GroupSentenceNames::profileName(QJsonObject{{"display_name", QJsonValue::Null}}), QString());

    // The cache: empty names are not kept, a newer name replaces an older one, get is a copy.
    const QString group = QUuid::createUuid().toString();
    // The cache is reached through static calls and is shared by the whole process; a fresh random
    // group id keeps this first read empty whatever ran before.
    EXPECT_TRUE(GroupSenderCache::get(group).isEmpty());
    GroupSenderCache::put(group, QStringLiteral("u"), QString());
    EXPECT_TRUE(GroupSenderCache::get(group).isEmpty());
    GroupSenderCache::putAll(group, {{QStringLiteral("u"), QStringLiteral("Uma")}, {QStringLiteral("v"), QString()}});
    GroupSenderCache::put(group, QStringLiteral("u"), QStringLiteral("Uma B"));
    Names copy = GroupSenderCache::get(group);
    EXPECT_EQ(copy, (Names{{QStringLiteral("u"), QStringLiteral("Uma B")}}));
    // Clearing the returned map must not reach the cache, so the group still has its one entry.
    copy.clear();
    EXPECT_EQ(GroupSenderCache::get(group).size(), 1);
    GroupSenderCache::clear();
    EXPECT_TRUE(GroupSenderCache::get(group).isEmpty());
}

TEST(MessagePreviewTextsTest, MentionsAndAnnouncements)
{
    // Ids are listed in order of first appearance and once each, so the second "u1" adds nothing;
    // "all" is treated like any other id.
    EXPECT_EQ(MessagePreviewTexts::mentionsJsonFromContent(QStringLiteral("@[u1] hi @[all] and @[u1] again")),
              QStringLiteral(R"(["u1","all"])"));
    // Empty brackets and a mention that is never closed give no id, and the result is still a JSON
    // array.
    EXPECT_EQ(MessagePreviewTexts::mentionsJsonFromContent(QStringLiteral("@[] and @[u1")), QStringLiteral("[]"));
    // An id ends at the first closing bracket and may contain spaces; the second bracket is plain
    // text.
    EXPECT_EQ(MessagePreviewTexts::mentionsJsonFromContent(QStringLiteral("@[u 2]]")), QStringLiteral(R"(["u 2"])"));
    const QString once = MessagePreviewTexts::announcementPrefixed(QStringLiteral("News"));
    EXPECT_EQ(once, QStringLiteral("\U0001F4E3 News"));
    // Prefixing twice must change nothing, or an already marked text would gain a second
    // megaphone.
    EXPECT_EQ(MessagePreviewTexts::announcementPrefixed(once), once);
}

}  // namespace
