// The view-state container over a real chat database: the user lookup's
// repeats on a hand-driven clock, shared live queries, the conversation list
// following the messaging service, and auto-released entries.
#include "chat/database/chat_queries.h"
#include "chat/state/chat_input.h"
#include "chat/state/chat_scroll.h"
#include "chat/state/chat_ui.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/pending_chat_selection.h"
#include "chat/state/pending_messages.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/state/screen_wake_lock.h"

#include "tests/chat/support/fake_status_clock.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;
using namespace orvo::chat;

namespace {

const QString kLookupUser = QStringLiteral("dddddddd-0000-4000-8000-000000000004");

// Stands in for the screen lock that ChatViewState requires, so the tests leave the real screen
// alone.
class IdleWakeLock final : public ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

class ChatViewStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        state_ = std::make_unique<ChatViewState>(
            ChatViewState::Services{*db_, messaging_, wakeLock_, clock_, &bookkeeping_});
    }
    // Waits until the lookup has read and armed its next wait (or finished).
    void waitForRead(const QFuture<std::optional<User>>& lookup)
    {
        // The database read finishes in real time while the waits run on the hand-driven clock.
        // Advancing before the next wait is armed would make that wait start from the later time,
        // and the expected due times would no longer match.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock_.nextDue().has_value() || lookup.isFinished(); }));
    }
    void storeUser()
    {
        // Waits for the write, so the row is there before a test moves the clock on.
        ChatQueries(*db_).upsertUser(UsersCompanion::insert(kLookupUser, QStringLiteral("mona"), QStringLiteral("Mona"), QStringLiteral("system"))).waitForFinished();
    }

    // Declared first and so destroyed last: the database is closed before its folder is removed.
    QTemporaryDir dir_;
    test::FakeStatusClock clock_;
    // Built from clock_, which must therefore be declared above it.
    ProviderMemoryManager bookkeeping_{clock_};
    MessagingServiceRegistry messaging_;
    IdleWakeLock wakeLock_;
    std::unique_ptr<ChatDatabase> db_;
    // Holds references to the members above, so it comes last and is destroyed before them.
    std::unique_ptr<ChatViewState> state_;
};

TEST_F(ChatViewStateTest, AUserStoredAfterTheFirstReadIsFoundByTheSecondRepeat)
{
    const QFuture<std::optional<User>> lookup = state_->user(kLookupUser);
    waitForRead(lookup);
    EXPECT_EQ(clock_.nextDue(), clock_.nowMs() + 500);
    clock_.advance(500);
    waitForRead(lookup);
    // Each wait is 500 ms longer than the one before: 500 ms after the first read, 1000 ms after
    // the second.
    EXPECT_EQ(clock_.nextDue(), clock_.nowMs() + 1000);
    clock_.advance(700);
    storeUser();  // 1.2 s after the first read
    // 700 + 300 completes the 1000 ms wait, so the third read takes place 1.5 s after the first
    // and finds the user stored at 1.2 s.
    clock_.advance(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.isFinished(); }));
    ASSERT_TRUE(lookup.result().has_value());
    EXPECT_EQ(lookup.result()->id, kLookupUser);
    // Once the user is found, no further wait may be left armed.
    EXPECT_FALSE(clock_.nextDue().has_value());
}

TEST_F(ChatViewStateTest, AUserNeverStoredGivesNoneAfterFiveRepeats)
{
    const QFuture<std::optional<User>> lookup = state_->user(kLookupUser);
    qint64 waited = 0;
    for (int repeat = 1; repeat <= ChatViewState::userLookupRepeats; ++repeat) {
        waitForRead(lookup);
        ASSERT_FALSE(lookup.isFinished());
        // Steps of 500, 1000, 1500, 2000 and 2500 ms, 7500 ms in all. The lookup must still be
        // open before each of them.
        clock_.advance(repeat * 500);
        waited += repeat * 500;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.isFinished(); }));
    EXPECT_FALSE(lookup.result().has_value());
    EXPECT_EQ(waited, 7500);
    // Shared until invalidated; then read again.
    EXPECT_TRUE(state_->user(kLookupUser).isFinished());
    storeUser();
    // Drops the shared answer, here the finished "none", so that the next call reads the database
    // again.
    state_->invalidateUser(kLookupUser);
    // A new future is needed; the earlier one keeps its empty result.
    const auto again = state_->user(kLookupUser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isFinished(); }));
    EXPECT_TRUE(again.result().has_value());
}

TEST_F(ChatViewStateTest, ReadersOfOneChatsMessagesShareOneLiveQuery)
{
    const QString chat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
    LiveList<Message>& first = state_->messagesStream(chat);
    LiveList<Message>& second = state_->messagesStream(chat);
    // Compares addresses: the same chat must give the same object, another chat a different one.
    EXPECT_EQ(&first, &second);
    EXPECT_NE(&first, &state_->messagesStream(QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002")));
    // No value means not read yet, while an empty list means read and without messages. The two
    // must not be confused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.list().has_value(); }));
    EXPECT_TRUE(first.list()->empty());
}

TEST_F(ChatViewStateTest, TheConversationListFollowsTheMessagingServiceStartingAndStopping)
{
    // Asked for while the service is still stopped, so the later checks see this same list react
    // to the start.
    LiveList<Chat>& list = state_->conversationList();
    db_->run([](ChatDatabaseBase& base) {
           base.connection().exec("INSERT INTO chats (id, type, participant_ids, notification_settings, admin_ids, "
                                  "permissions) VALUES ('c1', 'direct', '[]', '{}', '[]', '{}')");
       }).waitForFinished();
    // Gives an update that is already queued its chance to arrive. The list must stay without a
    // value even though the chat is now stored.
    QCoreApplication::processEvents();
    EXPECT_FALSE(list.list().has_value());

    messaging_.setRunning(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.list().has_value(); }));
    // The chat was stored before the start, so the list has to read what is already there and not
    // just wait for changes.
    EXPECT_EQ(list.list()->size(), 1u);

    messaging_.setRunning(false);
    // Checked without waiting: stopping the service clears the list at once.
    EXPECT_FALSE(list.list().has_value());
}

TEST_F(ChatViewStateTest, AutoReleasedEntriesGoWithTheirLastUser)
{
    std::shared_ptr<PendingMessages> pending = state_->pendingMessages();
    EXPECT_EQ(state_->pendingMessages(), pending);
    pending->addPendingMessage(Message{});
    // Drops the last owner. The next call has to create a new object, which is why the message
    // added above is gone.
    pending.reset();
    EXPECT_TRUE(state_->pendingMessages()->messages().empty());

    auto scroll = state_->chatScroll(QStringLiteral("mount_1"));
    auto header = state_->chatUI();
    // The bookkeeping name includes the argument, so each mount has an entry of its own.
    EXPECT_TRUE(bookkeeping_.contains(QStringLiteral("chat_scroll:mount_1")));
    EXPECT_TRUE(bookkeeping_.contains(QStringLiteral("chat_ui")));
    EXPECT_EQ(state_->chatScroll(QStringLiteral("mount_1")), scroll);
    EXPECT_NE(state_->chatScroll(QStringLiteral("mount_2")), scroll);
    scroll.reset();
    header.reset();
    EXPECT_FALSE(bookkeeping_.contains(QStringLiteral("chat_scroll:mount_1")));
    EXPECT_FALSE(bookkeeping_.contains(QStringLiteral("chat_ui")));
}

TEST_F(ChatViewStateTest, TheComposersTextFollowsItsDocumentWhichGoesWithItsLastUser)
{
    std::shared_ptr<ChatInput> composer = state_->chatInput();
    EXPECT_EQ(state_->chatInput(), composer);
    // A QPointer turns null when the document is deleted, which lets the end of the test see that
    // without owning it.
    QPointer<QTextDocument> document = composer->state().controller;
    ASSERT_TRUE(document);
    EXPECT_EQ(composer->state().text, QString());
    QSignalSpy published(composer.get(), &ChatInput::stateChanged);
    // Edits the document directly and not through the composer, so the text can only change if the
    // composer follows its document.
    QTextCursor(document.data()).insertText(QStringLiteral("see you "));
    EXPECT_EQ(composer->state().text, QStringLiteral("see you "));  // untrimmed
    EXPECT_EQ(published.count(), 1);
    composer->clearText();
    EXPECT_EQ(composer->state().text, QString());
    EXPECT_EQ(document->toPlainText(), QString());
    // One signal for the insertion and one for the clearing, although clearing alters both the
    // text and the document.
    EXPECT_EQ(published.count(), 2);
    composer->clearText();  // already empty: nothing new
    EXPECT_EQ(published.count(), 2);
    composer.reset();
    EXPECT_FALSE(document);
    // Asking again after the release creates a composer with a document of its own.
    EXPECT_NE(state_->chatInput()->state().controller, nullptr);
}

TEST_F(ChatViewStateTest, APendingChatSelectionIsKeptUntilTheLayoutClearsIt)
{
    PendingChatSelection& selection = state_->pendingChatSelection();
    EXPECT_FALSE(selection.value().has_value());
    QSignalSpy changed(&selection, &PendingChatSelection::changed);
    const QVariantMap asked{{QStringLiteral("chatId"), QVariant()},
                            {QStringLiteral("contactName"), QStringLiteral("Rana")},
                            {QStringLiteral("contactId"), QStringLiteral("u-7")}};
    selection.set(asked);
    // Setting an equal value again must not signal, so the count stays at 1.
    selection.set(asked);
    EXPECT_EQ(changed.count(), 1);
    // Reading does not use the selection up: it is still there until it is set to nullopt.
    EXPECT_EQ(state_->pendingChatSelection().value(), std::optional(asked));
    selection.set(std::nullopt);
    EXPECT_FALSE(selection.value().has_value());
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
