// The composer and the text send on the conversation screen, offscreen, with
// the session's services faked: what is sent for a text, the reply it
// carries, the first message to a person behind the creation dialog, the
// failed sends, giving back what was not sent, the compact bar, the
// recording state, and the emoji panel's edits, deletion and search.
#include "app/features/chat/models/emoji_catalog.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/document_preview.h"
#include "app/features/chat/pages/media_preview_screen.h"
#include "app/features/chat/pages/reply_banner.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/emoji_panel.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/bidi_text_field.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/theme_change.h"

#include "chat/services/active_chat_manager.h"
#include "chat/services/media_path_resolver.h"
#include "chat/state/message_input.h"
#include "chat/state/pending_messages.h"
#include "chat/state/reply_state.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/fake_screen_services.h"
#include "tests/features/chat/shown_texts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Runs the real conversation screen and its composer against a temporary database and faked
// services, then compares what the services were asked to send with what the pending list, the
// reply state and the widgets show. A text typed into the field goes through the screen to the
// services, and the pending entry made for it follows the outcome. The fixture keeps shared
// pointers to the same pending, reply and recording state that the screen works on, so a test can
// change or read it from outside. Tests that need a known conversation first wait for the screen
// to have its chat id. The tests without the fixture cover the reply banner, the emoji panel and
// the emoji catalogue by themselves.
class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The active chat manager is one instance for the whole process. It is cleared before and
        // after a test so that no conversation opened by one test counts as active in the next.
        ActiveChatManager::instance().clear();
        // Both paths given to the resolver are this test's own directory, and the reply test later
        // resolves its media path through the same setup.
        MediaPathResolver::initialize(dir_.path(), dir_.path());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
        pending_ = services_->viewState().pendingMessages();
        reply_ = services_->viewState().replyState();
        recording_ = services_->viewState().messageInput();
    }
    void TearDown() override
    {
        // The screen goes first because it works on the services by reference. The shared state
        // follows, then the services, while the database they were built on is still alive.
        screen_.reset();
        recording_.reset();
        reply_.reset();
        pending_.reset();
        services_.reset();
        ActiveChatManager::instance().clear();
        MediaPathResolver::reset();
    }
    ChatScreen& open(ChatScreenArgs args, int width = 420)
    {
        // The new screen is built before the old one is destroyed, so for a moment both exist on
        // the same services. A test that must not have this resets screen_ first. References taken
        // from an earlier open() end here.
        screen_ = std::make_unique<ChatScreen>(std::move(args), *services_);
        screen_->resize(width, 700);
        screen_->show();
        return *screen_;
    }
    ChatScreen& openChat() { return open({QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt, false, std::nullopt}); }
    ChatScreen& openByPerson() { return open({QStringLiteral("Bob"), std::nullopt, kBob, std::nullopt, false, std::nullopt}); }
    Composer& composer() { return screen_->composer(); }
    BidiTextField& field() { return composer().field(); }
    // Looks the button up by object name inside the composer. The result is null when the name is
    // missing or belongs to a widget that is not a QToolButton.
    QToolButton* button(const char* name) { return composer().findChild<QToolButton*>(QLatin1String(name)); }
    bool shows(const char* name)
    {
        auto* b = composer().findChild<QWidget*>(QLatin1String(name));
        // isVisibleTo asks whether the widget would show if the composer did, so the answer does
        // not depend on the window being on screen yet.
        return b && b->isVisibleTo(&composer());
    }
    // Types the text and presses Enter; true when the send settled.
    bool typeAndEnter(const QString& text)
    {
        field().setPlainText(text);
        // The spy exists before the key is pressed, because the send may settle while the key is
        // still being handled.
        QSignalSpy settled(screen_.get(), &ChatScreen::sendSettled);
        QTest::keyClick(&field(), Qt::Key_Return);
        // wait() reacts only to a signal that comes after it is called. A send that has already
        // settled is therefore looked for first; otherwise the call would sit out its two seconds
        // and report a failure.
        return !settled.isEmpty() || settled.wait(2000);
    }
    const Message* entry(int i = 0) const
    {
        // Gives null beyond the end of the list, so a test can check that no entry was made. The
        // pointer leads into the list itself, so it is fetched again after a send or a clearAll
        // rather than kept.
        return int(pending_->messages().size()) > i ? &pending_->messages()[std::size_t(i)] : nullptr;
    }
    void storeBob()
    {
        // The insert runs as a database task. Waiting for it means the row is there before the
        // test asks for the user.
        db_->run([](ChatDatabaseBase& base) {
               base.users().insert(UsersCompanion::insert(kBob, QStringLiteral("bob"), QStringLiteral("Bob"),
                                                          QStringLiteral("system")));
           }).waitForFinished();
    }
    static Message repliedTo()
    {
        // An image with a caption, so that the preview text, the message type and the media path
        // of a reply can be told apart in the checks.
        Message m = messageRow(3, QStringLiteral("image"));
        m.mediaPath = QStringLiteral("/tmp/photo.jpg");
        m.content = QStringLiteral("the photo");
        return m;
    }

    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
    std::shared_ptr<PendingMessages> pending_;
    std::shared_ptr<ReplyStateNotifier> reply_;
    std::shared_ptr<MessageInput> recording_;
    std::unique_ptr<ChatScreen> screen_;
};

TEST_F(ComposerTest, ATrimmedTextShowsAtOnceAndIsSentWithoutTrackers)
{
    openChat();
    // The screen gets its chat id some time after it is shown. Sending earlier would test the case
    // without a known conversation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
    EXPECT_EQ(composer().objectName(), QStringLiteral("message_input_") + kFixtureChat);
    EXPECT_TRUE(shows("voice"));
    EXPECT_FALSE(shows("send"));

    // Blank text: nothing is sent, the microphone stays, the text stays.
    field().setPlainText(QStringLiteral("   \n \n"));
    EXPECT_TRUE(shows("voice"));
    EXPECT_FALSE(shows("send"));
    QTest::keyClick(&field(), Qt::Key_Return);
    // An absence cannot be waited for, so the event loop gets 20 ms in which a wrongly started
    // send would turn up.
    QTest::qWait(20);
    EXPECT_TRUE(services_->sent.empty());
    EXPECT_EQ(entry(), nullptr);

    // Set once without sending, to see the microphone give way to the send button; typeAndEnter
    // then sets the same text again and sends it.
    field().setPlainText(QStringLiteral("  hi \n"));
    EXPECT_TRUE(shows("send"));
    EXPECT_FALSE(shows("voice"));
    ASSERT_TRUE(typeAndEnter(QStringLiteral("  hi \n")));
    ASSERT_EQ(services_->sent.size(), 1u);
    EXPECT_EQ(services_->sent[0].content, QStringLiteral("hi"));
    EXPECT_EQ(services_->sent[0].conversationId, kFixtureChat);
    EXPECT_EQ(services_->sent[0].recipientId, kBob);
    // The temporary id belongs to the pending entry alone. The service is not handed an id to use.
    EXPECT_FALSE(services_->sent[0].providedMessageId);
    ASSERT_TRUE(entry());
    EXPECT_TRUE(entry()->id.startsWith(QLatin1String("temp_")));
    EXPECT_EQ(entry()->content, QStringLiteral("hi"));
    EXPECT_EQ(entry()->status, QStringLiteral("sending"));
    EXPECT_EQ(entry()->senderId, kAlice);
    EXPECT_EQ(entry()->conversationId, kFixtureChat);
    EXPECT_EQ(entry()->encryptionStatus, QStringLiteral("none"));
    // The entry's sequence number is the one the services supply.
    EXPECT_EQ(entry()->sequenceNumber, services_->sequence);
    // The composer empties and the microphone comes back.
    EXPECT_TRUE(field().toPlainText().isEmpty());
    EXPECT_TRUE(shows("voice"));
    EXPECT_FALSE(shows("send"));

    // Only the tracking parameters go: id=7 belongs to the address and stays, while utm_source and
    // fbclid are cut from both the sent text and the entry.
    ASSERT_TRUE(typeAndEnter(QStringLiteral("see https://shop.com/p?id=7&utm_source=x&fbclid=y")));
    EXPECT_EQ(services_->sent.back().content, QStringLiteral("see https://shop.com/p?id=7"));
    EXPECT_EQ(entry(1)->content, QStringLiteral("see https://shop.com/p?id=7"));

    // Beyond the length limit: the entry shows what the service stores.
    ASSERT_TRUE(typeAndEnter(QString(9000, QLatin1Char('a'))));
    EXPECT_EQ(services_->sent.back().content.size(), 8192);
    EXPECT_EQ(entry(2)->content, services_->sent.back().content);

    // Shift+Enter breaks the line; the send button sends too.
    field().setPlainText(QStringLiteral("one"));
    // Setting a plain text leaves the caret at the start. Without moving it to the end, the line
    // break and "two" would go in before "one".
    QTextCursor end = field().textCursor();
    end.movePosition(QTextCursor::End);
    field().setTextCursor(end);
    QTest::keyClick(&field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&field(), QStringLiteral("two"));
    QSignalSpy settled(screen_.get(), &ChatScreen::sendSettled);
    button("send")->click();
    ASSERT_TRUE(settled.wait(2000));
    EXPECT_EQ(services_->sent.back().content, QStringLiteral("one\ntwo"));
}

TEST_F(ComposerTest, SendingWhileReplyingCarriesTheReplyAndClosesTheBanner)
{
    openChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
    // The reply names the conversation that is open, which is what lets the next send carry it.
    reply_->setReplyingTo(repliedTo(), kFixtureChat, QStringLiteral("Bob"));
    auto* banner = screen_->findChild<ReplyBanner*>(QStringLiteral("replyBanner"));
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    field().setPlainText(QStringLiteral("nice"));
    // Pressed without waiting for the send to settle, because the checks that follow are about
    // what has changed by the time the key press returns.
    QTest::keyClick(&field(), Qt::Key_Return);
    // At once, before the service answers.
    EXPECT_FALSE(reply_->state().isReplying());
    EXPECT_FALSE(banner->isVisible());
    ASSERT_TRUE(entry());
    EXPECT_EQ(entry()->replyToMessageId, messageIdOf(3));
    // The preview is put together from the message type and the caption: an image with the caption
    // "the photo" becomes the photo label followed by that caption.
    EXPECT_EQ(entry()->replyPreview, QStringLiteral("📷 Photo: the photo"));
    ASSERT_EQ(services_->sent.size(), 1u);
    EXPECT_EQ(services_->sent[0].replyToMessageId, messageIdOf(3));
    EXPECT_EQ(services_->sent[0].replyPreviewContent, entry()->replyPreview);
    // The service gets the path as the resolver returns it, so the expected value goes through the
    // same resolver instead of repeating the raw path.
    EXPECT_EQ(services_->sent[0].replyMediaPath, MediaPathResolver::resolve(QStringLiteral("/tmp/photo.jpg")));
    EXPECT_EQ(services_->sent[0].replyMessageType, QStringLiteral("image"));
    EXPECT_FALSE(entry()->replyMediaPath);  // the service's only
}

// The banner's name and quoted text start at its bar as the page reads,
// whatever their own script: a Latin name on an Arabic page too.
TEST(ReplyBannerTest, NameAndQuoteStartAtTheBarWhateverTheScript)
{
    struct Case {
        bool rightToLeft;
        QString sender;
        QString quote;
    };
    for (const Case& c : {Case{true, QStringLiteral("Bob Stone"), QStringLiteral("See you at the shop")},
                          Case{true, QStringLiteral("سارة"), QStringLiteral("إلى اللقاء")},
                          Case{false, QStringLiteral("سارة"), QStringLiteral("إلى اللقاء")},
                          Case{false, QStringLiteral("Bob Stone"), QStringLiteral("See you at the shop")}}) {
        SCOPED_TRACE(c.sender.toStdString() + (c.rightToLeft ? " on a right-to-left page" : " on a left-to-right page"));
        // Set before the banner is built, so that its labels start out with the page's direction.
        // The four cases pair both directions with a Latin and an Arabic text.
        QApplication::setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        ReplyBanner banner;
        banner.resize(480, 60);
        banner.show(c.quote, c.sender, std::nullopt, QStringLiteral("text"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
        int checked = 0;
        for (QLabel* label : banner.findChildren<QLabel*>()) {
            // The banner may hold other labels as well; only the sender's name and the quoted text
            // are measured.
            if (label->text() != c.sender && label->text() != c.quote) continue;
            EXPECT_TRUE(hugsTheLineStart(*label, c.rightToLeft)) << label->text().toStdString();
            ++checked;
        }
        // Without this count the case would pass even if neither label had been found.
        EXPECT_EQ(checked, 2);
    }
    // The direction is shared by the application, so it goes back to left to right for the tests
    // that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ComposerTest, AReplyBegunInAnotherConversationIsNotThisMessagesOwn)
{
    openChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
    // The reply state is one for all conversations and carries the id of the one it was begun in.
    // Here that id is not the open chat's, so the message goes out without a reply and the reply
    // itself is left standing.
    reply_->setReplyingTo(repliedTo(), kFixtureOtherChat, QStringLiteral("Bob"));
    ASSERT_TRUE(typeAndEnter(QStringLiteral("hello")));
    ASSERT_EQ(services_->sent.size(), 1u);
    EXPECT_FALSE(services_->sent[0].replyToMessageId);
    EXPECT_FALSE(entry()->replyToMessageId);
    EXPECT_TRUE(reply_->state().isReplying());  // still the other conversation's
}

TEST_F(ComposerTest, WithoutAConversationToNameNothingIsSentAndTheTextStays)
{
    // A group flag without its conversation, and a chat named by nothing.
    for (ChatScreenArgs args : {ChatScreenArgs{QStringLiteral("Desk"), std::nullopt, kBob, std::nullopt, true, std::nullopt},
                                ChatScreenArgs{QStringLiteral("?"), std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}}) {
        // The second round replaces the first screen. The pending list and the services stay, so
        // the emptiness checked below covers both rounds.
        open(args);
        field().setPlainText(QStringLiteral("hello"));
        QTest::keyClick(&field(), Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_TRUE(services_->sent.empty());
        EXPECT_TRUE(services_->chatsMade.isEmpty());
        EXPECT_EQ(entry(), nullptr);
        // The text has to stay because nothing was sent. A cleared field would lose what the user
        // wrote.
        EXPECT_EQ(field().toPlainText(), QStringLiteral("hello"));
    }
}

TEST_F(ComposerTest, TwoSendsInOneMillisecondGetEntriesOfTheirOwn)
{
    openChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
    const QDateTime frozen = QDateTime::fromMSecsSinceEpoch(1'760'000'000'000);
    // The temporary id is built from the screen's clock. With the clock standing still, two sends
    // get the same millisecond and would get the same id without something more to tell them
    // apart.
    screen_->setClock([frozen] { return frozen; });
    ASSERT_TRUE(typeAndEnter(QStringLiteral("a")));
    ASSERT_TRUE(typeAndEnter(QStringLiteral("b")));
    ASSERT_TRUE(entry(1));
    // The first entry has the plain form, "temp_" and the milliseconds. Only a difference is asked
    // of the second, so the way it is made unique is left open.
    EXPECT_EQ(entry(0)->id, QStringLiteral("temp_1760000000000"));
    EXPECT_NE(entry(0)->id, entry(1)->id);
    // The service now answers false. The outcome finds its entry by id, so with a shared id the
    // failure of the third message would also mark an earlier one.
    services_->sendAnswer = false;
    ASSERT_TRUE(typeAndEnter(QStringLiteral("c")));
    EXPECT_EQ(entry(0)->status, QStringLiteral("sending"));  // only the failed one fails
    EXPECT_EQ(entry(2)->status, QStringLiteral("failed"));
}

TEST_F(ComposerTest, TheFirstMessageToAPersonWaitsBehindTheCreationDialog)
{
    struct Case {
        bool recordLoaded;
        const char* dialogText;
    };
    // Unknown first: once bob is stored, the screen finds his name itself.
    for (const Case c : {Case{false, "Creating encrypted chat with your contact..."},
                         Case{true, "Creating encrypted chat with Bob..."}}) {
        SCOPED_TRACE(c.dialogText);
        if (c.recordLoaded) {
            storeBob();
            QFuture<std::optional<User>> bob = services_->viewState().user(kBob);
            // The dialog can name the person only when the record is loaded, so the round with the
            // name waits for the lookup to finish before the screen opens.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bob.isFinished(); }));
        } else {
            // Drops any user record held for bob, so that this round starts without his name and
            // the dialog speaks of "your contact".
            services_->viewState().invalidateUser(kBob);
        }
        QPromise<Chat> made;
        made.start();
        // The future comes from a promise that has started but has no result. The chat creation
        // therefore hangs until the test adds the chat, and the state in between can be looked at.
        services_->chatCreation = made.future();
        services_->chatsMade.clear();
        services_->sent.clear();
        // The calls recorded by the services and the pending list outlive the screen, so what the
        // first round left is cleared before the second counts again.
        pending_->clearAll();
        openByPerson();
        QSignalSpy initialized(screen_.get(), &ChatScreen::initialized);
        // Waits until the screen has set itself up, and only then checks that it has no chat id.
        // Checked earlier, the id could be absent just because loading was not done.
        ASSERT_TRUE(initialized.wait(2000));
        ASSERT_FALSE(screen_->currentChatId());
        field().setPlainText(QStringLiteral("first"));
        QTest::keyClick(&field(), Qt::Key_Return);
        auto* dialog = screen_->findChild<QDialog*>(QStringLiteral("creatingChatDialog"));
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("creatingChatText"))->text(), QString::fromUtf8(c.dialogText));
        // reject() is what Escape or the window's close button ends in for a QDialog, and it would
        // normally hide the dialog. This one has to stay until the chat creation ends.
        dialog->reject();  // not dismissible
        EXPECT_TRUE(dialog->isVisible());
        // The chat is asked for once, and with the person's id.
        EXPECT_EQ(services_->chatsMade, QStringList{kBob});
        EXPECT_EQ(entry(), nullptr);  // waits for the chat
        // A second send while the chat is made waits too.
        field().setPlainText(QStringLiteral("second"));
        // Called directly, since the modal dialog stands before the window. The text staying in
        // the field shows that this send was not taken up.
        screen_->sendMessage();
        EXPECT_EQ(field().toPlainText(), QStringLiteral("second"));

        Chat chat;
        chat.id = kFixtureChat;
        QSignalSpy settled(screen_.get(), &ChatScreen::sendSettled);
        // The result goes in before finish(), so the waiting send finds a chat when the future
        // ends. From here the first message continues by itself.
        made.addResult(chat);
        made.finish();
        ASSERT_TRUE(settled.wait(2000));
        // findChild finds a hidden dialog too, so this waits until the dialog has been destroyed
        // and not merely closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen_->findChild<QDialog*>(QStringLiteral("creatingChatDialog")); }));
        EXPECT_EQ(screen_->currentChatId(), kFixtureChat);
        EXPECT_EQ(composer().objectName(), QStringLiteral("message_input_") + kFixtureChat);
        ASSERT_TRUE(entry());
        EXPECT_EQ(entry()->conversationId, kFixtureChat);
        // Exactly one: the second text was not queued behind the first and does not follow once
        // the chat exists.
        ASSERT_EQ(services_->sent.size(), 1u);
        EXPECT_EQ(services_->sent[0].content, QStringLiteral("first"));
        EXPECT_EQ(services_->sent[0].conversationId, kFixtureChat);
        EXPECT_EQ(services_->sent[0].recipientId, kBob);
        // Closed inside the round, so that no screen is open while the next round changes the user
        // record and the pending list.
        screen_.reset();
    }
}

TEST_F(ComposerTest, AFailedChatCreationGivesTheTextAndTheReplyBack)
{
    // The future is already finished and holds an exception, so creating the chat fails as soon as
    // the screen looks at the answer.
    services_->chatCreation = QtFuture::makeExceptionalFuture<Chat>(
        std::make_exception_ptr(std::runtime_error("Cannot reach the chat server")));
    openByPerson();
    QSignalSpy initialized(screen_.get(), &ChatScreen::initialized);
    ASSERT_TRUE(initialized.wait(2000));
    reply_->setReplyingTo(repliedTo(), QString(), QStringLiteral("Bob"));
    ASSERT_TRUE(typeAndEnter(QStringLiteral("  hello there ")));
    EXPECT_EQ(entry(), nullptr);
    EXPECT_TRUE(services_->sent.empty());
    // The text comes back as it was typed, with its outer spaces. What is given back is the text
    // from before the trimming that a send applies.
    EXPECT_EQ(field().toPlainText(), QStringLiteral("  hello there "));
    EXPECT_TRUE(shows("send"));
    // The reply was taken off when the send began, so it has to be put back with the text; the id
    // below shows that it is the same message.
    ASSERT_TRUE(reply_->state().isReplying());
    EXPECT_EQ(reply_->state().replyingTo->id, messageIdOf(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen_->findChild<QDialog*>(QStringLiteral("creatingChatDialog")); }));
    EXPECT_FALSE(screen_->currentChatId());
}

TEST_F(ComposerTest, AFirstMediaMessageMovesIntoTheChatMadeForIt)
{
    Message media = messageRow(1, QStringLiteral("image"), -1, kAlice);
    media.id = QStringLiteral("temp_1");
    // The media message already sits in the pending list under a temporary conversation while its
    // chat does not exist yet.
    media.conversationId = QStringLiteral("temp_conversation");
    media.status = QStringLiteral("sending");
    Chat chat;
    chat.id = kFixtureChat;
    services_->chatCreation = QtFuture::makeReadyFuture(chat);
    openByPerson();
    pending_->addPendingMessage(media);
    // Called directly with the entry's id. When the chat arrives, that id tells which pending
    // entry moves from the temporary conversation to the real one.
    screen_->createChatInBackground(kBob, media.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId() == kFixtureChat; }));
    EXPECT_EQ(entry()->conversationId, kFixtureChat);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen_->findChild<QDialog*>(QStringLiteral("creatingChatDialog")); }));

    // Now the creation fails. No chat id comes to move the second entry, so it is marked as failed
    // with the exception's text behind a fixed beginning: "Chat creation failed: " and "offline".
    services_->chatCreation = QtFuture::makeExceptionalFuture<Chat>(std::make_exception_ptr(std::runtime_error("offline")));
    media.id = QStringLiteral("temp_2");
    pending_->addPendingMessage(media);
    screen_->createChatInBackground(kBob, media.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry(1)->status == QLatin1String("failed"); }));
    EXPECT_EQ(entry(1)->failureReason, QStringLiteral("Chat creation failed: offline"));
}

TEST_F(ComposerTest, AFailedSendMarksTheEntryAndTellsWhy)
{
    struct Case {
        const char* name;
        // The answer the service gives to a send: a ready value, or a future holding an exception
        // whose text the screen reads.
        std::optional<QFuture<bool>> reply;
        const char* reason;
        const char* snack;  // none: no card
        QColor color;
        bool arabic = false;
    };
    const Case cases[] = {
        {"refused", QtFuture::makeReadyFuture(false), "Failed to send", nullptr, {}},
        {"auth", QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error(
                     "Authentication not ready - please wait a moment and try again"))),
         "Authentication not ready - please wait a moment and try again",
         "\u23F1\uFE0F Authentication still loading - please wait and try again", QColor(0xFF9800)},
        {"other", QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("disk full"))),
         "disk full", "\u274C Failed to send message: disk full", QColor(0xE53935)},
        {"auth in Arabic", QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error(
                               "Authentication not ready - please wait a moment and try again"))),
         "Authentication not ready - please wait a moment and try again",
         "\u23F1\uFE0F ما زال تسجيل الدخول قيد التحميل - انتظر قليلًا وحاول مرة أخرى", QColor(0xFF9800), true},
        {"other in Arabic", QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("disk full"))),
         "disk full", "\u274C تعذّر إرسال الرسالة: disk full", QColor(0xE53935), true},
    };
    // Puts the language back to English when the test ends, also when an ASSERT leaves it early.
    // The language is shared with the other tests.
    const struct Restore {
        ~Restore() { useLanguage(false); }
    } restore;
    openChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The language is switched while the screen stays open, so the card's words have to be
        // looked up when the send fails.
        useLanguage(c.arabic);
        pending_->clearAll();
        // A card stays up for three seconds, longer than a round takes. The last round's card is
        // removed so that current() cannot return it for this one.
        if (NotificationCard* card = EnhancedSnackBar::current()) delete card;
        services_->sendReply = c.reply;
        ASSERT_TRUE(typeAndEnter(QStringLiteral("hello")));
        ASSERT_TRUE(entry());
        EXPECT_EQ(entry()->status, QStringLiteral("failed"));
        // The reason kept with the entry is the exception's text and is the same in both
        // languages; only the card is translated. In Arabic "disk full" stays as it is inside the
        // Arabic sentence.
        EXPECT_EQ(entry()->failureReason, QString::fromUtf8(c.reason));
        NotificationCard* card = EnhancedSnackBar::current();
        if (!c.snack) {
            EXPECT_EQ(card, nullptr);
            // A round without a card ends here, because the checks below read the card.
            continue;
        }
        ASSERT_TRUE(card);
        EXPECT_EQ(card->message(), QString::fromUtf8(c.snack));
        EXPECT_EQ(card->background(), c.color);
        EXPECT_EQ(card->durationMs(), 3000);
    }
}

TEST_F(ComposerTest, ANarrowBarIsCompactWithoutTheEmojiToggle)
{
    // The screen has two separate limits, one for the bar and one for the field. At 240 both are
    // compact, at 330 only the bar is, and at 420 neither.
    open({QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt, false, std::nullopt}, 240);
    EXPECT_TRUE(composer().isCompact());
    EXPECT_TRUE(composer().isInputCompact());
    EXPECT_EQ(field().placeholderText(), QStringLiteral("Message..."));
    EXPECT_FALSE(shows("emojiToggle"));
    // Resizing the open screen has to switch the placeholder and bring the emoji toggle back
    // without building the composer anew.
    screen_->resize(420, 700);
    EXPECT_FALSE(composer().isCompact());
    EXPECT_FALSE(composer().isInputCompact());
    EXPECT_EQ(field().placeholderText(), QStringLiteral("Type a message..."));
    EXPECT_TRUE(shows("emojiToggle"));
    screen_->resize(330, 700);  // compact bar, room for the full field
    EXPECT_TRUE(composer().isCompact());
    EXPECT_FALSE(composer().isInputCompact());
}

TEST_F(ComposerTest, ARecordingDisablesTheFieldAndTheLockedBarTakesItsPlace)
{
    openChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
    // With a draft in the field there is something to send, so the checks below show that the
    // recording holds the send back and not an empty text.
    field().setPlainText(QStringLiteral("draft"));
    recording_->startRecording();
    EXPECT_FALSE(field().isEnabled());
    EXPECT_FALSE(button("attach")->isEnabled());
    EXPECT_FALSE(button("emojiToggle")->isEnabled());
    QTest::keyClick(&field(), Qt::Key_Return);
    // The button is tried as well as the key, since the two reach the send by different ways.
    screen_->composer().findChild<QToolButton*>(QStringLiteral("send"))->click();
    QTest::qWait(20);
    EXPECT_TRUE(services_->sent.empty());

    field().clear();
    int sentRecording = 0, cancelled = 0;
    // The callbacks only count. They show which button of the locked bar leads to which outcome.
    recording_->setRecordingCallbacks([&] { ++sentRecording; }, [&] { ++cancelled; });
    recording_->lockRecording();
    // 75 seconds is 1 minute 15, written with two digits in both parts: 01:15.
    recording_->updateRecordingDuration(std::chrono::seconds(75));
    auto* bar = composer().findChild<QWidget*>(QStringLiteral("lockedRecordingBar"));
    EXPECT_TRUE(bar->isVisibleTo(&composer()));
    EXPECT_FALSE(composer().findChild<QWidget*>(QStringLiteral("composerInput"))->isVisibleTo(&composer()));
    EXPECT_EQ(composer().findChild<QLabel*>(QStringLiteral("lockedTime"))->text(), QStringLiteral("01:15"));
    ASSERT_TRUE(shows("locked-send"));
    button("locked-send")->click();
    EXPECT_EQ(sentRecording, 1);
    // Back to the field at once.
    EXPECT_FALSE(recording_->state().isRecording);
    EXPECT_FALSE(bar->isVisibleTo(&composer()));
    EXPECT_TRUE(field().isEnabled());

    recording_->startRecording();
    // The callbacks are given again for the second recording, after it has started.
    recording_->setRecordingCallbacks([&] { ++sentRecording; }, [&] { ++cancelled; });
    recording_->lockRecording();
    button("lockedDelete")->click();
    EXPECT_EQ(cancelled, 1);
    // Still 1: deleting a recording must not also send it.
    EXPECT_EQ(sentRecording, 1);
    EXPECT_TRUE(services_->sent.empty());
    // One millisecond short of an hour. The part of a second is dropped and not rounded, so 3599
    // whole seconds give 59:59 instead of 60:00.
    EXPECT_EQ(Composer::formatDuration(std::chrono::milliseconds(3'599'999)), QStringLiteral("59:59"));
}

TEST_F(ComposerTest, TheEmojiPanelClosesFirstOnEscapeAndOnClickingIntoTheField)
{
    openChat();
    button("emojiToggle")->click();
    EXPECT_TRUE(composer().isEmojiPanelVisible());
    auto* area = composer().findChild<QWidget*>(QStringLiteral("emojiArea"));
    EXPECT_TRUE(area->isVisibleTo(&composer()));
    EXPECT_EQ(area->height(), EmojiPanel::panelHeight);
    // A refused leave closes the panel as its effect, so asking again right after is granted.
    EXPECT_FALSE(screen_->requestLeave());  // refused: the panel closes
    EXPECT_FALSE(composer().isEmojiPanelVisible());
    EXPECT_TRUE(screen_->requestLeave());
    // The panel counts as closed at once, but its area stays until the fade is over, so this one
    // is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !area->isVisibleTo(&composer()); }));

    button("emojiToggle")->click();
    // The key goes to the search field inside the panel, which must not keep Escape for itself.
    QTest::keyClick(composer().findChild<QLineEdit*>(QStringLiteral("emojiSearch")), Qt::Key_Escape);
    EXPECT_FALSE(composer().isEmojiPanelVisible());
    QTest::keyClick(screen_.get(), Qt::Key_Escape);  // nothing left to close: it goes on to the page

    button("emojiToggle")->click();
    ASSERT_TRUE(composer().isEmojiPanelVisible());
    // A focus event is sent by hand with the mouse as its reason, which brings the case of a click
    // into the field whether or not the field already has the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&field(), &in);
    EXPECT_FALSE(composer().isEmojiPanelVisible());
}

// Opened with a way back (a conversation that covers where it was opened
// from): the arrow, Escape once nothing else is open, Alt+Left and the
// mouse's back button each go back once. Without one there is no arrow and
// Escape goes on to the page.
TEST_F(ComposerTest, AWayBackByTheArrowEscapeAltLeftAndTheMouseBackButton)
{
    int backs = 0;
    ChatScreenArgs args{QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt, false, std::nullopt};
    // The callback holds the counter by reference, so the counter is declared before the screen is
    // opened.
    args.onBack = [&backs] { ++backs; };
    args.backArrow = true;
    open(args);
    screen_->activateWindow();
    // Key presses that work as shortcuts need an active window, so the test waits for that before
    // it presses any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
    auto* arrow = screen_->findChild<QToolButton*>(QStringLiteral("chatBack"));
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->toolTip(), QStringLiteral("Back"));
    arrow->click();
    // Waited for, because going back may be carried out after the click has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 1; }));

    // The emoji panel closes first; the next Escape goes back.
    button("emojiToggle")->click();
    ASSERT_TRUE(composer().isEmojiPanelVisible());
    QTest::keyClick(screen_.get(), Qt::Key_Escape);
    EXPECT_FALSE(composer().isEmojiPanelVisible());
    // Lets queued events run. A step back that had been queued by mistake would be counted by the
    // next check.
    QTest::qWait(0);
    EXPECT_EQ(backs, 1);
    field().setFocus();
    QTest::keyClick(&field(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 2; })) << backs;

    // With text in the field, Alt+Left has to go back instead of working on the text. The draft is
    // compared afterwards to show it was left alone.
    field().setPlainText(QStringLiteral("draft"));
    QTest::keyClick(&field(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 3; })) << backs;
    EXPECT_EQ(field().toPlainText(), QStringLiteral("draft"));

    // The click lands on the list's viewport, deep inside the screen, so the back button has to
    // work wherever the pointer is and not only on the screen's own surface.
    QWidget* over = screen_->list().viewport();
    QTest::mouseClick(over, Qt::BackButton, {}, over->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 4; })) << backs;
    // The press and the release pass through several widgets. Another turn of the event loop would
    // bring out a second step caused by the same click.
    QTest::qWait(0);
    EXPECT_EQ(backs, 4) << "one click, one step back";

    openChat();
    // openChat() gives neither a callback nor the arrow flag, so no arrow is found and the count
    // stays at 4 after Escape.
    EXPECT_FALSE(screen_->findChild<QToolButton*>(QStringLiteral("chatBack")));
    QTest::keyClick(screen_.get(), Qt::Key_Escape);
    QTest::qWait(0);
    EXPECT_EQ(backs, 4);
}

// Opened inside a page whose list held the focus (the contacts page's side
// panel): the composer takes it, so typing, Escape and Alt+Left reach the
// conversation without a click into it first.
TEST_F(ComposerTest, AConversationOpenedBesideAFocusedListTakesTheKeys)
{
    // Declared before the host window, and therefore still alive when the window and the screen in
    // it are destroyed.
    int backs = 0;
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* list = new QLineEdit(&host);
    row->addWidget(list);
    host.resize(900, 700);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The focus is first put beside the conversation, so the wait below can only succeed if the
    // composer takes it over.
    list->setFocus();
    ChatScreenArgs args{QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt, false, std::nullopt};
    args.onBack = [&backs] { ++backs; };
    // The host owns this screen as its parent and deletes it at the end of the test, before the
    // fixture takes down the services. It does not go through screen_.
    auto* screen = new ChatScreen(std::move(args), *services_, &host);
    row->addWidget(screen, 1);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &screen->composer().field(); }));
    // Sent to whatever holds the focus, as a real key press would be, and not to the field by
    // name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 1; })) << backs;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return backs == 2; })) << backs;
}

// Under the application's style sheet the field draws no frame of its own
// inside the composer's pill, and keeps one line's height focused or not,
// before and after a two-line send.
TEST_F(ComposerTest, TheFieldTakesNoFieldFrameFromTheApplicationStyle)
{
    // The style sheet applies to the whole application. Tying it to an object removes it at the
    // end of the test, also after a failed ASSERT.
    struct AppSheet {
        AppSheet() { qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current())); }
        ~AppSheet() { qApp->setStyleSheet({}); }
    } sheet;
    open({QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt, false, std::nullopt}, 800);
    EXPECT_EQ(field().contentsMargins(), QMargins());
    // The height of the empty field without focus is the measure for the two later checks, so no
    // pixel value is written down.
    const int unfocused = field().height();
    field().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field().hasFocus(); }));
    EXPECT_EQ(field().contentsMargins(), QMargins());
    EXPECT_EQ(field().height(), unfocused);
    // A text of two lines may make the field grow. Once the send has emptied it, the height has to
    // be back at one line.
    ASSERT_TRUE(typeAndEnter(QStringLiteral("first line\nsecond line")));
    EXPECT_EQ(field().height(), unfocused);
}

TEST_F(ComposerTest, AnEmojiReplacesTheSelectionOrGoesInAtTheCaret)
{
    openChat();
    EmojiPanel& panel = composer().emojiPanel();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    // The composer is told of a click into the field before the caret is set, as it would be for a
    // user who clicks and then picks an emoji.
    QCoreApplication::sendEvent(&field(), &in);

    field().setPlainText(QStringLiteral("ab"));
    QTextCursor caret = field().textCursor();
    caret.setPosition(1);
    field().setTextCursor(caret);
    panel.insertEmoji(QStringLiteral("😀"));
    EXPECT_EQ(field().toPlainText(), QStringLiteral("a😀b"));
    // Positions count UTF-16 units. The smiley takes two, so a caret that stood at 1 ends at 3,
    // right behind it and before "b".
    EXPECT_EQ(field().textCursor().position(), 3);

    QTextCursor selection = field().textCursor();
    selection.setPosition(0);
    // Selects from 0 to 3, which is "a" and the whole smiley. The flag that replaces them is two
    // pairs, four units long, so the caret ends at 4.
    selection.setPosition(3, QTextCursor::KeepAnchor);
    field().setTextCursor(selection);
    panel.insertEmoji(QStringLiteral("🇱🇧"));
    EXPECT_EQ(field().toPlainText(), QStringLiteral("🇱🇧b"));
    EXPECT_EQ(field().textCursor().position(), 4);

    // Into an empty text: the send button comes at once.
    field().clear();
    // The microphone shows for the empty text. This makes sure that the change seen below comes
    // from the emoji alone.
    EXPECT_TRUE(shows("voice"));
    panel.insertEmoji(QStringLiteral("👍"));
    EXPECT_TRUE(shows("send"));
    EXPECT_FALSE(shows("voice"));
}

TEST_F(ComposerTest, DeleteTakesAWholeEmojiBeforeTheCaret)
{
    openChat();
    EmojiPanel& panel = composer().emojiPanel();
    // Each of these is one character to the reader but several units in the text: the flag 4, the
    // family 8, the keycap 3, the thumb with its skin tone 4, and the e with its accent 2.
    // Removing a single unit would leave a broken rest.
    for (const char* emoji : {"🇱🇧", "👨‍👩‍👧", "1️⃣", "👍🏽", "e\u0301"}) {
        SCOPED_TRACE(emoji);
        field().setPlainText(QStringLiteral("x") + QString::fromUtf8(emoji));
        QTextCursor end = field().textCursor();
        end.movePosition(QTextCursor::End);
        field().setTextCursor(end);
        panel.deleteLastChar();
        EXPECT_EQ(field().toPlainText(), QStringLiteral("x"));
        // The caret has to end right behind the "x", where the removed character began.
        EXPECT_EQ(field().textCursor().position(), 1);
    }
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&field(), &in);
    field().setPlainText(QStringLiteral("ab🇱🇧"));
    QTextCursor start = field().textCursor();
    // At position 0 nothing stands before the caret. The text must stay whole, although there is a
    // flag at its end that could be deleted.
    start.setPosition(0);
    field().setTextCursor(start);
    panel.deleteLastChar();
    EXPECT_EQ(field().toPlainText(), QStringLiteral("ab🇱🇧"));
    field().clear();
    panel.deleteLastChar();
    EXPECT_TRUE(field().toPlainText().isEmpty());
    // The family emoji is three pairs and two joiners, 8 units, and fills positions 1 to 8. From
    // the "b" at 9 the character before it therefore starts at 1.
    EXPECT_EQ(EmojiCatalog::previousCharacterStart(QStringLiteral("a👨‍👩‍👧b"), 9), 1);
}

// A search that finds nothing says so in the page's language.
TEST(EmojiPanelWords, NothingFoundIsArabic)
{
    for (const bool arabic : {false, true}) {
        useLanguage(arabic);
        QPlainTextEdit field;
        // The panel works on any plain text field and a callback, so it can be tested without a
        // composer or a conversation.
        EmojiPanel panel(&field, [] {});
        QSignalSpy shown(&panel, &EmojiPanel::searchShown);
        // No emoji name matches this text, so the search ends with an empty result and the label
        // takes the place of the list.
        panel.findChild<QLineEdit*>(QStringLiteral("emojiSearch"))->setText(QStringLiteral("qqq"));
        ASSERT_TRUE(shown.wait(3000)) << arabic;
        auto* none = panel.findChild<QLabel*>(QStringLiteral("emojiNoResults"));
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->isVisibleTo(&panel)) << arabic;
        EXPECT_EQ(none->text(), arabic ? QStringLiteral("لم يُعثر على رموز تعبيرية") : QStringLiteral("No emojis found"));
    }
    // Back to English for the tests that follow, since the language is shared.
    useLanguage(false);
}

// Every category tab can be reached beside the 180-pixel search field: in
// the conversation pane of a 1024x600 window (517 px) all eight stand whole;
// in a narrower one the tab bar's arrows show, painted over the cut tab.
TEST(EmojiPanelLayout, EveryCategoryTabCanBeReached)
{
    // The application's style sheet also styles tab bars and buttons, so the widths are measured
    // under it. The object takes it off again when the test ends.
    struct AppSheet {
        AppSheet() { qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current())); }
        ~AppSheet() { qApp->setStyleSheet({}); }
    } sheet;
    for (const bool arabic : {false, true}) {
        useLanguage(arabic);
        for (const int width : {517, 400}) {
            SCOPED_TRACE(testing::Message() << width << (arabic ? " ar" : " en"));
            QPlainTextEdit field;
            EmojiPanel panel(&field, [] {});
            // The panel has no page around it here to take its direction from, so the direction is
            // set to match the language.
            panel.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            panel.resize(width, 310);
            panel.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
            auto* tabs = panel.findChild<QTabBar*>(QStringLiteral("emojiTabs"));
            ASSERT_TRUE(tabs);
            ASSERT_EQ(tabs->count(), 8);
            QList<QToolButton*> arrows;
            // A tab bar keeps its scroll buttons as children even when they are hidden, so only
            // the visible ones count as arrows.
            for (QToolButton* b : tabs->findChildren<QToolButton*>())
                if (b->isVisible()) arrows << b;
            if (width == 517) {
                EXPECT_TRUE(arrows.isEmpty()) << "the tabs need scrolling";
                for (int i = 0; i < tabs->count(); ++i)
                    EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << "tab " << i << " is cut";
                // With all tabs whole there are no arrows to look at, and the check of the picture
                // is for the narrow width only.
                continue;
            }
            ASSERT_EQ(arrows.size(), 2) << "no arrows on a bar that does not fit";
            // The whole bar is grabbed and not the button alone, so that whatever the cut tab
            // paints under the arrow is in the picture too.
            const QImage picture = tabs->grab().toImage();
            for (QToolButton* b : arrows) {
                // The button is a child of the tab bar, so its geometry can be used directly as a
                // place in the bar's picture.
                const QRect r = b->geometry();
                // The arrow is drawn over a ground of the button's own, not over the cut tab.
                const QColor ground = picture.pixelColor(r.topLeft() + QPoint(1, 1));
                int inked = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        inked += std::abs(qGray(picture.pixel(x, y)) - qGray(ground.rgb())) > 30 ? 1 : 0;  // the end's arrow is dimmed
                // A pixel counts when its grey differs from the ground by more than 30. More than
                // four are needed, so a few stray pixels do not pass for an arrow.
                EXPECT_GT(inked, 4) << "an arrow button shows no arrow";
                EXPECT_NE(ground.alpha(), 0) << "the cut tab shows through the arrow button";
            }
        }
    }
    useLanguage(false);
}

TEST_F(ComposerTest, SearchListsByNameAndOnlyTheNewestQueryIsShown)
{
    openChat();
    EmojiPanel& panel = composer().emojiPanel();
    auto* search = composer().findChild<QLineEdit*>(QStringLiteral("emojiSearch"));
    // The list of the category that is open at the start, kept to see it return after the search.
    const QStringList smileys = panel.shownEmojis();
    ASSERT_FALSE(smileys.isEmpty());
    EXPECT_EQ(smileys.first(), QStringLiteral("😀"));

    QSignalSpy shown(&panel, &EmojiPanel::searchShown);
    search->setText(QStringLiteral("grin"));
    EXPECT_TRUE(panel.searching());
    ASSERT_TRUE(shown.wait(3000));
    EXPECT_TRUE(panel.shownEmojis().contains(QStringLiteral("😀")));

    // Typed quickly: the earlier query's answer is dropped.
    shown.clear();
    search->setText(QStringLiteral("gri"));
    search->setText(QStringLiteral("qqq"));
    ASSERT_TRUE(shown.wait(3000));
    // Leaves time for the dropped query to report after all. Only then does a count of 1 say that
    // one answer was shown for two queries.
    QTest::qWait(50);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(panel.shownEmojis().isEmpty());
    auto* none = composer().findChild<QLabel*>(QStringLiteral("emojiNoResults"));
    EXPECT_TRUE(none->isVisibleTo(&panel));
    EXPECT_EQ(none->text(), QStringLiteral("No emojis found"));

    search->clear();
    // Read right after clearing, without waiting: leaving the search brings the category's list
    // back at once.
    EXPECT_EQ(panel.shownEmojis(), smileys);
    // Categories count from 0, so 7 is the last of the eight tabs; the flags are there.
    panel.setCurrentCategory(7);
    EXPECT_TRUE(panel.shownEmojis().contains(QStringLiteral("🇱🇧")));
}

TEST(EmojiCatalog, GroupsAndSearchFollowTheCatalogue)
{
    const std::vector<EmojiCatalog::Emoji>& all = EmojiCatalog::all();
    ASSERT_GT(all.size(), 1500u);
    for (int category = 0; category < EmojiCatalog::categoryCount; ++category)
        EXPECT_FALSE(EmojiCatalog::inCategory(category).empty()) << category;
    // The catalogue answers with indexes into all(). They are turned into the emoji texts here so
    // that the checks can be read.
    const auto texts = [&](const std::vector<int>& found) {
        QStringList out;
        for (int i : found) out << all[std::size_t(i)].text;
        return out;
    };
    // The people groups make the first tab; skin tones have no entries of their own.
    EXPECT_TRUE(texts(EmojiCatalog::inCategory(0)).contains(QStringLiteral("👍")));
    EXPECT_FALSE(texts(EmojiCatalog::inCategory(0)).contains(QStringLiteral("👍🏽")));
    // Capitals make no difference to the search.
    EXPECT_TRUE(texts(EmojiCatalog::search(QStringLiteral("GRIN"), {})).contains(QStringLiteral("😀")));
    // Two words narrow the search together, and a word may be only the beginning of one in the
    // name: "leb" is enough for the flag of Lebanon.
    EXPECT_TRUE(texts(EmojiCatalog::search(QStringLiteral("flag leb"), {})).contains(QStringLiteral("🇱🇧")));
    EXPECT_TRUE(EmojiCatalog::search(QStringLiteral("qqq"), {}).empty());
    EXPECT_TRUE(texts(EmojiCatalog::search(QStringLiteral("zzz"), {})).contains(QStringLiteral("💤")));  // CLDR's name
    // The emoji itself works as a query, and spaces around it are ignored. value(0) gives an empty
    // text when nothing is found, so a miss fails the comparison instead of stopping the program.
    EXPECT_EQ(texts(EmojiCatalog::search(QStringLiteral(" 😀 "), {})).value(0), QStringLiteral("😀"));
    // Only what can be shown is searched.
    std::vector<bool> none(all.size(), false);
    EXPECT_TRUE(EmojiCatalog::search(QStringLiteral("grin"), none).empty());
}

// Which way the send glyph points: its tail is the tall edge, its tip the
// short one.
bool sendArrowPointsRight(const QImage& drawn)
{
    // Converted to a format with 8 bits of alpha, which is what qAlpha reads below. The icon's own
    // format may differ.
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    // Started beyond both ends, so a picture without any ink leaves right at -1 and below left,
    // and the check after the loop reports it.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) left = std::min(left, x), right = std::max(right, x);
    EXPECT_GT(right, left) << "no arrow drawn";
    // Counts the inked pixels in one column, which is the height of the glyph at that place.
    const auto inkRows = [&](int x) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) rows += qAlpha(image.pixel(x, y)) > 128;
        return rows;
    };
    // Measured one column in from either end, where the edges are less blurred. If the left column
    // has 12 inked rows and the right one 2, the tall tail is on the left and the arrow points
    // right.
    return inkRows(left + 1) > inkRows(right - 1);
}

// Every send button of the chat points the reading way: right on an English
// page, left on an Arabic one, and turns with a language switch while open.
TEST_F(ComposerTest, EverySendArrowPointsTheReadingWay)
{
    QTemporaryDir files;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString picturePath = files.filePath(QStringLiteral("p.png"));
    // The media preview opens a picture from disk, so a real file is written for it first.
    ASSERT_TRUE(picture.save(picturePath));
    // Draws the icon at the size the button uses, so what is measured is the glyph as it appears
    // there.
    const auto iconOf = [](QToolButton* b) { return b->icon().pixmap(b->iconSize()).toImage(); };
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "Arabic page" : "English page");
        useLanguage(rtl);
        openChat();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
        field().setPlainText(QStringLiteral("hi"));
        QToolButton* send = button("send");
        ASSERT_TRUE(send && shows("send"));
        // The arrow has to point right exactly when the page is not right to left, which is why
        // the result is compared with !rtl.
        EXPECT_EQ(sendArrowPointsRight(iconOf(send)), !rtl) << "composer";

        MediaPreviewScreen media({{picturePath, false}}, {}, {});
        auto* mediaSend = media.findChild<QToolButton*>(QStringLiteral("mediaPreviewSend"));
        ASSERT_TRUE(mediaSend);
        EXPECT_EQ(sendArrowPointsRight(iconOf(mediaSend)), !rtl) << "media preview";

        DocumentPreviewScreen document(files.filePath(QStringLiteral("a.pdf")), QStringLiteral("a.pdf"),
                                       QStringLiteral("application/pdf"), 2048, {});
        auto* documentSend = document.findChild<QLabel*>(QStringLiteral("documentPreviewSendIcon"));
        ASSERT_TRUE(documentSend);
        // The document preview draws its arrow in a label and not as a button's icon, so the
        // picture is read from the label.
        EXPECT_EQ(sendArrowPointsRight(documentSend->pixmap().toImage()), !rtl) << "document preview";

        // The language switched while the conversation is open.
        useLanguage(!rtl);
        // Delivers the change events that the switch has queued for the open widgets, so the
        // arrows are turned before they are read.
        QCoreApplication::sendPostedEvents();
        // The language is now the opposite of this round's, so the expectation turns as well: a
        // round begun in Arabic now has an English page and an arrow to the right.
        EXPECT_EQ(sendArrowPointsRight(iconOf(send)), rtl) << "composer after a switch";
        EXPECT_EQ(sendArrowPointsRight(documentSend->pixmap().toImage()), rtl) << "document preview after a switch";
        // Closed here, so that the next round builds its screen under its own language and does
        // not reuse one that was switched.
        screen_.reset();
    }
    useLanguage(false);

    // A theme applied while the composer shows: the arrow takes its colour.
    const ThemeData before = AppTheme::current();
    openChat();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->currentChatId().has_value(); }));
    field().setPlainText(QStringLiteral("hi"));
    QToolButton* send = button("send");
    ASSERT_TRUE(send);
    const auto strongest = [&] {
        const QImage image = iconOf(send).convertToFormat(QImage::Format_ARGB32);
        QColor best;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) best = image.pixelColor(x, y);
        return best;
    };
    // Picks a theme that differs from the one in use, dark or otherwise, so that applying it is a
    // real change.
    const ThemeData other =
        before.option == AppThemeOption::dark ? AppTheme::oceanBlueTheme() : AppTheme::darkTheme();
    ThemeChange::apply(other);
    // Read without running the event loop in between, so the arrow must already have the new
    // colour when apply() returns.
    EXPECT_EQ(strongest(), other.scheme.onPrimary) << "after a theme switch";
    EXPECT_TRUE(sendArrowPointsRight(iconOf(send)));
    ThemeChange::apply(before);
}

}  // namespace
