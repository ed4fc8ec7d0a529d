// The pure rules of the conversation screen as tables: bursts, day and time
// labels, the floating label, bubble widths and media boxes, text direction,
// highlight pieces, emoji-only sizes, swipe thresholds, status moves, focus
// returns, the conversation an opening shows, and sender colours.
#include "app/features/chat/models/chat_bubble_constraints.h"
#include "app/features/chat/models/conversation_rules.h"
#include "app/features/chat/models/emoji_text.h"
#include "app/features/chat/models/message_bursts.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/models/sender_colors.h"
#include "app/features/chat/models/swipe_to_reply_tracker.h"

#include <QSet>

#include <cmath>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Calls the conversation screen's rule functions directly, with no widget, database or event loop,
// so a case is just values in and a value out. Most tests walk a local table and print the failing
// row's text or name. The burst and voice note tests build their messages with media(), which
// places them by seconds from one fixed instant, so only the gaps between them count and not the
// wall clock; the label tests pass in their own "now" for the same reason. An empty content
// argument leaves the message's content unset instead of storing an empty string.
chat::Message media(const QString& id, const QString& type, qint64 secs, const QString& sender = QStringLiteral("bob"),
                    const QString& content = {})
{
    chat::Message m;
    m.id = id;
    m.type = type;
    m.senderId = sender;
    if (!content.isEmpty()) m.content = content;
    m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + secs, true);
    return m;
}

// Hands the rule pointers into the caller's vector, which outlives the call. The default user
// "alice" against media()'s default sender "bob" makes messages received ones unless a case names
// a sender.
std::vector<MessageEntrySpan> spans(const std::vector<chat::Message>& newestFirst, const QString& user = "alice")
{
    std::vector<const chat::Message*> ptrs;
    for (const chat::Message& m : newestFirst) ptrs.push_back(&m);
    return MessageBursts::build(ptrs, user);
}

// A span is the index of its newest message in the newest-first list and the number of messages it
// covers. In the first case the times are 9, 4, 2 and 0: 9 to 4 is a gap of 5 and splits, while 4
// to 2 and 2 to 0 join, giving {0, 1} and {1, 3}. Those three cover 4 seconds in all, so the limit
// applies between neighbours and not to the whole burst.
TEST(ChatScreenBursts, GroupsPicturesOfOneSideWithinThreeSeconds)
{
    // Content that is the marker alone, a view-once picture without a caption. It must stand by
    // itself and also keeps the pictures on both sides of it apart, though they are only 2 seconds
    // from each other.
    const QString once = QString(QChar(MessageText::viewOnceMarker));
    struct Case {
        const char* name;
        std::vector<chat::Message> messages;  // newest first
        std::vector<MessageEntrySpan> expected;
    };
    const std::vector<Case> cases = {
        {"three photos 2 s apart, a fourth 5 s later",
         {media("4", "image", 9), media("3", "image", 4), media("2", "image", 2), media("1", "image", 0)},
         {{0, 1}, {1, 3}}},
        {"gap of 3 s groups", {media("2", "image", 3), media("1", "image", 0)}, {{0, 2}}},
        {"gap of 4 s does not", {media("2", "image", 4), media("1", "image", 0)}, {{0, 1}, {1, 1}}},
        {"view-once between splits",
         {media("3", "image", 2), media("2", "image", 1, "bob", once), media("1", "image", 0)},
         {{0, 1}, {1, 1}, {2, 1}}},
        {"a photo between two videos of the same second",
         {media("3", "video", 0), media("2", "image", 0), media("1", "video", 0)},
         {{0, 3}}},
        {"two members of a group, same side", {media("2", "image", 0, "carol"), media("1", "image", 0, "bob")}, {{0, 2}}},
        {"own and received never together", {media("2", "image", 0, "alice"), media("1", "image", 0, "bob")},
         {{0, 1}, {1, 1}}},
        {"a text breaks a burst", {media("3", "image", 0), media("2", "text", 0), media("1", "image", 0)},
         {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(spans(c.messages), c.expected) << c.name;
}

TEST(ChatScreenLabels, DaySeparatorsAndBubbleTimes)
{
    // A Friday. The cases go back 0, 1, 3 and 10 days from it; the last is a Tuesday like the
    // third, so a weekday name there could mean either day and the full date is needed, with the
    // day before the month.
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));
    struct Case {
        QDateTime when;
        const char* separator;
        const char* time;
    };
    // Labels go by calendar day and not by elapsed hours: 13:30 on the 14th is less than a day
    // before now and still reads "Yesterday". Just after midnight and noon are here because the
    // 12-hour clock writes both as 12.
    const std::vector<Case> cases = {
        {QDateTime(QDate(2024, 3, 15), QTime(0, 5)), "Today", "12:05 AM"},
        {QDateTime(QDate(2024, 3, 14), QTime(13, 30)), "Yesterday", "Yesterday 1:30 PM"},
        {QDateTime(QDate(2024, 3, 12), QTime(12, 0)), "Tuesday", "Tue 12:00 PM"},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "5/3/2024", "5/3/2024 9:07 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageTimeLabels::dateSeparator(c.when, now), QLatin1String(c.separator)) << c.separator;
        EXPECT_EQ(MessageTimeLabels::bubbleTime(c.when, now), QLatin1String(c.time)) << c.time;
    }
}

TEST(ChatScreenLabels, FloatingLabelShowsBeyondAHundredPixels)
{
    // The limit itself still hides the label: 90 and 100 both give -1, the value for no label.
    EXPECT_EQ(MessageTimeLabels::floatingLabelIndex(90, 50), -1);
    EXPECT_EQ(MessageTimeLabels::floatingLabelIndex(100, 50), -1);
    // An offset of 800 gives entry 10, which fits 80 pixels an entry. At that rate 80,000 would be
    // entry 1000, so the result is held to 49, the last of 50. An empty list has no entry to name
    // and gives -1 at any offset past the limit.
    EXPECT_EQ(MessageTimeLabels::floatingLabelIndex(800, 50), 10);
    EXPECT_EQ(MessageTimeLabels::floatingLabelIndex(80'000, 50), 49);
    EXPECT_EQ(MessageTimeLabels::floatingLabelIndex(800, 0), -1);
}

TEST(ChatScreenBubbles, WidthLimitAndMediaBoxes)
{
    // The four widths fit the pane less 32, held between 120 and 280: 100 leaves 68 and is raised
    // to 120, 200 leaves 168, 312 leaves exactly 280, and 2000 is cut to 280.
    EXPECT_EQ(ChatBubbleConstraints::maxBubbleWidth(100), 120);
    EXPECT_EQ(ChatBubbleConstraints::maxBubbleWidth(200), 168);
    EXPECT_EQ(ChatBubbleConstraints::maxBubbleWidth(312), 280);
    EXPECT_EQ(ChatBubbleConstraints::maxBubbleWidth(2000), 280);
    // A box starts at the full width with the picture's proportions and is then bounded in height.
    // 400 by 100 would be 280 by 70 and is raised to 100 high; 100 by 200 would be 280 by 560, so
    // the height stops at 350 and the width shrinks to 175 to keep the shape.
    EXPECT_EQ(ChatBubbleConstraints::mediaBox(280, 400, 100), QSizeF(280, 100));
    EXPECT_EQ(ChatBubbleConstraints::mediaBox(280, 100, 100), QSizeF(280, 280));
    EXPECT_EQ(ChatBubbleConstraints::mediaBox(280, 100, 200), QSizeF(175, 350));
    // A width of 0 gives no proportions to scale by, so a fixed box is expected in place of a
    // division by zero.
    EXPECT_EQ(ChatBubbleConstraints::mediaBox(280, 0, 200), QSizeF(280, 200));
}

TEST(ChatScreenText, DirectionByFirstStrongLetter)
{
    struct Case {
        QString text;
        Qt::LayoutDirection expected;
    };
    // Digits, punctuation, spaces and emoji have no strong direction and are passed over, so "12
    // مرحبا" is decided by its first Arabic letter. Text with no strong letter, the empty string
    // included, falls back to left to right. Greek checks that left to right isn't tied to Latin
    // letters.
    const std::vector<Case> cases = {
        {QStringLiteral("12 مرحبا"), Qt::RightToLeft},
        {QStringLiteral("hello مرحبا"), Qt::LeftToRight},
        {QStringLiteral("12 !?"), Qt::LeftToRight},
        {QString(), Qt::LeftToRight},
        {QStringLiteral("😀 שלום"), Qt::RightToLeft},
        {QStringLiteral("Ωμέγα abc"), Qt::LeftToRight},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageText::direction(c.text), c.expected) << c.text.toStdString();
}

TEST(ChatScreenText, HighlightPiecesAreLiteralAndKeepTheWrittenCase)
{
    using P = HighlightPiece;
    struct Case {
        QString text, query;
        std::vector<P> expected;
    };
    // Joined together, the pieces give back the text unchanged, and matches that touch stay
    // separate pieces, as in "Banana". The dot in "a.b" is a plain character: read as a pattern it
    // would also match "axb". An empty text or query still yields one piece, so a caller has
    // something to draw.
    const std::vector<Case> cases = {
        {"Banana", "an", {{"B", false}, {"an", true}, {"an", true}, {"a", false}}},
        {"axb a.b", "a.b", {{"axb ", false}, {"a.b", true}}},
        {"xabcx", "ABC", {{"x", false}, {"abc", true}, {"x", false}}},
        {"", "a", {{"", false}}},
        {"text", "", {{"text", false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageText::highlightPieces(c.text, c.query), c.expected) << c.text.toStdString();
}

TEST(ChatScreenText, ViewOnceMarkerAndForwardedCaption)
{
    // A caption of blanks only is dropped, which leaves the marker, U+E000 from the private use
    // area, as the whole content.
    EXPECT_EQ(MessageText::addViewOnce(QStringLiteral("   ")), QString(QChar(0xE000)));
    // QString compares null and empty as equal, so this accepts either. Text without the marker
    // must come back untouched, outer blanks included.
    EXPECT_EQ(MessageText::stripViewOnceMarker(QString(QChar(0xE000))), QString());
    EXPECT_EQ(MessageText::stripViewOnceMarker(QStringLiteral("  hi  ")), QStringLiteral("  hi  "));
    EXPECT_FALSE(MessageText::isViewOnce(std::nullopt));
    // The blank line, two newlines in a row, is what separates the caption from the forwarded
    // text. A single newline doesn't split, so the last case gives no result.
    const auto split = MessageText::splitForwarded(QStringLiteral("look\n\nthe text"));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->caption, QStringLiteral("look"));
    EXPECT_EQ(split->forwarded, QStringLiteral("the text"));
    EXPECT_FALSE(MessageText::splitForwarded(QStringLiteral("only one line\n")));
}

TEST(ChatScreenText, EmojiOnlyTextsFromTheUnicodeTable)
{
    // The expected number counts emoji as a reader sees them and not UTF-16 units: a thumb with a
    // skin tone is four units in the string but counts as 1. Zero means the text isn't made of
    // emoji alone, and one ordinary word is enough for that; a space between two emoji is allowed.
    struct Case {
        QString text;
        int units;
    };
    const QString thumbs = QStringLiteral("👍");
    const std::vector<Case> cases = {
        {thumbs.repeated(3), 3},
        {thumbs.repeated(4), 4},
        {thumbs + QStringLiteral(" ok"), 0},
        {QStringLiteral("👍🏽"), 1},                        // modifier
        {QStringLiteral("🇦🇪"), 1},                        // flag
        {QStringLiteral("1️⃣"), 1},                        // keycap
        {QStringLiteral("👩‍👩‍👧 ❤️"), 2},                  // joined family, heart with U+FE0F
        {QStringLiteral("12"), 0},                         // digits are no emoji alone
        {QStringLiteral("❤"), 0},                          // text presentation without U+FE0F
        {QStringLiteral("  "), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EmojiText::emojiOnlyCount(c.text), c.units) << c.text.toStdString();
    // Three is the last count still treated as few.
    EXPECT_TRUE(EmojiText::isSingleOrFewEmojis(thumbs.repeated(3)));
    EXPECT_FALSE(EmojiText::isSingleOrFewEmojis(thumbs.repeated(4)));
}

TEST(ChatScreenSwipe, OwnAndOthersThresholds)
{
    // The constructor flag is true for the user's own messages, which need a shorter drag than
    // those of others. The loop moves in steps of 5 to 45, and the haptic must come on one step
    // only, not again on each later step past the trigger.
    SwipeToReplyTracker own(true);
    own.down({0, 0});
    int haptics = 0;
    for (double x = 5; x <= 45; x += 5) haptics += own.move({x, 1}).haptic ? 1 : 0;
    EXPECT_EQ(haptics, 1);
    EXPECT_TRUE(own.up());

    SwipeToReplyTracker others(false);
    // The same 45 pixels that trigger a reply on an own message aren't enough here. The second
    // down() on the same tracker must start afresh from the new point.
    others.down({0, 0});
    for (double x = 5; x <= 45; x += 5) (void)others.move({x, 0});
    EXPECT_FALSE(others.up());
    others.down({0, 0});
    double last = 0;
    for (double x = 5; x <= 100; x += 5) last = others.move({x, 0}).offset;
    // The finger went 100 pixels but the offset reads 80, so the offset isn't the raw finger
    // travel.
    EXPECT_EQ(last, 80);
    EXPECT_TRUE(others.up());

    SwipeToReplyTracker vertical(true);
    vertical.down({0, 0});
    EXPECT_EQ(vertical.move({12, 30}).offset, 0);  // mostly vertical: the list scrolls
    EXPECT_EQ(vertical.move({-30, 0}).offset, 0);  // leftward never drags
    EXPECT_FALSE(vertical.up());

    SwipeToReplyTracker twice(true);
    twice.down({0, 0});
    haptics = 0;
    // 45 passes the trigger, 30 drops back below it and arms the haptic again, and 50 passes it a
    // second time, hence two. The last move to 30 is the one that decides up(), not the furthest
    // point reached.
    for (double x : {20.0, 45.0, 30.0, 50.0, 30.0}) haptics += twice.move({x, 0}).haptic ? 1 : 0;
    EXPECT_EQ(haptics, 2);
    EXPECT_FALSE(twice.up());  // let go below the trigger
}

TEST(ChatScreenRules, StatusMovesOnlyForwardAndFocusReturns)
{
    // The first argument is the current status, the second the incoming one. A late "sent" can't
    // undo "delivered", an unknown status is refused, and steps may be skipped, as from "sending"
    // straight to "read".
    EXPECT_TRUE(ConversationRules::shouldUpdateStatus("sent", "delivered"));
    EXPECT_FALSE(ConversationRules::shouldUpdateStatus("delivered", "sent"));
    EXPECT_FALSE(ConversationRules::shouldUpdateStatus("sent", "whatever"));
    EXPECT_TRUE(ConversationRules::shouldUpdateStatus("sending", "read"));
    const QDateTime lost = QDateTime::fromMSecsSinceEpoch(1'000'000);
    // The limit is inclusive: 2.9 seconds away doesn't refresh, exactly 3 seconds does.
    EXPECT_FALSE(ConversationRules::focusReturnRefreshes(lost, lost.addMSecs(2900)));
    EXPECT_TRUE(ConversationRules::focusReturnRefreshes(lost, lost.addMSecs(3000)));
}

TEST(ChatScreenRules, TheNextVoiceNoteIsTheNewerStoredVoiceNote)
{
    // Uses seq both as the order and as the time in seconds, so the two agree. With file set to
    // false the media path stays unset, as for a note whose audio isn't stored.
    const auto note = [](const QString& id, const QString& type, qint64 seq, bool file = true) {
        chat::Message m = media(id, type, seq);
        m.sequenceNumber = seq;
        if (file) m.mediaPath = QStringLiteral("voice/") + id + QStringLiteral(".m4a");
        return m;
    };
    const std::vector<chat::Message> stored = {note("v1", "voice", 1), note("v2", "voice", 2), note("t3", "text", 3),
                                               note("a4", "audio", 4), note("v5", "voice", 5), note("v6", "voice", 6, false)};
    // Only the message directly after the given one is considered, and it must be of type "voice"
    // with a stored file. From "v2" the search doesn't jump over the text to reach "v5". An id
    // that isn't in the list gives no result.
    EXPECT_EQ(ConversationRules::nextVoiceMessage(stored, "v1"), QStringLiteral("v2"));
    EXPECT_EQ(ConversationRules::nextVoiceMessage(stored, "v2"), std::nullopt);  // a text stops the chain
    EXPECT_EQ(ConversationRules::nextVoiceMessage(stored, "t3"), std::nullopt);  // "audio" does not continue it
    EXPECT_EQ(ConversationRules::nextVoiceMessage(stored, "v5"), std::nullopt);  // no file yet
    EXPECT_EQ(ConversationRules::nextVoiceMessage(stored, "v6"), std::nullopt);  // the newest
    EXPECT_EQ(ConversationRules::nextVoiceMessage(stored, "gone"), std::nullopt);
}

TEST(ChatScreenRules, WhichConversationAnOpeningShows)
{
    // The second argument of conversationToShow is the id of the direct chat found locally, if
    // there is one. A group shows its own conversation without it.
    ChatScreenArgs group{"Team", std::nullopt, std::nullopt, QStringLiteral("g1"), true, std::nullopt};
    EXPECT_EQ(ConversationRules::conversationToShow(group, std::nullopt), QStringLiteral("g1"));
    // Three candidates compete here, "c1", "x" and "d1", and the chat id given in the arguments
    // beats both the given conversation and the local direct chat.
    ChatScreenArgs byChat{"Bob", QStringLiteral("c1"), QStringLiteral("bob"), QStringLiteral("x"), false, std::nullopt};
    EXPECT_EQ(ConversationRules::conversationToShow(byChat, QStringLiteral("d1")), QStringLiteral("c1"));
    ChatScreenArgs byUser{"Bob", std::nullopt, QStringLiteral("bob"), std::nullopt, false, std::nullopt};
    EXPECT_EQ(ConversationRules::conversationToShow(byUser, QStringLiteral("d1")), QStringLiteral("d1"));
    // With only a user and no local chat there is no conversation to show, and the result is empty
    // instead of a made-up id.
    EXPECT_EQ(ConversationRules::conversationToShow(byUser, std::nullopt), std::nullopt);
    // The contacts page gives both: without a local direct chat, the given conversation.
    ChatScreenArgs contacts{"Bob", std::nullopt, QStringLiteral("bob"), QStringLiteral("c9"), false, std::nullopt};
    EXPECT_EQ(ConversationRules::conversationToShow(contacts, std::nullopt), QStringLiteral("c9"));
    ChatScreenArgs onlyConversation{"Bob", std::nullopt, std::nullopt, QStringLiteral("c2"), false, std::nullopt};
    EXPECT_EQ(ConversationRules::conversationToShow(onlyConversation, std::nullopt), QStringLiteral("c2"));
}

TEST(ChatScreenColours, AccentKeepsTheHueAcrossThemes)
{
    // Both themes must give a person the same hue, so a sender stays recognisable when the theme
    // changes, and only the lightness moves: 0.72 on dark, 0.38 on light. Hue runs from 0 to 1, so
    // the tolerance of 0.01 is 3.6 degrees.
    for (const char* id : {"alice", "bob", "00000000-0000-4000-8000-000000000001"}) {
        const QColor dark = SenderColors::groupSenderAccentColor(QLatin1String(id), true);
        const QColor light = SenderColors::groupSenderAccentColor(QLatin1String(id), false);
        EXPECT_NEAR(dark.hslHueF(), light.hslHueF(), 0.01) << id;
        EXPECT_NEAR(dark.lightnessF(), 0.72, 0.01) << id;
        EXPECT_NEAR(light.lightnessF(), 0.38, 0.01) << id;
        EXPECT_NEAR(light.hslSaturationF(), 0.62, 0.02) << id;
    }
    // Stable across runs and machines: the same id, the same entry.
    EXPECT_EQ(SenderColors::hash(QStringLiteral("alice")), SenderColors::hash(QStringLiteral("alice")));
    // Pins the hash to a fixed number, so a changed algorithm, which would recolour people, fails
    // here. The literal is above the largest 32-bit signed value, and the cast wraps it to
    // -2128831035.
    EXPECT_EQ(SenderColors::hash(QString()), std::int32_t(2166136261u));
    EXPECT_EQ(SenderColors::initialOf(QStringLiteral("bob")), QStringLiteral("B"));
    EXPECT_EQ(SenderColors::initialOf(QString()), QStringLiteral("?"));
}

// A letter avatar's initial reads on its circle (WCAG 4.5:1) whichever
// entry an id falls on.
TEST(ChatScreenColours, EveryAvatarLetterReadsOnItsCircle)
{
    // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by
    // how bright it looks. Black gives 0 and white 1, so the contrast ratio below runs from 1 to
    // 21.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    QSet<QRgb> seen;
    // Palette entries are reached only through ids, so the loop tries numbered ids until each
    // entry has turned up, and the bound of 2000 ends it if one never does. Entries are told apart
    // by background, so two with the same background would count as one.
    for (int n = 0; n < 2000 && seen.size() < SenderColors::paletteSize; ++n) {
        const AvatarColorScheme colors = SenderColors::avatarColors(QStringLiteral("user-%1").arg(n));
        if (seen.contains(colors.background.rgba())) continue;
        seen.insert(colors.background.rgba());
        const double a = luminance(colors.background), b = luminance(colors.foreground);
        // The lighter colour goes on top whichever of the two it is, so dark letters on light
        // circles and light letters on dark ones pass the same check.
        EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5) << colors.background.name().toStdString();
    }
    // Without this, a run that met only a few entries would pass while the others went unchecked.
    EXPECT_EQ(seen.size(), SenderColors::paletteSize);
}

}  // namespace
