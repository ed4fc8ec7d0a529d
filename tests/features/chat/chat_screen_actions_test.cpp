// Acting on messages on the conversation screen, offscreen over a real chat
// database: the menu from a right click, reaction chips and the reactors
// sheet, selection mode with its bar, batch delete (an optimistic entry
// included) and forward, forwarding one message, and the search bar with
// its counter and highlight. Grabs in English and Arabic (ORVO_SCREENSHOTS).
#include "app/features/chat/models/conversation_search.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/message_menu.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/features/chat/widgets/reactors_sheet.h"

#include "chat/services/active_chat_manager.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/pending_messages.h"

#include "tests/features/chat/fake_action_services.h"
#include "tests/features/chat/fake_screen_services.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegion>
#include <QTextDocument>
#include <QToolButton>

using namespace orvo;


using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Bars change their place on the next layout pass.
void settledGrab(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    grabToPng(widget, name);
}

// Fixture for the screen tests. SetUp fills a database file in a temporary directory with five
// messages and points both fakes at it, and shown() opens the screen over them. What the screen
// then asks or tells the user lands in asked and notices, while the action fake records reactions,
// stars and forwards for the tests to compare.
class ChatScreenActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The manager is a process-wide singleton, so an active chat left by an earlier test would
        // carry over; it is cleared here and again in TearDown.
        ActiveChatManager::instance().clear();
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
        actions_ = std::make_unique<FakeActionServices>(*db_);
        // A raw pointer: the screen services borrow the action fake and do not own it, so actions_
        // has to outlive their use of it.
        services_->actions = actions_.get();
        actions_->names = {{kBob, QStringLiteral("Bob")}};
        std::vector<Message> rows;
        // Odd numbers are Bob's and even ones the user's own (kAlice), so messages 5, 3 and 1 are
        // received and 4 and 2 are sent. The menu tests depend on this split.
        for (int n = 1; n <= 5; ++n) rows.push_back(messageRow(n, QStringLiteral("text"), -1, n % 2 ? kBob : kAlice));
        // Messages 1, 3 and 4 contain "invoice", once with a capital and once after Arabic text.
        // That makes the three matches the search tests count, with message 4 the newest.
        rows[0].content = QStringLiteral("Invoice for March");
        rows[2].content = QStringLiteral("the invoice is paid");
        rows[3].content = QStringLiteral("\u0627\u0644\u0641\u0627\u062a\u0648\u0631\u0629 invoice");
        // Message 5 has a thumbs-up from both people and a heart from the user alone, three
        // reactions by two people. Message 3, below, has one thumbs-up from the user only. The
        // chip tests need both shapes, shared and own.
        rows[4].reactions = QStringLiteral("{\"👍\":[\"%1\",\"%2\"],\"❤️\":[\"%1\"]}").arg(kAlice, kBob);
        rows[2].reactions = QStringLiteral("{\"👍\":[\"%1\"]}").arg(kAlice);
        storeMessages(*db_, rows);
    }
    void TearDown() override
    {
        // The menu is reached through a static accessor rather than the fixture, so a test that
        // stops early could leave one open for the next test to find.
        MessageMenu::dismiss();
        // Layout direction belongs to the whole application; without this the right-to-left
        // setting of the Arabic test would reach the tests after it.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // The screen goes first because it was built on a reference to the services. The services
        // go next, while actions_ still lives: left to member destruction, actions_ would be
        // destroyed before them, as it is declared later.
        screen_.reset();
        services_.reset();
        ActiveChatManager::instance().clear();
    }
    // Opens the conversation and returns once its rows are loaded, the list is at the bottom and
    // the dialogs are replaced by stubs. It expects exactly five rows, so a test adds further
    // messages only after calling it.
    ChatScreen& shown(QSize size = {420, 700})
    {
        screen_ = std::make_unique<ChatScreen>(ChatScreenArgs{QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt,
                                                              false, std::nullopt},
                                               *services_);
        screen_->resize(size);
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
        // Rows arrive from the database asynchronously, so the event loop has to run until all
        // five are in the model.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen_->entries().rowCount() == 5; }, 5000));
        // The tests mostly act on the newest messages, and press() needs a bubble that lies inside
        // the viewport to hit it.
        screen_->list().scrollToBottom();
        QCoreApplication::processEvents();
        // Stands in for the confirmation dialog: it notes the title and returns the answer as it
        // is at that moment, so a test can change answer between two deletions without installing
        // a new stub.
        screen_->setConfirm([this](const ConfirmText& t) {
            asked << t.title;
            return answer;
        });
        QObject::connect(screen_.get(), &ChatScreen::noticeShown,
                         [this](const QString& text, const QColor&, int) { notices << text; });
        return *screen_;
    }
    // The user's text still sending: an entry of the pending list only.
    Message addOptimistic()
    {
        // Number 6 places it after the stored five. It is put in the pending list and never
        // written to the database, so deleting or forwarding it cannot go through a stored row.
        Message m = messageRow(6, QStringLiteral("text"), -1, kAlice);
        m.id = QStringLiteral("temp_1710000999000");
        m.status = QStringLiteral("sending");
        m.content = QStringLiteral("on its way");
        services_->viewState().pendingMessages()->addPendingMessage(m);
        return m;
    }
    // A mouse press on the message's bubble, in the list's viewport.
    void press(const QString& messageId, Qt::MouseButton button)
    {
        // The rectangle is in viewport coordinates, which is why the events go to the viewport and
        // not to the list itself.
        const QRectF bubble = screen_->list().bubbleRectOf(messageId);
        // A fatal assertion here leaves only this helper; the calling test runs on, so callers
        // still check the outcome they need.
        ASSERT_FALSE(bubble.isEmpty()) << messageId.toStdString();
        QTest::mousePress(screen_->list().viewport(), button, {}, bubble.center().toPoint());
        QTest::mouseRelease(screen_->list().viewport(), button, {}, bubble.center().toPoint());
    }

    // Members are destroyed in reverse order, so the directory, declared first, is removed only
    // after the database whose file lies in it has been destroyed.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
    std::unique_ptr<FakeActionServices> actions_;
    std::unique_ptr<ChatScreen> screen_;
    QStringList asked, notices;
    // Confirmations are accepted by default; a test sets this to false to play a user who cancels.
    bool answer = true;
};

TEST_F(ChatScreenActionsTest, RightClickOpensTheMenuAndAnEmojiReacts)
{
    ChatScreen& screen = shown();
    press(messageIdOf(5), Qt::RightButton);
    MessageMenu* menu = MessageMenu::current();
    ASSERT_TRUE(menu);
    // Message 5 is Bob's, so the menu offers Report and has no Info.
    EXPECT_EQ(menu->labels(), QStringList({"Reply", "Copy", "Forward", "Star", "Select", "Report", "Delete for me"}));
    // A top-level window's geometry is in screen coordinates, so the panel's is compared in the
    // same terms: the menu must fit wholly inside the window.
    EXPECT_TRUE(screen.window()->geometry().contains(menu->panelGeometry()));
    settledGrab(&screen, QStringLiteral("chat_screen_menu_english"));
    menu->chooseEmoji(QStringLiteral("\u2764\uFE0F"));
    // The fake notes each reaction as the message id, a space and the emoji. Choosing one also
    // closes the menu, so the menu pointer is not used after this.
    EXPECT_EQ(actions_->reactions, QStringList({messageIdOf(5) + QStringLiteral(" \u2764\uFE0F")}));
    EXPECT_EQ(MessageMenu::current(), nullptr);

    press(messageIdOf(4), Qt::RightButton);  // one's own: Info, no Report
    ASSERT_TRUE(MessageMenu::current());
    EXPECT_EQ(MessageMenu::current()->labels(),
              QStringList({"Reply", "Copy", "Forward", "Star", "Info", "Select", "Delete for me"}));
    // The menu is fetched anew through current(), since the one held above belonged to the first
    // right click.
    MessageMenu::current()->choose(MessageMenuEntry::star);
    EXPECT_EQ(actions_->stars, QStringList({messageIdOf(4) + QStringLiteral(" on")}));
}

TEST_F(ChatScreenActionsTest, PressAndHoldOpensTheMenuOrMarksWhileSelecting)
{
    ChatScreen& screen = shown();
    const QPoint at = screen.list().bubbleRectOf(messageIdOf(5)).center().toPoint();
    QTest::mousePress(screen.list().viewport(), Qt::LeftButton, {}, at);
    // The button stays down while the event loop runs, so it is the hold timer that opens the menu
    // and not the release.
    ASSERT_TRUE(QTest::qWaitFor([] { return MessageMenu::current() != nullptr; }));
    QTest::mouseRelease(screen.list().viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(MessageMenu::current());  // the release after a hold is no tap
    MessageMenu::dismiss();
    screen.enterSelection(messageIdOf(4));
    QTest::mousePress(screen.list().viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.selectedMessageIds().contains(messageIdOf(5)); }));
    QTest::mouseRelease(screen.list().viewport(), Qt::LeftButton, {}, at);
    // Message 4 came from enterSelection and message 5 from the hold. Had the release counted as a
    // tap too, it would have toggled message 5 off again and left one.
    EXPECT_EQ(screen.selectedMessageIds().size(), 2);  // toggled once, by the hold
    EXPECT_EQ(MessageMenu::current(), nullptr);
}

TEST_F(ChatScreenActionsTest, ASendStillOnItsWayIsNotRepliedToForwardedOrReactedTo)
{
    ChatScreen& screen = shown();
    const Message optimistic = addOptimistic();
    // The sixth row comes from the pending list alone, which shows that the screen merges it with
    // the stored messages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowCount() == 6; }));
    screen.list().scrollToBottom();
    QCoreApplication::processEvents();
    press(optimistic.id, Qt::RightButton);
    ASSERT_TRUE(MessageMenu::current());
    // Compared with the menu of a sent message of the user's own, Reply and Forward are gone; Info
    // stays because the message is still the user's.
    EXPECT_EQ(MessageMenu::current()->labels(), QStringList({"Copy", "Star", "Info", "Select", "Delete for me"}));
    // The call is made directly on the menu, so the refusal has to hold in the handling of the
    // choice and not just in what is drawn.
    MessageMenu::current()->chooseEmoji(QStringLiteral("👍"));
    EXPECT_TRUE(actions_->reactions.isEmpty());
    // In a batch it is left out of the forward.
    screen.setPickTargets([](const ForwardSheet::Done& done) { done({QStringLiteral("a")}, std::nullopt); });
    // Calling enterSelection again adds to the selection instead of starting a new one, so both
    // messages are selected here.
    for (const QString& id : {optimistic.id, messageIdOf(5)}) screen.enterSelection(id);
    screen.batchForward();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
    // Two messages were selected and one chat picked, yet one forward is recorded: the optimistic
    // entry was dropped and the stored message still went.
    ASSERT_EQ(actions_->forwards.size(), 1u);
    EXPECT_EQ(actions_->forwards[0].messageId, messageIdOf(5));
}

TEST_F(ChatScreenActionsTest, AViewOnceMarkerIsNoTextToCopy)
{
    ChatScreen& screen = shown();
    Message picture = messageRow(6, QStringLiteral("image"));
    // The content is the marker character alone. It is not empty, so a plain test for empty text
    // would wrongly offer Copy.
    picture.content = QString(QChar(MessageText::viewOnceMarker));
    storeMessages(*db_, {picture});
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowCount() == 6; }));
    screen.list().scrollToBottom();
    QCoreApplication::processEvents();
    press(picture.id, Qt::RightButton);
    ASSERT_TRUE(MessageMenu::current());
    EXPECT_FALSE(MessageMenu::current()->labels().contains(QStringLiteral("Copy")));
}

TEST_F(ChatScreenActionsTest, GroupedPicturesOfferTheirDeleteNamingTheKind)
{
    ChatScreen& screen = shown();
    std::vector<Message> pictures;
    for (int n = 6; n <= 8; ++n) pictures.push_back(messageRow(n, QStringLiteral("image"), 360 + n));
    // Without content the pictures have no caption.
    for (Message& p : pictures) p.content.reset();
    storeMessages(*db_, pictures);
    // Five text rows and one row for the three pictures make six; ungrouped pictures would make
    // eight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowCount() == 6; }));  // one burst
    screen.list().scrollToBottom();
    QCoreApplication::processEvents();
    press(messageIdOf(8), Qt::RightButton);
    // A grouped picture gets the small delete popup in place of the full message menu.
    EXPECT_EQ(MessageMenu::current(), nullptr);
    auto* popup = screen.findChild<QMenu*>(QStringLiteral("chatDeletePopup"));
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->actions().size(), 1);
    EXPECT_EQ(popup->actions().front()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(popup->width(), MessageMenu::deletePopupWidth);
    // Its one entry, icon and text, in the error colour.
    auto* entry = popup->findChild<QPushButton*>(QStringLiteral("menuWarningEntry"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->height(), 48);
    // The icon is checked by its pixels, as its colour is painted into the pixmap. Only fully
    // opaque pixels are compared, because antialiased edges carry partial alpha, and the search
    // stops at the first match.
    const QImage icon = entry->findChild<QLabel*>(QStringLiteral("menuRowIcon"))->pixmap().toImage();
    bool errorInk = false;
    for (int y = 0; y < icon.height() && !errorInk; ++y)
        for (int x = 0; x < icon.width() && !errorInk; ++x)
            errorInk = icon.pixelColor(x, y).alpha() == 255 && icon.pixelColor(x, y).rgb() == AppTheme::current().scheme.error.rgb();
    EXPECT_TRUE(errorInk);
    // Closing may also delete the popup, and the guarded pointer then turns null, so the cleanup
    // at the end of the test does not touch a dead object.
    QPointer<QMenu> open(popup);  // choosing its entry closes it
    popup->actions().front()->trigger();
    // The title names the kind of the message, here an image, unlike the "Delete Message" asked by
    // deleteForMe.
    EXPECT_EQ(asked, QStringList({"Delete Image"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowOfMessage(messageIdOf(8)) < 0; }, 5000));
    if (open) open->close();
}

// While its question is open the conversation goes on: rows that arrive (or
// change) then do not unsettle which message the answer deletes, nor how the
// failure is told.
TEST_F(ChatScreenActionsTest, ATypedDeleteHoldsWhileMessagesArriveDuringItsQuestion)
{
    ChatScreen& screen = shown();
    std::vector<Message> pictures;
    for (int n = 6; n <= 7; ++n) pictures.push_back(messageRow(n, QStringLiteral("image"), 360 + n));
    storeMessages(*db_, pictures);
    // Waits for the message itself and not for a row count, so it does not matter here whether the
    // two pictures share a row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowOfMessage(messageIdOf(7)) >= 0; }, 5000));
    // Replaces the fixture's stub, so it has to note the title itself. It runs while
    // deleteWithKind is waiting for its answer.
    screen.setConfirm([&](const ConfirmText& t) {
        asked << t.title;
        // Messages arrive, and the asked one takes a reaction, while the user reads the question.
        const QString reactions = QStringLiteral("{\"👍\":[\"%1\"]}").arg(kBob);
        // Waiting for the write to finish puts the new reaction in the database before the two new
        // messages are stored.
        db_->run([reactions](ChatDatabaseBase& base) {
               (void)base.connection().execute("UPDATE messages SET reactions = ? WHERE id = ?", {reactions, messageIdOf(7)});
           })
            .waitForFinished();
        storeMessages(*db_, {messageRow(8), messageRow(9)});
        // The wait runs the event loop inside the question, letting the model refresh. It answers
        // yes only once the screen holds both message 9 and the new reaction; if they never arrive
        // the answer is no, nothing is deleted and the wait after deleteWithKind fails.
        return QTest::qWaitFor([&] {
            if (screen.entries().rowOfMessage(messageIdOf(9)) < 0) return false;
            for (const Message* m : screen.entries().messages())
                if (m->id == messageIdOf(7)) return m->reactions == reactions;
            return false;
        }, 5000);
    });
    screen.deleteWithKind(messageIdOf(7));
    EXPECT_EQ(asked, QStringList({"Delete Image"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowOfMessage(messageIdOf(7)) < 0; }, 5000));
    // The neighbouring picture must survive: a target remembered by row and not by id could have
    // hit another message after the refresh.
    EXPECT_GE(screen.entries().rowOfMessage(messageIdOf(6)), 0);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
}

TEST_F(ChatScreenActionsTest, ReactionChipsTakeBackOrOpenTheSheet)
{
    ChatScreen& screen = shown();
    // 👍 by me only: taken back, no sheet.
    screen.tapReaction(messageIdOf(3), QStringLiteral("👍"));
    // Taking back is sent as the same call as reacting, with the same emoji, so the fake records
    // it in the same form.
    EXPECT_EQ(actions_->reactions, QStringList({messageIdOf(3) + QStringLiteral(" 👍")}));
    EXPECT_EQ(screen.findChild<ReactorsSheet*>(), nullptr);
    // 👍 by me and bob: the sheet, names read once.
    screen.tapReaction(messageIdOf(5), QStringLiteral("👍"));
    auto* sheet = screen.findChild<ReactorsSheet*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }));
    // "All" counts reactions and not people: two thumbs-up and one heart make 3, though only two
    // people reacted.
    EXPECT_EQ(sheet->badges(), QStringList({"All: 3", "👍  2", "❤️  1"}));
    // One row for each pair of emoji and person, so the user appears twice. Only the user's own
    // rows carry the hint to remove.
    EXPECT_EQ(sheet->rows(), QStringList({"You|tap to remove|👍", "Bob|👍", "You|tap to remove|❤️"}));
    // A single request with both ids, although kAlice appears under two emojis: the ids are
    // collected without duplicates before the names are asked for.
    EXPECT_EQ(actions_->nameRequests, QStringList({kAlice + QLatin1Char(',') + kBob}));
    grabToPng(sheet, QStringLiteral("reactors_sheet_english"));
    sheet->tapRow(1);  // bob's row does nothing
    // The one entry is still the tap on message 3 from the start of the test.
    EXPECT_EQ(actions_->reactions.size(), 1);
    QPointer<ReactorsSheet> guard(sheet);
    sheet->tapRow(0);
    EXPECT_EQ(actions_->reactions.last(), messageIdOf(5) + QStringLiteral(" 👍"));
    // The sheet may be hidden or already deleted by the time this looks, and the guarded pointer
    // covers both.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }));
}

// The reactors sheet is a sheet on the window's bottom edge with rounded
// upper corners (it opened as a plain box at the window's middle), its
// badges each on their own tint ("All" in the primary's), and a rule in the divider colour before the rows, light
// and dark.
TEST_F(ChatScreenActionsTest, TheReactorsSheetRestsOnTheBottomEdgeWithItsBadges)
{
    // A copy and not a reference, as setCurrent replaces the current theme and this one is needed
    // again for the light round and at the end.
    const ThemeData saved = AppTheme::current();
    for (const bool dark : {false, true}) {
        AppTheme::setCurrent(dark ? AppTheme::darkTheme() : saved);
        const ThemeData& theme = AppTheme::current();
        ChatScreen& screen = shown({520, 700});
        screen.tapReaction(messageIdOf(5), QStringLiteral("👍"));
        auto* sheet = screen.findChild<ReactorsSheet*>();
        ASSERT_TRUE(sheet) << dark;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading() && sheet->isVisible(); })) << dark;
        QCoreApplication::processEvents();
        const QRect window = screen.window()->geometry();
        const QRect at = sheet->geometry();
        // The sheet is compared with the window in screen coordinates; bottom() is the last row
        // inside a rectangle on both sides, so equal values mean flush edges.
        EXPECT_EQ(at.bottom(), window.bottom()) << dark;
        // One pixel is allowed because the centre of a rectangle is rounded to whole pixels when
        // its width is even.
        EXPECT_LE(std::abs(at.center().x() - window.center().x()), 1) << dark;
        // At most nine tenths of the window: 630 of the 700 pixels used here.
        EXPECT_LE(at.height(), window.height() * 9 / 10) << dark;
        // Both checks are needed. A widget without a mask returns an empty region, which contains
        // no point either, so the corner check alone would also pass for a square sheet.
        EXPECT_FALSE(sheet->mask().isEmpty()) << dark << ": square corners";
        EXPECT_FALSE(sheet->mask().contains(QPoint(1, 1))) << dark << ": a square upper corner";
        const QList<QLabel*> badges = sheet->findChildren<QLabel*>(QStringLiteral("reactorsBadge"));
        ASSERT_EQ(badges.size(), 3) << dark << ": the badges are one label";
        EXPECT_EQ(sheet->badges(), QStringList({"All: 3", "👍  2", "❤️  1"}));
        const QImage all = badges[0]->grab().toImage();
        QColor tint = theme.scheme.primary;
        // An alpha of 38 out of 255 is about 15 percent of the primary colour, blended over the
        // card colour to give the solid tone expected on screen.
        tint.setAlpha(38);
        const QColor wanted = toneOver(tint, theme.cardColor);
        // Sampled halfway along and one pixel below the top edge, to meet the fill and avoid the
        // text and the rounded ends.
        const QColor drawn = all.pixelColor(all.width() / 2, 1);
        // The differences of the three channels are added up, and a total of 6 is allowed for
        // rounding in the blending.
        EXPECT_LE(std::abs(drawn.red() - wanted.red()) + std::abs(drawn.green() - wanted.green()) +
                      std::abs(drawn.blue() - wanted.blue()), 6)
            << dark << ": the All badge's fill " << qPrintable(drawn.name()) << ", wanted " << qPrintable(wanted.name());
        // The rule: a 1 px line in the divider colour between badges and rows.
        const QImage whole = sheet->grab().toImage();
        bool ruled = false;
        // QLabel derives from QFrame, so labels turn up in this search and have to be excluded.
        // The remaining visible frames one pixel high are sampled at their middle, in the sheet's
        // coordinates, and one in the divider colour is enough.
        for (QFrame* f : sheet->findChildren<QFrame*>())
            if (f->height() == 1 && f->isVisible() && !qobject_cast<QLabel*>(f)) {
                const QPoint mid = f->mapTo(sheet, QPoint(f->width() / 2, 0));
                ruled = ruled || whole.pixelColor(mid) == theme.colors.divider;
            }
        EXPECT_TRUE(ruled) << dark << ": no rule in " << qPrintable(theme.colors.divider.name());
        QPointer<ReactorsSheet> guard(sheet);
        sheet->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }));
        // The next round's shown() builds its new screen before the assignment drops the old one,
        // so the old one is released here to keep two from being alive together.
        screen_.reset();
    }
    AppTheme::setCurrent(saved);
}

// A reaction's key is whatever another member's client sent: the sheet
// draws it as it stands, never as markup (a tag would style the row, an
// image tag would read a file of this computer).
TEST(ReactorsSheetTexts, AReactionThatLooksLikeMarkupIsShownAsItStands)
{
    const QString hostile = QStringLiteral("<b>big</b>");
    // Built through QJsonDocument and not pasted into a string, so that the key is escaped as JSON
    // requires whatever it contains.
    const QString reactions = QString::fromUtf8(
        QJsonDocument(QJsonObject{{hostile, QJsonArray{QStringLiteral("bob")}}}).toJson(QJsonDocument::Compact));
    // The sheet stands alone here, without screen or database. No name is supplied for "bob", so
    // the row below falls back to the id.
    ReactorsSheet sheet(reactions, QStringLiteral("me"), {}, [](const QString&) {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }));
    EXPECT_EQ(sheet.rows(), QStringList({QStringLiteral("bob|") + hostile}));
    int holding = 0;
    for (QLabel* label : sheet.findChildren<QLabel*>()) {
        if (!label->text().contains(hostile)) continue;
        ++holding;
        // A label renders markup when set to rich text, but also in the automatic format when Qt
        // takes the text for rich text, as it would with these tags. Both cases count as markup.
        const bool markup = label->textFormat() == Qt::RichText ||
                            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        EXPECT_FALSE(markup) << label->text().toStdString();
    }
    // Without this the loop would pass without checking anything if no label held the text.
    EXPECT_GE(holding, 1) << "the row's reaction is shown";
}

// The chips holding the user's own reaction are the framed ones on the
// conversation screen as well (its bubbles knew no user, so none was framed).
TEST_F(ChatScreenActionsTest, TheUsersOwnReactionChipsAreFramedOnTheScreen)
{
    ChatScreen& screen = shown();
    // Each case is a reaction that kAlice is part of: alone on message 3 and for the heart,
    // together with Bob for the thumbs-up on message 5.
    const struct {
        int message;
        QString emoji;
    } cases[] = {{3, QStringLiteral("👍")}, {5, QStringLiteral("👍")}, {5, QStringLiteral("❤️")}};
    for (const auto& c : cases) {
        const int row = screen.entries().rowOfMessage(messageIdOf(c.message));
        ASSERT_GE(row, 0) << c.message;
        const auto& chips = screen.list().rowLayout(row).reactions().chips();
        const auto chip = std::find_if(chips.begin(), chips.end(), [&](const ReactionChip& k) { return k.emoji == c.emoji; });
        // The chip has to exist before its flag is read, since the end iterator must not be
        // dereferenced.
        ASSERT_NE(chip, chips.end()) << c.message << ' ' << c.emoji.toStdString();
        EXPECT_TRUE(chip->mine) << c.message << ' ' << c.emoji.toStdString();
    }
}

TEST_F(ChatScreenActionsTest, SelectionBarTapsAndEscape)
{
    ChatScreen& screen = shown();
    screen.enterSelection(messageIdOf(5));
    // In selection mode a plain tap toggles the message, so these two join message 5 and the title
    // reads 3; the second tap on message 3 further down takes it out again.
    press(messageIdOf(4), Qt::LeftButton);
    press(messageIdOf(3), Qt::LeftButton);
    EXPECT_EQ(screen.selectionTitle(), QStringLiteral("3 selected"));
    auto* bar = screen.findChild<QWidget*>(QStringLiteral("chatSelectionBar"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("chatAppBar"))->isVisible());
    settledGrab(&screen, QStringLiteral("chat_screen_selection_english"));
    press(messageIdOf(3), Qt::LeftButton);
    EXPECT_EQ(screen.selectionTitle(), QStringLiteral("2 selected"));
    // Cancelling the delete keeps the selection.
    answer = false;
    screen.batchDelete();
    EXPECT_EQ(asked, QStringList({"Delete 2 messages?"}));
    EXPECT_EQ(screen.selectedMessageIds().size(), 2);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the screen, so the result does not depend on which child has the focus.
    QApplication::sendEvent(&screen, &escape);
    // Escape is used up by leaving the selection; the screen itself stays open.
    EXPECT_FALSE(screen.isSelectionMode());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("chatAppBar"))->isVisible());
    EXPECT_FALSE(screen.handleBack());  // nothing selected: the back action is the screen's
}

TEST_F(ChatScreenActionsTest, BatchDeleteRemovesStoredRowsAndOptimisticEntries)
{
    ChatScreen& screen = shown();
    const Message optimistic = addOptimistic();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowCount() == 6; }));
    // One pending and two stored messages: six rows less these three leaves the three waited for
    // below.
    for (const QString& id : {optimistic.id, messageIdOf(5), messageIdOf(1)}) screen.toggleSelection(id);
    screen.batchDelete();
    // The rows go as each deletion lands; the selection ends once all have answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowCount() == 3 && !screen.isSelectionMode(); }, 5000));
    // The optimistic entry lives only in the pending list, so its deletion has to be made there;
    // otherwise it would stay on screen.
    EXPECT_TRUE(services_->viewState().pendingMessages()->messages().empty());
    EXPECT_EQ(screen.entries().rowOfMessage(optimistic.id), -1);
}

// A batch delete whose deletions fail in part says so: the others go, the
// failed message stays, and the selection ends either way.
TEST_F(ChatScreenActionsTest, ABatchDeleteThatFailsInPartSaysSo)
{
    ChatScreen& screen = shown();
    actions_->failingDeletes = {messageIdOf(3)};
    for (int n : {5, 3, 1}) screen.toggleSelection(messageIdOf(n));
    screen.batchDelete();
    // Three were selected and one fails, so two of the five rows go. Waiting for the selection to
    // end as well makes sure the failure has been answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowCount() == 3 && !screen.isSelectionMode(); }, 5000));
    EXPECT_GE(screen.entries().rowOfMessage(messageIdOf(3)), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList({QStringLiteral("Failed to delete: database or disk is full")}));
}

TEST_F(ChatScreenActionsTest, ForwardsCountTheirSends)
{
    ChatScreen& screen = shown();
    struct Case {
        const char* name;
        QStringList chosen;  // ids from the sheet
        QStringList failing;
        bool batch;
        QString notice;
    };
    // Batches count sends when something failed and messages when nothing did: 3 messages to 2
    // chats are 6 sends, and one refused leaves 5 of 6. A single message counts chats instead, so
    // one failure among three gives 2/3.
    const std::vector<Case> cases = {
        {"3 to 2 chats, one failure", {"a", "b"}, {"b"}, true, "Forwarded 5 of 6 sends"},
        {"3 to 2 chats", {"a", "b"}, {}, true, "Forwarded 3 messages"},
        {"one to 1 chat", {"a"}, {}, false, "Forwarded to 1 chat"},
        {"one to 3 chats, one failure", {"a", "b", "c"}, {"c"}, false, "2/3 forwarded successfully"},
    };
    for (const Case& c : cases) {
        // The cases share one screen and one fake, so the records are emptied each round; a notice
        // left from the last case would end the wait at once.
        actions_->forwards.clear();
        actions_->failing = c.failing;
        // The failing chat refuses this one message and takes the others, which is why the first
        // case loses one send and not three.
        actions_->failingMessage = messageIdOf(c.batch ? 3 : 5);
        notices.clear();
        screen.setPickTargets([&](const ForwardSheet::Done& done) { done(c.chosen, QStringLiteral("FYI")); });
        if (c.batch) {
            // Selected out of order on purpose, so that the order checked below has to come from
            // sorting and not from the order of the taps.
            for (int n : {3, 5, 1}) screen.enterSelection(messageIdOf(n));
            screen.batchForward();
        } else {
            screen.forwardMessage(messageIdOf(5));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); })) << c.name;
        EXPECT_EQ(notices, QStringList({c.notice})) << c.name;
        EXPECT_FALSE(screen.isSelectionMode()) << c.name;
        if (c.batch) {
            // One record for each message, whatever the number of chats, so three even when two
            // chats were chosen.
            ASSERT_EQ(actions_->forwards.size(), 3u) << c.name;
            // As they were written, oldest first; the newest carries the sheet's message.
            EXPECT_EQ(actions_->forwards[0].messageId, messageIdOf(1)) << c.name;
            EXPECT_EQ(actions_->forwards[1].messageId, messageIdOf(3)) << c.name;
            EXPECT_EQ(actions_->forwards[2].messageId, messageIdOf(5)) << c.name;
            EXPECT_EQ(actions_->forwards[0].caption, std::nullopt) << c.name;
            EXPECT_EQ(actions_->forwards[1].caption, std::nullopt) << c.name;
            EXPECT_EQ(actions_->forwards[2].caption, std::optional<QString>(QStringLiteral("FYI"))) << c.name;
        }
    }
}

TEST_F(ChatScreenActionsTest, DeleteForMeAsksFirst)
{
    ChatScreen& screen = shown();
    answer = false;
    screen.deleteForMe(messageIdOf(2));
    QCoreApplication::processEvents();
    // The question was declined, so all five rows are still there.
    EXPECT_EQ(screen.entries().rowCount(), 5);
    answer = true;
    screen.deleteForMe(messageIdOf(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.entries().rowCount() == 4; }, 5000));
    // Two titles prove that the declined attempt had asked as well.
    EXPECT_EQ(asked, QStringList({"Delete Message", "Delete Message"}));
}

TEST_F(ChatScreenActionsTest, SearchBarCountsStepsAndHighlights)
{
    ChatScreen& screen = shown();
    screen.enterSearchMode();
    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("chatSearchField"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("chatSearchBar"))->isVisible());
    QTest::keyClicks(field, QStringLiteral("invoice"));
    // The results come after the typing, so the counter is waited for; the 3 are messages 1, 3 and
    // 4, and finding message 1 shows that case is ignored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.searchCounter() == QStringLiteral("1 / 3"); }));
    // Seven key presses lead to a single search: the typing is gathered before the query runs.
    EXPECT_EQ(actions_->searches, 1);
    EXPECT_EQ(screen.highlightedMessageId(), messageIdOf(4));  // the newest match
    EXPECT_EQ(screen.list().options().searchQuery, QStringLiteral("invoice"));
    EXPECT_EQ(screen.list().options().searchIds.size(), 3);
    settledGrab(&screen, QStringLiteral("chat_screen_search_english"));
    // Up moves to an older match, so the position rises from 1 to 2 because counting starts at the
    // newest.
    screen.search()->up();
    EXPECT_EQ(screen.searchCounter(), QStringLiteral("2 / 3"));
    field->clear();
    EXPECT_TRUE(screen.searchCounter().isEmpty());
    EXPECT_TRUE(screen.list().options().searchQuery.isEmpty());
    // The percent sign is a wildcard in an SQL LIKE pattern and would match every text there; 0 /
    // 0 shows that it is looked for as an ordinary character.
    QTest::keyClicks(field, QStringLiteral("%"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.searchCounter() == QStringLiteral("0 / 0"); }));
    EXPECT_FALSE(screen.findChild<QToolButton*>(QStringLiteral("chatSearchUp"))->isEnabled());
    screen.exitSearchMode();
    EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("chatAppBar"))->isVisible());
}

TEST_F(ChatScreenActionsTest, ArabicGrabs)
{
    // Set before the screen is built, so that it is laid out from right to left from the start.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    ChatScreen& screen = shown();
    press(messageIdOf(5), Qt::RightButton);
    ASSERT_TRUE(MessageMenu::current());
    settledGrab(&screen, QStringLiteral("chat_screen_menu_arabic"));
    MessageMenu::dismiss();
    for (int n : {5, 4}) screen.enterSelection(messageIdOf(n));
    settledGrab(&screen, QStringLiteral("chat_screen_selection_arabic"));
    screen.exitSelection();
    screen.enterSearchMode();
    QTest::keyClicks(screen.findChild<QLineEdit*>(QStringLiteral("chatSearchField")), QStringLiteral("invoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.searchCounter() == QStringLiteral("1 / 3"); }));
    settledGrab(&screen, QStringLiteral("chat_screen_search_arabic"));
    screen.exitSearchMode();

    // Changed before the sheet opens, because the sheet asks for the names when it loads.
    actions_->names.insert(kBob, QStringLiteral("سارة"));
    screen.tapReaction(messageIdOf(5), QStringLiteral("👍"));
    auto* reactors = screen.findChild<ReactorsSheet*>();
    ASSERT_TRUE(reactors);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reactors->isLoading(); }));
    settledGrab(reactors, QStringLiteral("reactors_sheet_arabic"));
    reactors->close();

    const QStringList names{QStringLiteral("مكتب الطلبات"),
                            QStringLiteral("أحمد"), QStringLiteral("Carol")};
    // The times lie a minute apart and grow with the index, so newest first the list reads f2, f1,
    // f0. It is filled before forwardMessage because the sheet loads its chats from it.
    for (int i = 0; i < names.size(); ++i)
        actions_->sheet.list.push_back({QStringLiteral("f%1").arg(i), names[i], {}, i == 0,
                                        QDateTime::fromSecsSinceEpoch(1'710'000'000 + i * 60)});
    // No stub for picking targets is set in this test, so the real forward sheet opens and can be
    // grabbed.
    screen.forwardMessage(messageIdOf(5));
    auto* sheet = screen.findChild<ForwardSheet*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->chatsLoaded(); }));
    sheet->toggleChat(QStringLiteral("f1"));
    sheet->toggleChat(QStringLiteral("f0"));
    EXPECT_EQ(sheet->chipTexts(), QStringList({names[1], names[0]}));  // in the list's order, newest first
    settledGrab(sheet, QStringLiteral("forward_sheet_arabic"));
    sheet->close();
}

}  // namespace
