// The conversation screen offscreen over a real chat database, with the chat
// session's services faked: which conversation an opening shows, the active
// chat while shown, hidden and closed (its own id only), read marking on
// open and resume, focus returns, the resend of a failed optimistic entry,
// a member removed from a group, jumps, replies and the avatar's recovery.
#include "app/features/chat/models/avatar_image_decoder.h"
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/reply_banner.h"
#include "app/features/chat/widgets/chat_avatar.h"
#include "app/features/chat/widgets/conversation_list_view.h"

#include "chat/services/active_chat_manager.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/pending_messages.h"
#include "chat/state/reply_state.h"
#include "chat/state/screen_wake_lock.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/fake_screen_services.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Drives the chat screen with its services replaced by recorders, so a test acts on the screen and
// then reads back what it asked for: read marks, resends, key checks, applied statuses. SetUp
// builds the database first and the services over it; the tests then open a screen that holds a
// reference to those services. A screen therefore has to be gone before TearDown drops them, which
// the tests get by owning it in a local. The active chat lives in a process-wide singleton shared
// by all tests, so it is cleared on both sides of each one.
class ChatScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ActiveChatManager::instance().clear();
        // The database file lies inside the temporary directory, so the validity check above has
        // to come first; a fatal failure there leaves both pointers null.
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
    }
    void TearDown() override
    {
        // The services were built over *db_, so they go while the database still exists. The
        // database itself is closed later, with the fixture's members.
        services_.reset();
        ActiveChatManager::instance().clear();
    }
    // Returns the screen unshown: tests that need visibility or painting call show() themselves,
    // while the active chat is already taken on construction. The fixed 420 by 700 size keeps the
    // height available to the list, and so the scroll distances, the same from run to run.
    std::unique_ptr<ChatScreen> open(ChatScreenArgs args)
    {
        auto screen = std::make_unique<ChatScreen>(std::move(args), *services_);
        screen->resize(420, 700);
        return screen;
    }
    // The arguments go by position: title, chat id, peer, conversation id, group flag, and a last
    // one left empty by every opening here. A direct chat fills the second and third, the group
    // openings fill only the fourth and set the flag.
    static ChatScreenArgs direct(const QString& chatId)
    {
        return {QStringLiteral("Bob"), chatId, kBob, std::nullopt, false, std::nullopt};
    }

    // Members are destroyed in reverse order, so the directory has to stay declared first: its
    // files are removed only after the database using them is closed.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
};

TEST_F(ChatScreenTest, ADirectChatByUserWithoutALocalChatWaitsForItsFirstSend)
{
    // Both the chat id and the conversation id are empty, so the peer is the only thing the screen
    // can look a chat up by.
    auto screen = open({QStringLiteral("Bob"), std::nullopt, kBob, std::nullopt, false, std::nullopt});
    screen->show();
    QSignalSpy initialized(screen.get(), &ChatScreen::initialized);
    // wait() counts only a signal sent after it is called, so this also shows that initialization
    // finishes from the event loop, after show() has returned.
    ASSERT_TRUE(initialized.wait(2000));
    EXPECT_FALSE(screen->currentChatId());
    // With no chat there is nothing to mark as read or to clear, so an entry in either list would
    // mean the screen acted on an id it does not have.
    EXPECT_TRUE(services_->readMarks.isEmpty());
    EXPECT_TRUE(services_->cleared.isEmpty());
    auto* hint = screen->findChild<QLabel*>(QStringLiteral("chatEmptyHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Send a message to Bob")));
    // Above it a drawn chat bubble of 64 px, not an emoji in the text.
    EXPECT_FALSE(hint->text().contains(QStringLiteral("\U0001F4AC")));
    auto* bubble = screen->findChild<QLabel*>(QStringLiteral("chatEmptyIcon"));
    ASSERT_TRUE(bubble);
    EXPECT_TRUE(bubble->isVisible());
    // The device-independent size divides out the screen's pixel ratio: a 128 px pixmap at ratio 2
    // still counts as 64.
    EXPECT_EQ(bubble->pixmap().deviceIndependentSize().toSize(), QSize(64, 64));
    // The bar's search and menu buttons are drawn icons, not characters of text.
    for (const char* name : {"chatSearch", "chatMenu"}) {
        auto* button = screen->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_EQ(button->iconSize(), QSize(24, 24)) << name;
    }
    // So are the search bar's back arrow and its two step arrows.
    screen->enterSearchMode();
    for (const char* name : {"chatSearchBack", "chatSearchUp", "chatSearchDown"}) {
        auto* button = screen->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
    screen->exitSearchMode();
    // The peer's published key is looked at on opening, before any chat exists.
    EXPECT_EQ(services_->keyChecks, QStringList{QLatin1Char('|') + kBob});

    // The contacts page hands the conversation too: it is the one shown.
    auto contacts = open({QStringLiteral("Bob"), std::nullopt, kBob, kFixtureChat, false, std::nullopt});
    // The handed conversation is taken up asynchronously, so the id is waited for before it is
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return contacts->currentChatId().has_value(); }));
    EXPECT_EQ(contacts->currentChatId(), kFixtureChat);
}

// The list's row said "Unknown User" when it was clicked: the header takes
// the name once the profile is stored, with the avatar's letter.
TEST_F(ChatScreenTest, ADirectChatsHeaderFollowsTheProfileStoredAfterTheClick)
{
    // The title given here is only the starting value; it stays on show until a stored profile
    // offers a better one.
    auto screen = open({QStringLiteral("Unknown User"), kFixtureChat, kBob, std::nullopt, false, std::nullopt});
    screen->show();
    auto* title = screen->findChild<QLabel*>(QStringLiteral("chatTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Unknown User"));
    // The write runs through the database's own queue, and waiting on its future puts the profile
    // in place before the message below is stored. Both writes come after the opening, so the
    // header has to pick the name up by itself.
    db_->run([](ChatDatabaseBase& base) {
           base.users().insert(UsersCompanion::insert(kBob, QStringLiteral("bob"), QStringLiteral("Bob Stone"),
                                                      QStringLiteral("system")));
       }).waitForFinished();
    storeMessages(*db_, {messageRow(1)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->text() == QLatin1String("Bob Stone"); }, 10000)) << title->text().toStdString();
    EXPECT_EQ(screen->title(), QStringLiteral("Bob Stone"));
}

// The header's name reads in its own script but sits beside the avatar as
// the page reads: a Latin name on an Arabic page starts at the right, an
// Arabic name on an English page at the left (checked on the painted name).
TEST_F(ChatScreenTest, TheHeadersNameSitsBesideTheAvatarWhateverItsScript)
{
    struct Case {
        bool rtlPage;
        QString name;
    };
    // The first two cases set the name's script against the page's direction; the last two, where
    // both agree, are the controls. A title aligned by its text would pass only the controls.
    for (const Case& c : {Case{true, QStringLiteral("Sara Haddad")}, Case{false, QStringLiteral("سارة أحمد")},
                          Case{true, QStringLiteral("سارة أحمد")}, Case{false, QStringLiteral("Sara Haddad")}}) {
        SCOPED_TRACE(c.name.toStdString() + (c.rtlPage ? " on a right-to-left page" : " on a left-to-right page"));
        // The direction belongs to the whole application and is set before the screen is built, so
        // the header is laid out in it from the start. The last line of the test puts it back for
        // the tests that follow.
        QApplication::setLayoutDirection(c.rtlPage ? Qt::RightToLeft : Qt::LeftToRight);
        auto screen = open({c.name, kFixtureChat, kBob, std::nullopt, false, std::nullopt});
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        auto* title = screen->findChild<QLabel*>(QStringLiteral("chatTitle"));
        ASSERT_TRUE(title);
        ASSERT_EQ(title->text(), c.name);
        // RGB32 has no transparency, so comparing two pixels compares their colours alone.
        const QImage image = title->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The middle of the top row is taken as the background colour; this relies on no glyph
        // reaching that pixel.
        const QRgb ground = image.pixel(image.width() / 2, 0);
        // The range starts out inverted, so a blank label leaves last at -1 and is caught below
        // instead of passing as a name at one edge.
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != ground) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, 0) << "no name painted";
        // A side can be told only if the label is over twice as wide as the name. In a 300 px
        // label a 100 px name covers about 0 to 100 at the left and 200 to 300 at the right; the
        // checks below allow 12 px of margin at the edge.
        ASSERT_GT(image.width(), 2 * (last - first)) << "the label leaves room to show a side";
        // The avatar is at the line's start: the right on an Arabic page.
        if (c.rtlPage) EXPECT_GT(last, image.width() - 12) << first << ".." << last << " of " << image.width();
        else EXPECT_LT(first, 12) << first << ".." << last << " of " << image.width();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ChatScreenTest, ClosingRemovesOnlyItsOwnIdAndLeavesTheChatRead)
{
    auto first = open(direct(kFixtureChat));
    auto second = open(direct(kFixtureOtherChat));
    // Neither screen is shown: construction alone makes a chat the active one, and the later
    // opening wins.
    ASSERT_EQ(ActiveChatManager::instance().currentChatId(), kFixtureOtherChat);
    // Opening marks chats as read too, so those marks are dropped and the list below holds only
    // what closing adds.
    services_->readMarks.clear();
    // The first screen closes after the second took over the active id. Clearing that id without
    // comparing it would leave the open conversation with no active chat.
    first.reset();  // the two-pane layout replaced the first by the second
    EXPECT_EQ(ActiveChatManager::instance().currentChatId(), kFixtureOtherChat);
    EXPECT_EQ(services_->readMarks, QStringList({kFixtureChat}));
    // The voice player keeps asking the screen still open.
    EXPECT_EQ(services_->voiceOwner, second.get());
    // With the last screen gone its own id is removed, and the callback it gave the voice player
    // is unset, so nothing can call into a destroyed screen.
    second.reset();
    EXPECT_FALSE(ActiveChatManager::instance().currentChatId());
    EXPECT_FALSE(services_->nextVoice);
}

TEST_F(ChatScreenTest, AHiddenOrMinimisedWindowIsNoActiveChat)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // The parent window owns the screen; being a local, it deletes the screen before TearDown
    // drops the services.
    auto* screen = new ChatScreen(direct(kFixtureChat), *services_, &window);
    column->addWidget(screen);
    window.resize(420, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(ActiveChatManager::instance().currentChatId(), kFixtureChat);

    // The window is hidden, not the screen, so the screen has to notice that its parent went away.
    // Hiding and showing take effect within the call, which is why these checks don't wait.
    window.hide();
    EXPECT_TRUE(screen->isSuspended());
    EXPECT_FALSE(ActiveChatManager::instance().currentChatId());
    services_->readMarks.clear();
    window.show();
    EXPECT_FALSE(screen->isSuspended());
    EXPECT_EQ(ActiveChatManager::instance().currentChatId(), kFixtureChat);
    EXPECT_EQ(services_->readMarks, QStringList({kFixtureChat}));  // read again on return

    // A minimised window may report its new state only through a later event, hence the wait here.
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isSuspended(); }));
    EXPECT_FALSE(ActiveChatManager::instance().currentChatId());
}

TEST_F(ChatScreenTest, SendOnAFailedOptimisticEntryResendsUnderANewIdWithItsReply)
{
    auto screen = open(direct(kFixtureChat));
    Message failed = messageRow(1, "text", -1, kAlice);
    // The "temp_" prefix marks an id made up locally before sending; the resend must not carry it
    // on.
    failed.id = QStringLiteral("temp_1710000060000");
    failed.status = QStringLiteral("failed");
    failed.content = QStringLiteral("see you");
    failed.replyToMessageId = messageIdOf(9);
    failed.replyPreview = QStringLiteral("when?");
    // The entry goes into the pending list only, with no row in the database, so the one row
    // waited for below can come from nowhere else.
    services_->viewState().pendingMessages()->addPendingMessage(failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->entries().rowCount() == 1; }));

    screen->resend(failed.id);
    ASSERT_EQ(services_->resends.size(), 1u);
    const ChatResend& again = services_->resends.front();
    // A UUID written without braces has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(again.messageId.size(), 36);
    EXPECT_FALSE(again.messageId.startsWith(QLatin1String("temp_")));
    EXPECT_EQ(again.content, QStringLiteral("see you"));
    EXPECT_EQ(again.conversationId, kFixtureChat);
    EXPECT_EQ(again.replyToMessageId, messageIdOf(9));
    EXPECT_EQ(again.replyPreview, QStringLiteral("when?"));
    // The failed entry leaves the list within resend() itself. The services only record the
    // request and store nothing, so the conversation is empty afterwards; a leftover row would
    // show the same message twice once the resend arrives.
    EXPECT_TRUE(services_->viewState().pendingMessages()->messages().empty());
    EXPECT_EQ(screen->entries().rowCount(), 0);
}

TEST_F(ChatScreenTest, TheNoLongerAMemberNoteIsArabic)
{
    useLanguage(true);
    // The language is global state. The destructor restores it even when an ASSERT returns early,
    // and being declared before the screen it runs after the screen is destroyed.
    const struct Restore {
        ~Restore() { useLanguage(false); }
    } restore;
    auto screen = open({QStringLiteral("Team"), std::nullopt, std::nullopt, kFixtureChat, true, std::nullopt});
    screen->show();
    auto* banner = screen->findChild<QLabel*>(QStringLiteral("chatNotMember"));
    ASSERT_TRUE(banner);
    // The screen registers this callback on opening; the test calls it directly in place of a
    // membership change from the group's data.
    ASSERT_TRUE(services_->membershipChanged);
    services_->membershipChanged(false);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->text().contains(QStringLiteral("لا يمكنك إرسال رسائل إلى هذه المجموعة لأنك لم تعد عضوًا فيها.")));
}

TEST_F(ChatScreenTest, AMemberRemovedFromAGroupLosesTheComposerUntilAddedBack)
{
    auto screen = open({QStringLiteral("Team"), std::nullopt, std::nullopt, kFixtureChat, true, std::nullopt});
    // isVisible() is true only if the parents are shown as well, so without this call the checks
    // on the banner and the composer would say nothing.
    screen->show();
    auto* banner = screen->findChild<QLabel*>(QStringLiteral("chatNotMember"));
    // The composer's object name carries the chat id, so finding it also shows that the composer
    // was built for this conversation.
    auto* composer = screen->findChild<QWidget*>(QStringLiteral("message_input_") + kFixtureChat);
    ASSERT_TRUE(banner && composer);
    EXPECT_FALSE(banner->isVisible());
    ASSERT_TRUE(services_->membershipChanged);
    services_->membershipChanged(false);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->text().contains(QString::fromLatin1(ChatScreen::notMemberText)));
    EXPECT_FALSE(composer->isVisible());
    // The change has to work both ways on the same screen: being added back restores the composer
    // without reopening the chat.
    services_->membershipChanged(true);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(composer->isVisible());

    // A group's keys are checked by its members on the backend, not by a peer.
    EXPECT_EQ(services_->keyChecks, QStringList{kFixtureChat + QLatin1Char('|')});
    services_->renamed(QStringLiteral("Team B"), std::nullopt);
    EXPECT_EQ(screen->title(), QStringLiteral("Team B"));
    // The services outlive the screen, so what its destruction ended can still be read from them.
    screen.reset();
    EXPECT_TRUE(services_->membershipEnded);  // the group's row streams end on close
    EXPECT_TRUE(services_->conversationEnded);
}

TEST_F(ChatScreenTest, FocusBackAfterThreeSecondsPullsStatusesForwardOnly)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* outside = new QLineEdit(&window);
    auto* screen = new ChatScreen(direct(kFixtureChat), *services_, &window);
    column->addWidget(outside);
    column->addWidget(screen);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'710'000'000);
    // The screen takes its time from this clock, so the test moves seconds on by changing a
    // variable instead of waiting.
    screen->setClock([&now] { return now; });
    // m1 is sent here and delivered on the server, a step forward; m2 is delivered here and only
    // sent there, a step back. Only m1 may be written, or a message would lose a status already
    // reached.
    services_->local = {{"m1", "sent"}, {"m2", "delivered"}};
    services_->server = {{"m1", "delivered"}, {"m2", "sent"}};
    window.show();
    window.activateWindow();
    // Focus changes reach the widgets only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* composer = screen->findChild<QWidget*>(QStringLiteral("message_input_") + kFixtureChat);
    ASSERT_TRUE(composer);
    QSignalSpy synced(screen, &ChatScreen::statusesSynced);

    composer->setFocus();
    outside->setFocus();
    // Focus left at 0 ms and returns at 2900 ms, under the three-second limit, so no refresh is
    // due.
    now = now.addMSecs(2900);
    composer->setFocus();
    // Lets a refresh that was merely queued run first, so the zero below is not just a check made
    // too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(services_->quickRefreshes, 0);

    outside->setFocus();
    // The absence is counted from the latest loss of focus, and exactly 3000 ms is already enough.
    now = now.addMSecs(3000);
    composer->setFocus();
    ASSERT_TRUE(synced.wait(2000));
    EXPECT_EQ(services_->quickRefreshes, 1);
    EXPECT_EQ(services_->applied, QStringList({QStringLiteral("m1=delivered")}));
}

TEST_F(ChatScreenTest, JumpsHighlightAndRepliesNameTheSender)
{
    std::vector<Message> rows;
    // Odd numbers are Bob's and even ones Alice's, the signed-in user: message 1 is from the peer,
    // message 2 her own.
    for (int n = 1; n <= 40; ++n) rows.push_back(messageRow(n, "text", -1, n % 2 ? kBob : kAlice));
    storeMessages(*db_, rows);
    auto screen = open(direct(kFixtureChat));
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->entries().rowCount() == 40; }, 5000));
    // Message 3 is near the oldest end of 40, so showing it has to move the list away from the
    // bottom.
    screen->scrollToMessage(messageIdOf(3));
    EXPECT_EQ(screen->highlightedMessageId(), messageIdOf(3));
    EXPECT_FALSE(screen->list().isAtBottom());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->list().flashLevel() > 0.5; }, 2000));  // the bubble flashes
    // A jump to an id that is not in the list changes nothing: the earlier highlight stays until
    // it runs out by itself.
    screen->scrollToMessage(QStringLiteral("not-here"));
    EXPECT_EQ(screen->highlightedMessageId(), messageIdOf(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->highlightedMessageId().isEmpty(); }, 4000));
    EXPECT_EQ(screen->list().flashLevel(), 0);

    screen->handleReply(messageIdOf(2));  // alice's own
    auto* banner = screen->findChild<ReplyBanner*>();
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->senderText(), QStringLiteral("You"));
    // A second reply replaces the first in the same banner, so the pointer found above stays
    // valid.
    screen->handleReply(messageIdOf(1));
    EXPECT_EQ(banner->senderText(), QStringLiteral("Bob"));
    EXPECT_EQ(banner->previewText(), QStringLiteral("message 1"));
}

// The quoted strip names who wrote the quoted message, not the side of the
// reply: alice's reply to bob's text quotes "Bob", bob's reply to hers quotes
// "You", and a quote of a message not known here names nobody.
TEST_F(ChatScreenTest, AQuotedStripNamesTheQuotedMessagesOwnAuthor)
{
    std::vector<Message> rows{messageRow(1, "text", -1, kBob), messageRow(2, "text", -1, kAlice),
                              messageRow(3, "text", -1, kAlice), messageRow(4, "text", -1, kBob),
                              messageRow(5, "text", -1, kAlice)};
    // Indexes start at 0 and messages at 1: rows[2] is message 3, Alice's, quoting Bob's message
    // 1, and rows[3] is message 4, Bob's, quoting her message 2.
    rows[2].replyToMessageId = messageIdOf(1);
    rows[3].replyToMessageId = messageIdOf(2);
    rows[4].replyToMessageId = QStringLiteral("ffffffff-0000-4000-8000-000000000000");
    for (int i = 2; i < 5; ++i) rows[std::size_t(i)].replyPreview = QStringLiteral("quoted");
    storeMessages(*db_, rows);
    auto screen = open(direct(kFixtureChat));
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->entries().rowCount() == 5; }, 5000));
    // Looks the row up by message id, so the check doesn't depend on the list's order. "no row"
    // keeps a missing message apart from the empty author expected for message 5.
    const auto quotedBy = [&](int n) {
        for (int row = 0; row < screen->entries().rowCount(); ++row)
            if (screen->entries().entry(row).newest().id == messageIdOf(n)) return screen->list().rowLayout(row).quotedAuthor();
        return QStringLiteral("no row");
    };
    struct Case {
        int message;
        QString author;
    };
    for (const Case& c : {Case{3, QStringLiteral("Bob")}, Case{4, QStringLiteral("You")}, Case{5, QString()}}) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(quotedBy(c.message), c.author);
    }
}

TEST_F(ChatScreenTest, TheFloatingDateShowsBackInTimeAndAResizeShowsTheNewest)
{
    std::vector<Message> rows;
    for (int n = 1; n <= 60; ++n) rows.push_back(messageRow(n));
    storeMessages(*db_, rows);
    auto screen = open(direct(kFixtureChat));
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->entries().rowCount() == 60; }, 5000));
    auto* label = screen->findChild<QLabel*>(QStringLiteral("chatFloatingDate"));
    ASSERT_TRUE(label);
    screen->list().scrollByPixels(60);
    // The effect's target is where the fade is heading, not its present opacity, so it can be read
    // at once without waiting for the animation.
    EXPECT_EQ(label->graphicsEffect()->property("target").toDouble(), 0);  // within 100 px of the bottom
    // Adds to the 60 px already scrolled: 1260 px in all, well past the limit of 100.
    screen->list().scrollByPixels(1200);
    EXPECT_EQ(label->graphicsEffect()->property("target").toDouble(), 1);
    const int index = MessageTimeLabels::floatingLabelIndex(screen->list().offsetFromBottom(), 60);
    // A negative index stands for no label; cast to size_t below it would become a huge index, so
    // the test has to stop here.
    ASSERT_GE(index, 0);
    EXPECT_EQ(label->text(), MessageTimeLabels::dateSeparator(
                                 screen->entries().messages()[std::size_t(index)]->createdAt.toQDateTime(),
                                 QDateTime::currentDateTime()));

    // The list is still far up when the size changes, so reaching the bottom is the resize's
    // doing.
    screen->resize(500, 640);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->list().isAtBottom(); }));
}

TEST_F(ChatScreenTest, AnUndecodableAvatarIsFetchedAgainOncePerViewAndUser)
{
    // The file exists but holds no image, so looking it up succeeds and only decoding fails.
    // Closing it puts the bytes on disk before the avatar reads them.
    QFile damaged(dir_.filePath(QStringLiteral("bob.jpg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    int refetches = 0;
    ChatAvatar avatar(24);
    // Each request gets the same damaged file, a refetch included, so recovery can't succeed and
    // an avatar that kept trying would push the count past 1.
    avatar.setSource([&](const QString&, bool refetch) {
        if (refetch) ++refetches;
        return QtFuture::makeReadyFuture(std::optional<QString>(damaged.fileName()));
    });
    QSignalSpy loaded(&avatar, &ChatAvatar::loaded);
    avatar.setUser(kBob, QStringLiteral("bob"));
    ASSERT_TRUE(loaded.wait(3000));
    // The first load used up the one refetch for this user. The new stamp forces another load,
    // which fails to decode again yet must not ask for a second refetch.
    avatar.setUser(kBob, QStringLiteral("bob"), QStringLiteral("1700000000000"));  // a new stamp loads again
    ASSERT_TRUE(loaded.wait(3000));
    EXPECT_EQ(refetches, 1);
    EXPECT_FALSE(avatar.showsPicture());

    // A good picture decodes at three times the avatar's size, cut square.
    QImage wide(300, 200, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    const QString good = dir_.filePath(QStringLiteral("carol.png"));
    ASSERT_TRUE(wide.save(good));
    // The argument is half the avatar's side: 24 gives 48 across and 144 at three times that, and
    // 16 gives 32 and 96. The 300 by 200 picture comes out as 96 by 96, cropped rather than
    // squeezed.
    EXPECT_EQ(AvatarImageDecoder::decodeSide(24), 144);
    EXPECT_EQ(AvatarImageDecoder::decode(good, 16).size(), QSize(96, 96));
    EXPECT_TRUE(AvatarImageDecoder::decode(damaged.fileName(), 16).isNull());
}

}  // namespace
