// Acting on messages, offscreen: the message menu (entries, height, place,
// one at a time, Escape), the reaction chips under a bubble and their taps,
// deleting (texts, the preview moving, optimistic entries), forwarding
// several messages and the summaries, the forward sheet, and the search in
// a conversation over the real chat database. Grabs with ORVO_SCREENSHOTS.
#include "app/features/chat/models/conversation_search.h"
#include "app/features/chat/models/message_actions.h"
#include "app/features/chat/pages/forward_sheet.h"
#include "app/features/chat/session_message_actions.h"
#include "app/features/chat/widgets/message_bubble_layout.h"
#include "app/features/chat/widgets/message_menu.h"
#include "app/theme/app_theme.h"
#include "tests/support/readability.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/message_deletion.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/conversation_fixture.h"
#include "tests/features/chat/fake_action_services.h"
#include "tests/features/chat/shown_texts.h"
#include "tests/support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPromise>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Sets every callback, which makes the menu offer everything the subject allows. With a log, each
// call appends its word, and react appends the emoji itself; without one the callbacks do nothing.
// The log is held by pointer and must outlive the menu.
MessageMenuActions everyAction(QStringList* log = nullptr)
{
    MessageMenuActions a;
    const auto note = [log](const QString& what) { return [log, what] { if (log) *log << what; }; };
    a.reply = note("reply");
    a.forward = note("forward");
    a.info = note("info");
    a.select = note("select");
    a.report = note("report");
    a.toggleStar = note("star");
    a.deleteForMe = note("delete");
    a.react = [log](const QString& e) { if (log) *log << e; };
    a.copied = note("copied");
    return a;
}

// The entries come from the subject and from which callbacks are set. The starred flag is needed
// again for the label, since one entry reads "Star" or "Unstar".
QStringList labelsOf(const MessageMenuSubject& s, const MessageMenuActions& a)
{
    QStringList out;
    for (MessageMenuEntry e : MessageMenu::entries(s, a)) out << MessageMenu::label(e, s.starred);
    return out;
}

TEST(MessageMenuTest, EntriesAndHeight)
{
    struct Case {
        const char* name;
        MessageMenuSubject subject;
        bool allActions;
        QStringList labels;
        int height;
    };
    // The heights are 52 px plus 48 px for each entry: 8 entries give 52 + 384 = 436, 7 give 388,
    // 3 give 196 and 2 give 148. A new entry in the menu changes both the labels and the height
    // here.
    const std::vector<Case> cases = {
        {"others' text, every action", {QStringLiteral("hi"), false, false}, true,
         {"Reply", "Copy", "Forward", "Star", "Info", "Select", "Report", "Delete for me"}, 436},
        {"own text in the starred screen", {QStringLiteral("hi"), true, true}, false, {"Copy", "Unstar", "Delete for me"}, 196},
        {"own, every action: no Report", {QStringLiteral("hi"), true, false}, true,
         {"Reply", "Copy", "Forward", "Star", "Info", "Select", "Delete for me"}, 388},
        {"media without caption: no Copy", {QString(), false, false}, false, {"Star", "Delete for me"}, 148},
    };
    for (const Case& c : cases) {
        // With no callbacks set, Reply, Forward, Info, Select and Report disappear, while starring
        // and deleting stay. Copy depends on the text alone, and Report is left out for the user's
        // own message even when its callback is set.
        const MessageMenuActions a = c.allActions ? everyAction() : MessageMenuActions{};
        EXPECT_EQ(labelsOf(c.subject, a), c.labels) << c.name;
        EXPECT_EQ(MessageMenu::heightFor(int(MessageMenu::entries(c.subject, a).size())), c.height) << c.name;
    }
}

TEST(MessageMenuTest, PlacedBesideThePressAndPinnedWhenTheWindowIsSmall)
{
    const QRectF bubble(300, 0, 200, 60);
    struct Case {
        const char* name;
        QSize window;
        double pressY;
        QRect expected;
    };
    // The menu is 240 wide and centred on the bubble: centre 400 gives left 280. It goes 8 px
    // below the press (100 + 8 = 108), else 8 px above it (950 - 8 - 436 = 506), else to the
    // middle ((700 - 436) / 2 = 132). An 8 px margin holds at the edges: 520 - 8 - 240 = 272, and
    // a 400 px high window leaves 384.
    const std::vector<Case> cases = {
        {"100 px from the top: below", {800, 1000}, 100, {280, 108, 240, 436}},
        {"near the bottom: above", {800, 1000}, 950, {280, 506, 240, 436}},
        {"neither fits: centred", {800, 700}, 300, {280, 132, 240, 436}},
        {"bubble at the right edge: kept inside", {520, 1000}, 100, {272, 108, 240, 436}},
        {"narrower than 256: pinned", {250, 1000}, 100, {8, 8, 234, 436}},
        {"shorter than the menu + 16: pinned, scrolling", {800, 400}, 100, {8, 8, 240, 384}},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageMenu::place(c.window, bubble, c.pressY, 436), c.expected) << c.name;
    // The keyboard's height is not available room.
    EXPECT_EQ(MessageMenu::place({800, 1000}, bubble, 500, 436, 300).top(), 56);
}

// The grouped bubble's delete popup: 56 above the bubble, centred on it,
// never out of the window.
TEST(MessageMenuTest, TheDeletePopupSitsAboveTheBubbleInsideTheWindow)
{
    // The expected places imply a popup 150 wide: bubble centre 400 gives 400 - 75 = 325. Each
    // axis is then limited: near the right 770 - 75 = 695 becomes 800 - 150 = 650, at the top 20 -
    // 56 becomes 0, and below the window 900 - 56 = 844 becomes 600 - 56 = 544.
    const struct {
        const char* name;
        QSize window;
        QRectF bubble;
        QPoint expected;
    } cases[] = {
        {"room above", {800, 600}, {300, 300, 200, 120}, {325, 244}},
        {"at the top", {800, 600}, {300, 20, 200, 120}, {325, 0}},
        {"near the left", {800, 600}, {0, 300, 60, 60}, {0, 244}},
        {"near the right", {800, 600}, {740, 300, 60, 60}, {650, 244}},
        {"below the window", {800, 600}, {300, 900, 200, 120}, {325, 544}},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageMenu::deletePopupPlace(c.window, c.bubble), c.expected) << c.name;
}

TEST(MessageMenuTest, OneAtATimeEscapeClosesAndActionsNeedTheirScreen)
{
    QWidget window;
    window.resize(800, 1000);
    window.show();
    QStringList log;
    // Stands for the screen that opened the menu. Its lifetime decides whether a chosen action may
    // still run, so the test can end the screen without closing the window.
    auto context = std::make_unique<QObject>();
    MessageMenu* first = MessageMenu::open(&window, {QStringLiteral("copy me"), false, false}, everyAction(&log),
                                           QRectF(100, 100, 200, 50), QPoint(150, 120), context.get());
    // Opening the second menu removes the first, but its destruction is only complete after the
    // event loop has run, so the test follows it with a guarded pointer.
    QPointer<MessageMenu> firstGuard(first);
    MessageMenu* second = MessageMenu::open(&window, {QStringLiteral("copy me"), false, false}, everyAction(&log),
                                            QRectF(100, 100, 200, 50), QPoint(150, 120), context.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstGuard.isNull(); }));
    EXPECT_EQ(MessageMenu::current(), second);
    grabToPng(&window, QStringLiteral("message_menu_english"));

    // Copying puts the text on the clipboard itself and then calls copied. After any choice the
    // menu must stop being the current one at once, with no waiting.
    second->choose(MessageMenuEntry::copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copy me"));
    EXPECT_EQ(log, QStringList({"copied"}));
    EXPECT_EQ(MessageMenu::current(), nullptr);

    MessageMenu* third = MessageMenu::open(&window, {QString(), false, false}, everyAction(&log), QRectF(100, 100, 200, 50),
                                           QPoint(150, 120), context.get());
    QPointer<MessageMenu> thirdGuard(third);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(third, &escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thirdGuard.isNull(); }));

    // The screen went while its menu was open: choosing does nothing.
    MessageMenu* fourth = MessageMenu::open(&window, {QString(), false, false}, everyAction(&log), QRectF(100, 100, 200, 50),
                                            QPoint(150, 120), context.get());
    // Destroys the context while the menu is open. The menu's callbacks may refer to things that
    // went with the screen, so the emoji chosen next must not reach the log.
    context.reset();
    fourth->chooseEmoji(MessageMenu::emoji().front());
    // The counterpart with a living context, which shows that the silence before came from the
    // lost screen. Two emoji were chosen in all, and the log holds one.
    fourth = MessageMenu::open(&window, {QString(), false, false}, everyAction(&log), QRectF(100, 100, 200, 50),
                               QPoint(150, 120), &window);
    fourth->chooseEmoji(MessageMenu::emoji().front());
    EXPECT_EQ(log, QStringList({"copied", QStringLiteral("\u2764\uFE0F")}));
}

// Each row shows an icon drawn in its text's colour: the error colour on the
// destructive rows only; starring shows an empty star, unstarring a filled one.
TEST(MessageMenuTest, EveryRowHasAnIconInItsOwnColour)
{
    QWidget window;
    window.resize(800, 1000);
    window.show();
    // The error colour, deepened until it reads on the menu's surface.
    const QColor surface = AppTheme::current().scheme.surface;
    const QColor error = MessageMenu::warningColor(surface);
    // 4.5 is the WCAG minimum contrast for normal text. The next check keeps the deepened colour
    // clearly red: its red must be more than twice its green and its blue.
    EXPECT_GE(contrastRatio(error.rgb(), surface.rgb()), 4.5);
    EXPECT_GT(error.red(), 2 * std::max(error.green(), error.blue()));
    // Takes the first fully opaque pixel, because the smoothed edges of the icon have partial
    // alpha and blended colours. When there is none it returns 0, which cannot equal a colour from
    // rgb(), as those have full alpha.
    const auto iconColour = [](const QPushButton* row) {
        const QImage art = row->findChild<QLabel*>(QStringLiteral("menuRowIcon"))->pixmap().toImage();
        for (int y = 0; y < art.height(); ++y)
            for (int x = 0; x < art.width(); ++x)
                if (art.pixelColor(x, y).alpha() == 255) return art.pixelColor(x, y).rgb();
        return QRgb(0);
    };
    QImage stars[2];
    for (const bool starred : {false, true}) {
        MessageMenu* menu = MessageMenu::open(&window, {QStringLiteral("hi"), false, starred}, everyAction(),
                                              QRectF(100, 100, 200, 50), QPoint(150, 120), &window);
        const auto rows = menu->findChildren<QPushButton*>(QStringLiteral("messageMenuEntry"));
        // All eight entries are present for another person's text, which fixes their order: Reply,
        // Copy, Forward, Star. The star row can therefore be taken as number 3 below.
        ASSERT_EQ(rows.size(), 8);
        for (const QPushButton* row : rows) {
            const QString text = row->accessibleName();
            const bool destructive = text == QStringLiteral("Report") || text == QStringLiteral("Delete for me");
            // Comparing two booleans tests both directions at once: a destructive row must have
            // the error colour, and an ordinary row must not.
            EXPECT_EQ(iconColour(row) == error.rgb(), destructive) << text.toStdString();
        }
        stars[starred] = rows.at(3)->findChild<QLabel*>(QStringLiteral("menuRowIcon"))->pixmap().toImage();
        EXPECT_EQ(rows.at(3)->accessibleName(), starred ? QStringLiteral("Unstar") : QStringLiteral("Star"));
        MessageMenu::dismiss();
    }
    EXPECT_NE(stars[0], stars[1]);
}

TEST(MessageMenuTest, ArabicWindowGrab)
{
    // Arabic labels, and English ones in a right-to-left window.
    for (const bool arabic : {true, false}) {
        useLanguage(arabic);
        QWidget window;
        // Set on the window itself, so that the second pass lays out English labels from right to
        // left whatever direction the language would bring.
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(420, 700);
        window.show();
        MessageMenu* menu = MessageMenu::open(&window, {QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), false, true},
                                              everyAction(), QRectF(40, 300, 200, 50), QPoint(120, 320), &window);
        grabToPng(&window, arabic ? QStringLiteral("message_menu_arabic_small_window")
                                  : QStringLiteral("message_menu_english_right_to_left"));
        // Right to left, every row's icon and text start at its right edge: its left quarter is bare.
        for (QPushButton* row : menu->findChildren<QPushButton*>(QStringLiteral("messageMenuEntry"))) {
            const QImage shown = row->grab().toImage();
            const QRgb ground = shown.pixel(0, 0);
            // Starts at the full width and only shrinks. The inner loop stops at the best column
            // so far, so each further line is searched just to the left of it.
            int leftmostInk = shown.width();
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < leftmostInk; ++x)
                    if (shown.pixel(x, y) != ground) leftmostInk = x;
            EXPECT_GT(leftmostInk, shown.width() / 4) << arabic << row->accessibleName().toStdString();
        }
        MessageMenu::dismiss();
    }
    useLanguage(false);
}

class ReactionsRowTest : public ConversationFixture {};

TEST_F(ReactionsRowTest, ChipsCountsFramesAndTaps)
{
    struct Case {
        const char* name;
        QString reactions;
        QStringList emoji;
        std::vector<int> counts;
        std::vector<bool> mine;
    };
    const QString me = kAlice, bob = kBob;
    // Malformed input gives no chips and no error: text that is not JSON, a value that is not a
    // list of texts, and an emoji with an empty list. Chips follow the stored order and not their
    // counts.
    const std::vector<Case> cases = {
        {"{}", QStringLiteral("{}"), {}, {}, {}},
        {"empty text", QString(), {}, {}, {}},
        {"not JSON", QStringLiteral("{oops"), {}, {}, {}},
        {"a value not a list of texts", QStringLiteral("{\"👍\":[1]}"), {}, {}, {}},
        {"empty list not shown", QStringLiteral("{\"😂\":[],\"👍\":[\"%1\"]}").arg(me), {"👍"}, {1}, {true}},
        {"me and bob, stored order kept", QStringLiteral("{\"👍\":[\"%1\",\"%2\"],\"❤️\":[\"%2\"]}").arg(me, bob),
         {"👍", "❤️"}, {2, 1}, {true, false}},
    };
    for (const Case& c : cases) {
        const ReactionsRow row(c.reactions, me, 0, 280, true);
        QStringList emoji;
        std::vector<int> counts;
        std::vector<bool> mine;
        for (const ReactionChip& chip : row.chips()) {
            emoji << chip.emoji;
            counts.push_back(chip.count);
            mine.push_back(chip.mine);
        }
        EXPECT_EQ(emoji, c.emoji) << c.name;
        EXPECT_EQ(counts, c.counts) << c.name;
        EXPECT_EQ(mine, c.mine) << c.name;
        // Checked in both directions: a row without chips takes no height, and one with chips must
        // take some, or the bubble would leave a gap or paint over its neighbour.
        EXPECT_EQ(row.isEmpty(), row.height() == 0) << c.name;
    }
    const ReactionsRow onlyMe(QStringLiteral("{\"👍\":[\"%1\"]}").arg(me), me, 0, 280, true);
    // The user's lone reaction is taken back by a tap. As soon as somebody else shares the emoji,
    // the tap opens the sheet, even though the user is among them.
    EXPECT_EQ(ReactionsRow::tapOf(onlyMe.chips().front()), ReactionTap::takeBack);
    const ReactionsRow meAndBob(QStringLiteral("{\"👍\":[\"%1\",\"%2\"]}").arg(me, bob), me, 0, 280, true);
    EXPECT_EQ(ReactionsRow::tapOf(meAndBob.chips().front()), ReactionTap::openSheet);
}

TEST_F(ReactionsRowTest, TheBubbleLaysOutThePaintedChipsAsHitRegions)
{
    Message m = messageRow(1);
    m.reactions = QStringLiteral("{\"👍\":[\"%1\",\"%2\"],\"❤️\":[\"%2\"]}").arg(kAlice, kBob);
    Message plain = messageRow(2);
    deliver({m, plain});
    BubbleOptions options;
    options.currentUserId = kAlice;
    // A fixed clock, so the layout does not depend on the day the test is run.
    options.now = QDateTime::fromSecsSinceEpoch(1'710'000'000 + 3600);
    const BubblePalette palette = BubblePalette::fromCurrentTheme();
    // Entry 0 is the newest message. Message 1, which has the reactions, is therefore entry 1, and
    // the plain message 2 is entry 0.
    const MessageBubbleLayout withChips(model_.entry(1), options, palette);
    const MessageBubbleLayout without(model_.entry(0), options, palette);
    ASSERT_EQ(withChips.reactions().chips().size(), 2u);
    EXPECT_TRUE(without.reactions().isEmpty());
    EXPECT_GT(withChips.height(), without.height());
    const ReactionChip& heart = withChips.reactions().chips()[1];
    // Chip rectangles are relative to the reactions row, so its origin is added before asking the
    // bubble what lies there. Hit regions and painting share this offset; changing one without the
    // other would make taps miss.
    const BubbleHit hit = withChips.hitTest(heart.rect.center() + withChips.reactionsOrigin());
    EXPECT_EQ(hit.kind, BubbleHitKind::reaction);
    EXPECT_EQ(hit.target, QStringLiteral("❤️"));
    EXPECT_EQ(hit.messageId, m.id);
    // The chips overlap the bubble's lower edge, under its side (others': left).
    EXPECT_LT(withChips.reactionsOrigin().y(), withChips.bubbleRect().bottom());
    EXPECT_NEAR(withChips.reactions().chips().front().rect.left(), withChips.bubbleRect().left(), 0.5);

    QImage image(int(options.listWidth), int(withChips.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.page);
    QPainter painter(&image);
    withChips.paint(painter, {});
    // The painter has to finish before the image is turned into a pixmap. The label exists only to
    // give the screenshot helper a widget to grab.
    painter.end();
    QLabel shown;
    shown.setPixmap(QPixmap::fromImage(image));
    shown.resize(image.size());
    grabToPng(&shown, QStringLiteral("reactions_row"));
}

class MessageActionsTest : public ConversationFixture {};

TEST_F(MessageActionsTest, ConfirmationTexts)
{
    struct Case {
        QString type, title, text;
    };
    const QString tail = QStringLiteral(" will be permanently deleted from your device. This action cannot be undone.");
    // "AUDIO" shows that the type's letter case does not matter and that audio shares the voice
    // wording. "gif" stands for a type without words of its own, which falls back to the general
    // message text.
    const std::vector<Case> cases = {
        {"image", "Delete Image", "This image" + tail},
        {"voice", "Delete Voice Message", "This voice message" + tail},
        {"AUDIO", "Delete Voice Message", "This voice message" + tail},
        {"video", "Delete Video", "This video" + tail},
        {"document", "Delete Document", "This document" + tail},
        {"gif", "Delete Message", "This message" + tail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageActions::deleteTyped(c.type).title, c.title) << c.type.toStdString();
        EXPECT_EQ(MessageActions::deleteTyped(c.type).text, c.text) << c.type.toStdString();
    }
    EXPECT_EQ(MessageActions::deleteForMe().title, QStringLiteral("Delete Message"));
    EXPECT_EQ(MessageActions::deleteSeveral(3).title, QStringLiteral("Delete 3 messages?"));
    EXPECT_EQ(MessageActions::selectedTitle(3), QStringLiteral("3 selected"));
}

TEST_F(MessageActionsTest, SummariesOfForwards)
{
    // The arguments are messages, successful sends and attempted sends: 3 messages to 2 chats are
    // 6 sends. A full success counts messages, while a partial one counts sends, and the two
    // differ in colour as well.
    EXPECT_EQ(MessageActions::forwardedSeveral(3, 5, 6).text, QStringLiteral("Forwarded 5 of 6 sends"));
    EXPECT_EQ(MessageActions::forwardedSeveral(3, 6, 6).text, QStringLiteral("Forwarded 3 messages"));
    EXPECT_NE(MessageActions::forwardedSeveral(3, 5, 6).color, MessageActions::forwardedSeveral(3, 6, 6).color);
    EXPECT_EQ(MessageActions::forwardedOne(1, 1).text, QStringLiteral("Forwarded to 1 chat"));
    EXPECT_EQ(MessageActions::forwardedOne(3, 3).text, QStringLiteral("Forwarded to 3 chats"));
    EXPECT_EQ(MessageActions::forwardedOne(2, 3).text, QStringLiteral("2/3 forwarded successfully"));
}

TEST_F(MessageActionsTest, DeletingMovesThePreviewAndDropsOptimisticEntries)
{
    storeMessages(*db_, {messageRow(1), messageRow(2)});
    // The chat row starts with message 2 as its preview, so that deleting message 2 forces the
    // preview to move. Waiting for the insert makes sure the row is there before any deletion
    // looks for it.
    db_->run([](ChatDatabaseBase& base) {
           auto chat = ChatsCompanion::insert(kFixtureChat, QStringLiteral("direct"), QStringLiteral("[]"),
                                              QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}"));
           chat.lastMessageText = QStringLiteral("message 2");
           chat.lastMessageId = messageIdOf(2);
           base.chats().insert(chat);
       }).waitForFinished();
    Message optimistic = messageRow(3);
    // This entry lives only in the pending list and has no row in the database. It still counts as
    // a success when deleted, hence 2 below.
    optimistic.id = QStringLiteral("temp_1710000000000");
    optimistic.senderId = kAlice;
    pending_.addPendingMessage(optimistic);
    MessageDeletion deletion(*db_);
    QObject context;
    MessageActions actions([&](const QString& id) { return deletion.hardDeleteMessage(id); }, {}, &pending_, &context);

    // Reads the stored text afresh on each call and blocks until the database has answered, so it
    // shows what the deletion wrote and not a copy kept in memory.
    const auto preview = [&] {
        return db_->run([](ChatDatabaseBase& base) { return base.chats().findByKey(kFixtureChat)->lastMessageText; }).result();
    };
    QFuture<MessageActions::Tally> done = actions.deleteMessages({messageIdOf(2), optimistic.id}, QStringLiteral("x "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }));
    EXPECT_EQ(done.result().successes, 2);
    EXPECT_TRUE(pending_.messages().empty());
    EXPECT_EQ(preview(), std::optional<QString>(QStringLiteral("message 1")));
    done = actions.deleteMessages({messageIdOf(1)}, QStringLiteral("x "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }));
    // With message 1 gone as well the chat has nothing left to preview, and the placeholder text
    // takes its place.
    EXPECT_EQ(preview(), std::optional<QString>(QStringLiteral("No messages yet")));
}

TEST_F(MessageActionsTest, ForwardingSeveralInOrderWithTheCaptionOnTheNewest)
{
    struct Call {
        QString id;
        QStringList chats;
        std::optional<QString> caption;
    };
    std::vector<Call> calls;
    QString failing;
    QObject context;
    MessageActions actions({},
                           [&](const Message& m, const QStringList& chats, const std::optional<QString>& caption) {
                               calls.push_back({m.id, chats, caption});
                               QList<QPair<QString, bool>> out;
                               // For the failing message only its last chat fails. The answer is a
                               // finished future, so the stub adds no delay of its own, and calls
                               // records the order in which the messages were sent.
                               for (const QString& c : chats) out << qMakePair(c, !(m.id == failing && c == chats.back()));
                               return QtFuture::makeReadyFuture(out);
                           },
                           nullptr, &context);
    const std::vector<Message> oldestFirst = {messageRow(1), messageRow(2), messageRow(3)};
    struct Case {
        QString failing;
        int successes;
    };
    for (const Case& c : {Case{messageIdOf(2), 5}, Case{QString(), 6}}) {
        calls.clear();
        failing = c.failing;
        // The repeated "a" is dropped, leaving 3 messages to 2 chats, which is 6 sends. When
        // message 2 fails for "b" the count is 5, and message 3 is sent all the same.
        QFuture<MessageActions::Tally> done = actions.forwardMessages(oldestFirst, {"a", "b", "a"}, QStringLiteral("see"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }));
        EXPECT_EQ(done.result().successes, c.successes);
        EXPECT_EQ(done.result().sends, 6);  // a chat chosen twice gets one copy
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].id, messageIdOf(1));  // in the order they were written
        EXPECT_EQ(calls[0].caption, std::nullopt);
        EXPECT_EQ(calls[1].caption, std::nullopt);
        EXPECT_EQ(calls[2].id, messageIdOf(3));  // the newest carries the caption
        EXPECT_EQ(calls[2].caption, std::optional<QString>(QStringLiteral("see")));
        EXPECT_EQ(calls[2].chats, QStringList({"a", "b"}));
    }
}

class ForwardSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored oldest first and one minute apart, so c30 is the newest. The sheet is expected to
        // show them the other way round, from c30 down to c11.
        for (int i = 1; i <= 30; ++i) {
            services_.list.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("Chat %1").arg(i), {}, false,
                                      QDateTime::fromSecsSinceEpoch(1'710'000'000 + i * 60)});
        }
    }
    FakeForwardServices services_;
};

TEST_F(ForwardSheetTest, TwentyNewestChatsAndPeopleFromTwoCharacters)
{
    ForwardSheet sheet(services_, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
    ASSERT_EQ(sheet.listedChats().size(), 20u);
    EXPECT_EQ(sheet.listedChats().front().id, QStringLiteral("c30"));
    EXPECT_EQ(sheet.listedChats().back().id, QStringLiteral("c11"));
    // One character asks nothing of the directory; from two on, each change of the text asks at
    // once, so "Ca" and "Car" make two reads with no wait between them.
    sheet.setSearchText(QStringLiteral("C"));
    EXPECT_EQ(sheet.directoryReads(), 0);
    sheet.setSearchText(QStringLiteral("Ca"));
    EXPECT_EQ(sheet.directoryReads(), 1);
    sheet.setSearchText(QStringLiteral("Car"));
    EXPECT_EQ(sheet.directoryReads(), 2);
    // The older answer arrives last: it is dropped.
    services_.answer(1, {{QStringLiteral("p1"), QStringLiteral("carol"), QStringLiteral("Carol")}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.shownPeople() == QStringList({"Carol"}); })) << "sheet.shownPeople()";
    services_.answer(0, {{QStringLiteral("p2"), QStringLiteral("cat"), QString()}});
    sheet.setSearchText(QStringLiteral("Chat 3"));
    EXPECT_EQ(sheet.shownChatTitles(), QStringList({"Chat 30"}));  // Chat 3 is older than the 20
    // Gives the late answer a chance to be handled before the check. Without a turn of the event
    // loop, the list would look right simply because nothing had arrived yet.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.shownPeople(), QStringList({"Carol"}));
}

// Chat titles and people's names are others' words: a name that looks like
// markup reads as typed on its tile.
TEST_F(ForwardSheetTest, NamesThatLookLikeMarkupReadAsTyped)
{
    const QString title = QStringLiteral("<h1>Big</h1> news");
    const QString handle = QStringLiteral("<b>@bob</b>");
    // Dated after the thirty prepared chats, which puts it among the twenty that are listed.
    services_.list.push_back({QStringLiteral("d1"), title, handle, false, QDateTime::fromSecsSinceEpoch(1'720'000'000)});
    ForwardSheet sheet(services_, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
    // "Bi" keeps the chat listed and asks the directory.
    sheet.setSearchText(QStringLiteral("Bi"));
    const QString person = QStringLiteral("<i>Carol</i>");
    services_.answer(0, {{QStringLiteral("p1"), QStringLiteral("carol"), person}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.shownPeople() == QStringList({person}); }));
    QCoreApplication::processEvents();
    const QStringList shown = shownLabelTexts(sheet);
    for (const QString& typed : {title, handle, person})
        EXPECT_TRUE(shown.contains(typed)) << typed.toStdString() << " in " << shown.join(QLatin1Char('|')).toStdString();
}

// A person's chat that cannot be made keeps the sheet open and hands no
// target over; it says why in the server's words as they stand, never read
// as markup.
TEST_F(ForwardSheetTest, APersonsChatThatCannotBeMadeSaysWhyAndSendsNothing)
{
    services_.directChatError = QStringLiteral("<b>refused</b> by the server");
    bool handed = false;
    ForwardSheet sheet(services_, [&](const QStringList&, const std::optional<QString>&) { handed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
    // Choosing a person does not need an existing chat. The chat is made when forwarding starts,
    // and that is the step failing here, before any target reaches the callback.
    sheet.choosePerson({QStringLiteral("p1"), QStringLiteral("carol"), QStringLiteral("Carol")});
    sheet.forward();
    const QString wanted = QStringLiteral("Error: ") + services_.directChatError;
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownLabelTexts(sheet).contains(wanted); }))
        << shownLabelTexts(sheet).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(handed);
    EXPECT_EQ(sheet.result(), 0) << "the sheet stays open";
}

// On an Arabic page every tile's name starts beside its avatar, at the
// right, Latin names too; on an English page at the left, Arabic ones too.
TEST_F(ForwardSheetTest, TileNamesStartBesideTheAvatarWhateverTheScript)
{
    services_.list.push_back({QStringLiteral("d1"), QStringLiteral("سارة أحمد"), QStringLiteral("@sara"), false,
                              QDateTime::fromSecsSinceEpoch(1'720'000'000)});
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "right-to-left page" : "left-to-right page");
        // Set before the sheet is built, so that its widgets are laid out in this direction from
        // the start. It applies to the whole application and is therefore put back after the loop.
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        ForwardSheet sheet(services_, {});
        sheet.resize(420, 560);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
        auto* chats = sheet.findChild<QListWidget*>(QStringLiteral("forwardChats"));
        ASSERT_TRUE(chats);
        int checked = 0;
        // The first three rows are the Arabic name, which is the newest, followed by Chat 30 and
        // Chat 29, so both scripts are checked on both pages.
        for (int row = 0; row < 3; ++row) {
            QWidget* tile = chats->itemWidget(chats->item(row));
            ASSERT_TRUE(tile);
            for (QLabel* label : tile->findChildren<QLabel*>()) {
                if (label->width() < 100) continue;  // the avatar's letter and the tick
                EXPECT_TRUE(hugsTheLineStart(*label, rtl)) << label->text().toStdString();
                ++checked;
            }
        }
        // Makes sure the loop really compared something: the Arabic name with its handle and the
        // two Latin titles are four labels. If the tiles changed so that all were skipped, the
        // test would otherwise pass.
        EXPECT_GE(checked, 4);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ForwardSheetTest, ChipsTargetsDistinctAndThePersonLast)
{
    QStringList forwarded;
    // A start value the sheet would never send, so that the final nullopt must have been written
    // by the callback.
    std::optional<QString> message = QStringLiteral("unset");
    ForwardSheet sheet(services_, [&](const QStringList& ids, const std::optional<QString>& m) {
        forwarded = ids;
        message = m;
    });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
    // "chat-p1" is the chat the fake gives for Carol, and it is not among the listed ones. It
    // counts as a target but shows no chip, so there are 4 targets and 3 chips.
    for (const char* id : {"c30", "c29", "chat-p1"}) sheet.toggleChat(QString::fromUtf8(id));
    services_.list.push_back({});  // changes nothing already listed
    const ForwardPerson carol{QStringLiteral("p1"), QStringLiteral("carol"), QStringLiteral("Carol")};
    sheet.choosePerson(carol);
    // Choosing the same person again changes nothing: one chip and one target remain.
    sheet.choosePerson(carol);
    EXPECT_EQ(sheet.chipTexts(), QStringList({"Chat 30", "Chat 29", "Carol"}));
    EXPECT_EQ(sheet.targetCount(), 4);
    QCoreApplication::processEvents();  // new chips show on the next turn
    grabToPng(&sheet, QStringLiteral("forward_sheet_english"));
    // A message of nothing but spaces is sent as no message at all, and not as an empty text.
    sheet.setMessage(QStringLiteral("   "));
    sheet.forward();
    // Forwarding may finish later than the call, as Carol's chat has to be found or made first.
    // The ticked chats come first and the person's chat last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !forwarded.isEmpty(); }));
    // The person's chat was also ticked: it gets one copy, not two.
    EXPECT_EQ(forwarded, QStringList({"c30", "c29", "chat-p1"}));
    EXPECT_EQ(message, std::nullopt);
}

// The sheet's search field has its search icon; both fields start on the
// reading side (a Latin query on an Arabic sheet too); the send button is
// the icon font's send arrow, pointing the reading way, beside the count.
TEST_F(ForwardSheetTest, TheSearchIconTheSendArrowAndTheFieldsOnTheReadingSide)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        QApplication::setLayoutDirection(direction);
        ForwardSheet sheet(services_, {});
        sheet.resize(420, 560);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
        auto* search = sheet.findChild<QLineEdit*>(QStringLiteral("forwardSearch"));
        auto* message = sheet.findChild<QLineEdit*>(QStringLiteral("forwardMessage"));
        auto* send = sheet.findChild<QPushButton*>(QStringLiteral("forwardSend"));
        ASSERT_TRUE(search && message && send);
        auto* lens = search->findChild<QAction*>(QStringLiteral("forwardSearchIcon"));
        ASSERT_TRUE(lens);
        EXPECT_FALSE(lens->icon().isNull());
        // Ticking has to come before the loop over the fields: the bar with the message field
        // appears once there is a target, and a hidden field cannot take the focus.
        sheet.toggleChat(QStringLiteral("c30"));
        sheet.toggleChat(QStringLiteral("c29"));
        EXPECT_EQ(send->text(), QStringLiteral("2"));
        EXPECT_FALSE(send->icon().isNull());
        EXPECT_EQ(send->property("glyph").toInt(), 0xe163);  // send
        search->setText(QStringLiteral("Ca"));
        for (QLineEdit* field : {search, message}) {
            field->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
            // Moves the caret to the end without selecting. The search field then holds Latin text
            // and the message field is empty, so both kinds of content are tested on each side.
            field->end(false);
            // The caret's place is worked out when the field paints: the bar
            // that holds the message field has just been shown.
            const auto caretX = [&] { return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(); };
            EXPECT_TRUE(QTest::qWaitFor([&] { return (caretX() > field->width() / 2) == rtl; }, 2000))
                << field->objectName().toStdString() << ": caret at " << caretX() << " of " << field->width();
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Each conversation is a tile (letter avatar, name, "@name", tick) and so is
// each person found; a click anywhere on a conversation's tile ticks it.
TEST_F(ForwardSheetTest, RowsAreTilesAndAClickOnOneTicksIt)
{
    services_.list.push_back({QStringLiteral("d1"), QStringLiteral("Bob Stone"), QStringLiteral("@bob"), false,
                              QDateTime::fromSecsSinceEpoch(1'720'000'000)});
    ForwardSheet sheet(services_, {});
    sheet.resize(420, 560);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
    auto* chats = sheet.findChild<QListWidget*>(QStringLiteral("forwardChats"));
    ASSERT_TRUE(chats);
    // Hides the menu helper of the same name inside this test. It lists the texts of a tile's
    // labels as findChildren finds them, so the expected lists below depend on the order the tile
    // creates them in. A missing tile gives an empty list.
    const auto labelsOf = [](QWidget* tile) {
        QStringList out;
        if (tile)
            for (const QLabel* l : tile->findChildren<QLabel*>()) out << l->text();
        return out;
    };
    // Returns nullopt when the tile or its tick label is missing, which keeps that case apart from
    // a row that is present but not ticked, whose text is empty.
    const auto tick = [&](int row) {
        QWidget* tile = chats->itemWidget(chats->item(row));
        const QLabel* mark = tile ? tile->findChild<QLabel*>(QStringLiteral("forwardTick")) : nullptr;
        return mark ? std::optional(mark->text()) : std::nullopt;
    };
    ASSERT_EQ(chats->item(0)->data(Qt::UserRole).toString(), QStringLiteral("d1"));
    EXPECT_EQ(labelsOf(chats->itemWidget(chats->item(0))),
              (QStringList{QStringLiteral("B"), QStringLiteral("Bob Stone"), QStringLiteral("@bob"), QString()}));
    EXPECT_GE(chats->visualItemRect(chats->item(0)).height(), 48);
    // The point from visualItemRect is in viewport coordinates, so the click has to go to the
    // viewport and not to the list widget itself.
    QTest::mouseClick(chats->viewport(), Qt::LeftButton, {}, chats->visualItemRect(chats->item(0)).center());
    EXPECT_EQ(sheet.chipTexts(), QStringList{QStringLiteral("Bob Stone")});
    EXPECT_EQ(tick(0), QStringLiteral("\u2714"));
    EXPECT_EQ(tick(1), QString());

    sheet.setSearchText(QStringLiteral("ca"));
    ASSERT_EQ(services_.answers.size(), 1u);
    services_.answer(0, {{QStringLiteral("p1"), QStringLiteral("carol"), QStringLiteral("Carol")}});
    auto* people = sheet.findChild<QListWidget*>(QStringLiteral("forwardPeople"));
    ASSERT_TRUE(people);
    // The item and its tile are separate objects, so both are waited for; looking for labels
    // before the tile is set would find nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return people->count() == 1 && people->itemWidget(people->item(0)); }));
    // A person's tile has three labels: there is no tick, unlike on a conversation's tile, which
    // ends with an empty one.
    EXPECT_EQ(labelsOf(people->itemWidget(people->item(0))),
              (QStringList{QStringLiteral("C"), QStringLiteral("Carol"), QStringLiteral("@carol")}));
}

TEST_F(ForwardSheetTest, AChatListFailureLeavesThePeopleSearch)
{
    services_.chatsError = QStringLiteral("disk I/O error");
    ForwardSheet sheet(services_, {});
    sheet.show();
    auto* state = sheet.findChild<QLabel*>(QStringLiteral("forwardChatsState"));
    ASSERT_TRUE(state);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->text() == QStringLiteral("Error loading chats: disk I/O error"); }));
    // The two lists are independent: the people search must still reach the directory after the
    // chats could not be read.
    sheet.setSearchText(QStringLiteral("ca"));
    EXPECT_EQ(sheet.directoryReads(), 1);
}

TEST_F(ForwardSheetTest, PeopleFilterKeepsTheTextLiteral)
{
    // In a LIKE pattern "_" and "%" are wildcards, and PostgREST reads "*" as one too. Each typed
    // one gets a backslash, which the quoted value doubles and the C++ literal doubles again,
    // hence four. The bare "*" at both ends are the filter's own, for a match anywhere in the
    // name.
    const backend::RestFilter filter = ForwardSheet::peopleFilter(QStringLiteral("a_b%*,id.eq.x)"));
    EXPECT_EQ(filter.key(), QStringLiteral("or"));
    // One group of two conditions; the text's commas and brackets stay inside the quoted pattern.
    EXPECT_EQ(filter.value(), QStringLiteral("(username.ilike.\"*a\\\\_b\\\\%\\\\*,id.eq.x)*\","
                                             "display_name.ilike.\"*a\\\\_b\\\\%\\\\*,id.eq.x)*\")"));
}

class ForwardChatsTest : public ConversationFixture {};

TEST_F(ForwardChatsTest, ListedFromTheLocalChats)
{
    // Ids are 36 characters: the short name, padded.
    const auto chat = [](const char* id, const char* type) {
        return ChatsCompanion::insert(QString::fromLatin1(id).leftJustified(36, QLatin1Char('0')), QString::fromLatin1(type), QStringLiteral("[]"),
                                      QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}"));
    };
    // The rows are written and read back in the same database job, so the list is built from
    // exactly these five chats and one stored user.
    const std::vector<ForwardChat> rows = db_->run([&](ChatDatabaseBase& db) {
        auto bob = chat("d1", "direct");
        bob.participantId = kBob;
        bob.lastMessageAt = sql::DateTime::fromSecsSinceEpoch(1'710'000'000, true);
        // A direct chat takes its title from the stored user. This participant has no user row, so
        // the chat is left out, while a group without a name is kept under the title "Group".
        // Archived chats are left out too.
        auto stranger = chat("d2", "direct");
        stranger.participantId = QStringLiteral("not-stored");
        auto unnamed = chat("g1", "group");
        auto named = chat("g2", "group");
        named.name = QStringLiteral("Order desk");
        auto archived = chat("g3", "group");
        archived.isArchived = true;
        for (const auto& c : {bob, stranger, unnamed, named, archived}) db.chats().insert(c);
        db.users().insert(UsersCompanion::insert(kBob, QStringLiteral("bob"), QStringLiteral("Bob"), QStringLiteral("system")));
        return SessionMessageActions::forwardChats(db);
    }).result();
    QStringList seen;
    for (const ForwardChat& f : rows) seen << f.id.left(2) + QLatin1Char('=') + f.title + QLatin1Char('|') + f.subtitle;
    // Sorted because this test is about which chats are listed and under what titles, not about
    // their order.
    seen.sort();
    EXPECT_EQ(seen, QStringList({"d1=Bob|@bob", "g1=Group|", "g2=Order desk|"}));
}

class ConversationSearchTest : public ConversationFixture {
protected:
    void SetUp() override
    {
        ConversationFixture::SetUp();
        // Made before search_, whose callback uses it, and declared before it as well, so that it
        // is destroyed after the search.
        queries_ = std::make_unique<MessageQueries>(*db_);
        search_ = std::make_unique<ConversationSearch>(
            [this](const QString& text, const QString& chat) { return queries_->searchMessages(text, chat); });
        search_->setChatId(kFixtureChat);
        search_->enter();
    }
    // Waits in two steps: for a new query to be started, then for the results of this very text to
    // be in. It is meant for text that really searches; blank text runs no query, so the first
    // wait would time out.
    void searchFor(const QString& text)
    {
        const int before = search_->queriesRun();
        search_->setText(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return search_->queriesRun() > before; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return search_->executedQuery() == text.trimmed(); }));
    }
    std::unique_ptr<MessageQueries> queries_;
    std::unique_ptr<ConversationSearch> search_;
};

TEST_F(ConversationSearchTest, CounterStepsAndWraps)
{
    std::vector<Message> rows;
    for (int n = 1; n <= 5; ++n) rows.push_back(messageRow(n));
    rows[0].content = QStringLiteral("invoice one");
    rows[2].content = QStringLiteral("Invoice two");
    rows[4].content = QStringLiteral("the INVOICE three");
    // A document without any text, so that it can be found by its file name alone. "port" matches
    // the middle of "report.pdf".
    rows[3].type = QStringLiteral("document");
    rows[3].content.reset();
    rows[3].originalFilename = QStringLiteral("report.pdf");
    storeMessages(*db_, rows);

    searchFor(QStringLiteral("nothing"));
    EXPECT_EQ(search_->counterText(), QStringLiteral("0 / 0"));
    EXPECT_FALSE(search_->canStep());

    QStringList chosen;
    QObject::connect(search_.get(), &ConversationSearch::matchChosen, [&](const QString& id) { chosen << id; });
    searchFor(QStringLiteral("invoice"));
    // The matches are messages 5, 3 and 1, newest first and regardless of letter case. The newest
    // is chosen by the search itself, before any step.
    EXPECT_EQ(chosen, QStringList({messageIdOf(5)}));  // the newest match
    QStringList counters{search_->counterText()};
    // Stepping up goes to older matches: 2 / 3, then 3 / 3, and the third step wraps to 1 / 3. One
    // step down from there wraps the other way to 3 / 3, which is message 1.
    for (int i = 0; i < 3; ++i) {
        search_->up();
        counters << search_->counterText();
    }
    search_->down();
    counters << search_->counterText();
    EXPECT_EQ(counters, QStringList({"1 / 3", "2 / 3", "3 / 3", "1 / 3", "3 / 3"}));
    EXPECT_EQ(chosen.last(), messageIdOf(1));

    searchFor(QStringLiteral("port"));  // by file name
    EXPECT_EQ(search_->resultIds(), QSet<QString>({messageIdOf(4)}));

    // Blank text clears the results at once, without waiting for a query. The counter is then
    // empty, whereas a search without matches shows "0 / 0".
    search_->setText(QStringLiteral("   "));
    EXPECT_TRUE(search_->results().empty());
    EXPECT_TRUE(search_->counterText().isEmpty());
}

TEST_F(ConversationSearchTest, TypingFastRunsOneQueryAfterTheLastKey)
{
    storeMessages(*db_, {messageRow(1)});
    QElapsedTimer sinceLast;
    for (const char* typed : {"a", "ab", "abc"}) {
        search_->setText(QString::fromUtf8(typed));
        // Restarted at every key, so it measures from the last one. The single query must not come
        // sooner than the debounce time after it.
        sinceLast.start();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return search_->queriesRun() == 1; })) << "search_->queriesRun()";
    EXPECT_GE(sinceLast.elapsed(), ConversationSearch::debounceMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return search_->executedQuery() == QStringLiteral("abc"); })) << "search_->executedQuery()";
    // A conversation not made yet searches nothing.
    search_->setChatId({});
    search_->setText(QStringLiteral("message"));
    // Waits longer than the debounce, so that a query would have had time to start. The count
    // staying at 1 then shows that none did.
    QTest::qWait(ConversationSearch::debounceMs + 50);
    EXPECT_EQ(search_->queriesRun(), 1);
}

// Pixels in an emoji's own colours: a saturated red (the heart) and a
// saturated yellow (faces, thumbs). Text, chips and bubbles here are drawn in
// greys and the theme's colours, so only a colour emoji makes them.
struct EmojiColours {
    int red = 0;
    int yellow = 0;
};
// Counts within the given area, or in the whole image when the area is null. The area is cut to
// the image first, so that no pixel outside it is read. It is measured in the image's own pixels,
// not in widget coordinates.
EmojiColours emojiColoursIn(const QImage& image, QRect area = {})
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    area = area.isNull() ? rgb.rect() : (area & rgb.rect());
    EmojiColours n;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = QColor::fromRgb(rgb.pixel(x, y)).toHsv();
            // Drops pale and dark pixels before looking at the hue. This matters for greys as
            // well: their hue is -1, which the test for red below would accept.
            if (c.hsvSaturation() < 150 || c.value() < 120) continue;
            const int h = c.hsvHue();
            // Red lies on both sides of the point where the hue circle closes, so it needs two
            // ranges: 345 to 359 and 0 to 12.
            if (h <= 12 || h >= 345) ++n.red;
            else if (h >= 35 && h <= 58) ++n.yellow;
        }
    return n;
}
// Writes nothing unless ORVO_SCREENSHOTS names a folder, so an ordinary run leaves no files
// behind.
void keepEmojiGrab(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS");
    if (!folder.isEmpty()) image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The heart and the thumb of the menu's reactions, the chips under a bubble
// and the emoji inside a text are drawn in colour (a text font's own black
// heart drew instead), and the menu's thumb whole: as many yellow pixels in
// its button as the same emoji drawn free of any box.
TEST(EmojiColourTest, TheMenuTheChipsAndATextDrawTheirEmojiInColourAndWhole)
{
    QWidget window;
    window.resize(800, 1000);
    window.show();
    auto context = std::make_unique<QObject>();
    MessageMenu* menu = MessageMenu::open(&window, {QStringLiteral("hello"), false, false}, everyAction(), QRectF(100, 100, 200, 50),
                                          QPoint(150, 120), context.get());
    ASSERT_TRUE(menu);
    // Lets the menu finish its pending layout and painting before the window is grabbed, as the
    // buttons' places are read from it afterwards.
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    keepEmojiGrab(shot, QStringLiteral("emoji_menu_reactions"));
    const QList<QToolButton*> buttons = menu->findChildren<QToolButton*>(QStringLiteral("messageMenuEmoji"));
    ASSERT_EQ(buttons.size(), MessageMenu::emoji().size());
    // A grab is made in device pixels while widgets use logical ones, so the place is scaled. With
    // a ratio of 2, a button at (10, 20) and 40 px wide is looked for at (20, 40) with a width of
    // 80.
    const auto placeOf = [&](QWidget* w) {
        const qreal dpr = shot.devicePixelRatio();
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        return QRect(QPoint(int(r.left() * dpr), int(r.top() * dpr)), QSize(int(r.width() * dpr), int(r.height() * dpr)));
    };
    EXPECT_GT(emojiColoursIn(shot, placeOf(buttons.at(0))).red, 30) << "the heart is not red";
    const int thumb = emojiColoursIn(shot, placeOf(buttons.at(1))).yellow;
    // The reference thumb uses the button's own font and the same pixel ratio, so both counts are
    // on one scale. A box of 96 px leaves room for the whole glyph.
    QImage free(QSize(96, 96) * shot.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    free.setDevicePixelRatio(shot.devicePixelRatio());
    free.fill(Qt::white);
    {
        QPainter painter(&free);
        painter.setFont(buttons.at(1)->font());
        painter.drawText(QRectF(0, 0, 96, 96), Qt::AlignCenter, MessageMenu::emoji().at(1));
    }
    const int whole = emojiColoursIn(free).yellow;
    EXPECT_GT(whole, 30);
    // Compared in whole numbers, with a tenth of tolerance: if the free thumb has 200 yellow
    // pixels, the button's must have at least 180.
    EXPECT_GE(thumb, whole * 9 / 10) << "the thumb is cut: " << thumb << " of " << whole;

    const QString reactions = QStringLiteral("{\"\u2764\uFE0F\":[\"%1\"],\"\U0001F44D\":[\"%1\",\"%2\"]}").arg(kAlice, kBob);
    const ReactionsRow chips(reactions, kAlice, 0, 300, false);
    ASSERT_EQ(chips.chips().size(), 2u);
    QImage row(320, 40, QImage::Format_ARGB32_Premultiplied);
    row.fill(Qt::white);
    {
        // The painter is confined to its own scope so that it has finished with the image before
        // the pixels are saved and counted.
        QPainter painter(&row);
        chips.paint(painter, QPointF(4, 4), QColor(0xF0, 0xF0, 0xF0), Qt::black, QColor(0x30, 0x30, 0x30));
    }
    keepEmojiGrab(row, QStringLiteral("emoji_reaction_chips"));
    const EmojiColours chipColours = emojiColoursIn(row);
    EXPECT_GT(chipColours.red, 20);
    EXPECT_GT(chipColours.yellow, 20);

    Message m = messageRow(1);
    m.content = QStringLiteral("Thanks \u2764\uFE0F see you soon \U0001F44D");
    ConversationEntry entry;
    entry.key = m.id;
    // The entry holds a pointer to the message and not a copy, so the message has to stay alive
    // and in place as long as the entry is used.
    entry.messages = {&m};
    BubbleOptions options;
    options.now = QDateTime::currentDateTime();
    const MessageBubbleLayout bubble(entry, options, BubblePalette::fromCurrentTheme());
    // Eight pixels more than the bubble's height, and the bubble is painted 4 px down, which
    // leaves a white margin of 4 px above and below it.
    QImage text(400, int(bubble.height()) + 8, QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::white);
    {
        QPainter painter(&text);
        bubble.paint(painter, QPointF(0, 4));
    }
    keepEmojiGrab(text, QStringLiteral("emoji_in_text"));
    const EmojiColours textColours = emojiColoursIn(text);
    EXPECT_GT(textColours.red, 20) << "the heart in the text is not red";
    EXPECT_GT(textColours.yellow, 20);
}

}  // namespace
