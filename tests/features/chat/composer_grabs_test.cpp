// Grabs of the composer (ORVO_SCREENSHOTS) on the conversation screen: a
// text typed, the emoji panel and a search in it, Arabic with a second
// English line, a narrow bar, a locked recording and the creation dialog of
// a first message. Each also checks what it shows.
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/emoji_panel.h"
#include "app/widgets/bidi_text_field.h"

#include "chat/state/message_input.h"

#include "tests/features/chat/fake_screen_services.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPromise>
#include <QTextBlock>
#include <QTextLayout>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Drives a real ChatScreen over a temporary chat database and faked services, asserts what the
// composer shows and hands the window to grabToPng. SetUp stores three messages, shown() opens and
// exposes a screen, and settle() lets a fade finish and moves the list to its end before a grab.
// The screen uses the services by reference and the services are built on the database, so a
// test's own screen has to be gone before the fixture's members are. The first-message test holds
// its future open so that the dialog is still up when it is grabbed.
class ComposerGrabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
        std::vector<Message> rows;
        for (int n = 1; n <= 3; ++n) {
            Message m = messageRow(n, QStringLiteral("text"), -1, n == 2 ? kAlice : kBob);
            // The times rise with the message number and stay in the past: message 1 is 9 minutes
            // old, message 3 is 7 minutes old.
            m.createdAt = sql::DateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - (10 - n) * 60, true);
            rows.push_back(m);
        }
        rows[0].content = QStringLiteral("Are the invoices ready?");
        rows[1].content = QStringLiteral("Almost, sending them in a minute.");
        rows[2].content = QStringLiteral("مرحبا، شكرا!");
        storeMessages(*db_, rows);
    }
    // The layout direction belongs to the whole application, so the right-to-left page of the
    // Arabic test would otherwise carry over into the tests after it.
    void TearDown() override { QApplication::setLayoutDirection(Qt::LeftToRight); }
    std::unique_ptr<ChatScreen> shown(ChatScreenArgs args, QSize size)
    {
        auto screen = std::make_unique<ChatScreen>(std::move(args), *services_);
        screen->resize(size);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        if (args.chatId) { EXPECT_TRUE(QTest::qWaitFor([&] { return screen->entries().rowCount() >= 3; }, 5000)); }
        QCoreApplication::processEvents();
        return screen;
    }
    static ChatScreenArgs direct(const QString& name) { return {name, kFixtureChat, kBob, std::nullopt, false, std::nullopt}; }
    static void settle(ChatScreen& screen)
    {
        // The panel's fade is 200 ms.
        QTest::qWait(Composer::fadeMs + 50);
        // Scrolled after the wait, not before it, so that a layout change during the fade cannot
        // leave the list short of its end in the grab.
        screen.list().scrollToBottom();
        QCoreApplication::processEvents();
    }

    // Typed as a keyboard would, one character a key (any script).
    static void type(QWidget& field, const QString& text)
    {
        // Goes by UTF-16 unit. The Arabic and Latin letters typed here take one unit each; an
        // emoji outside the basic plane would arrive as two key events.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(&field, &press);
        }
    }

    // Members are destroyed from the last to the first: the services, then the database they use,
    // then the directory that holds its file.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
};

TEST_F(ComposerGrabsTest, TypedTextAndTheEmojiPanel)
{
    auto screen = shown(direct(QStringLiteral("Bob")), {600, 760});
    Composer& composer = screen->composer();
    EXPECT_EQ(composer.field().placeholderText(), QStringLiteral("Type a message..."));
    grabToPng(screen.get(), QStringLiteral("composer_empty"));
    composer.field().setPlainText(QStringLiteral("The invoices for March are attached 👍"));
    EXPECT_TRUE(composer.findChild<QWidget*>(QStringLiteral("send"))->isVisible());
    grabToPng(screen.get(), QStringLiteral("composer_english"));

    composer.toggleEmojiPanel();
    settle(*screen);
    EXPECT_EQ(composer.findChild<QWidget*>(QStringLiteral("emojiArea"))->height(), EmojiPanel::panelHeight);
    grabToPng(screen.get(), QStringLiteral("composer_emoji_panel"));
    // Watching starts before the text is set, so the answer to this search cannot be missed.
    QSignalSpy shownResults(&composer.emojiPanel(), &EmojiPanel::searchShown);
    composer.findChild<QLineEdit*>(QStringLiteral("emojiSearch"))->setText(QStringLiteral("cat"));
    ASSERT_TRUE(shownResults.wait(3000));
    EXPECT_FALSE(composer.emojiPanel().shownEmojis().isEmpty());
    grabToPng(screen.get(), QStringLiteral("composer_emoji_search"));
}

TEST_F(ComposerGrabsTest, ArabicWithAnEnglishSecondLine)
{
    // Set before the screen is built, so the page is laid out right to left from the start.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto screen = shown(direct(QStringLiteral("بوب")), {600, 760});
    BidiTextField& field = screen->composer().field();
    field.setFocus();
    type(field, QStringLiteral("مرحبا، الفواتير جاهزة"));
    // Shift+Return breaks the line. Return alone, further down, sends the text.
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    type(field, QStringLiteral("Invoice INV-2041 ready"));
    EXPECT_EQ(field.direction(), BidiTextField::Direction::rightToLeft);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("مرحبا، الفواتير جاهزة\nInvoice INV-2041 ready"));
    QCoreApplication::processEvents();
    // Both lines stand at the right edge, the English one too.
    for (QTextBlock block = field.document()->firstBlock(); block.isValid(); block = block.next())
        EXPECT_GT(block.layout()->lineAt(0).naturalTextRect().right(), field.viewport()->width() - 24) << block.text().toStdString();
    EXPECT_GE(field.height(), 2 * field.fontMetrics().lineSpacing());
    grabToPng(screen.get(), QStringLiteral("composer_arabic_typed"));
    QSignalSpy settled(screen.get(), &ChatScreen::sendSettled);
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(settled.wait(2000));
    ASSERT_EQ(services_->sent.size(), 1u);
    EXPECT_EQ(services_->sent[0].content, QStringLiteral("مرحبا، الفواتير جاهزة\nInvoice INV-2041 ready"));
    settle(*screen);
    grabToPng(screen.get(), QStringLiteral("composer_arabic_sent"));
}

TEST_F(ComposerGrabsTest, NarrowAndLockedRecording)
{
    auto narrow = shown(direct(QStringLiteral("Bob")), {240, 600});
    EXPECT_EQ(narrow->composer().field().placeholderText(), QStringLiteral("Message..."));
    EXPECT_FALSE(narrow->composer().findChild<QWidget*>(QStringLiteral("emojiToggle"))->isVisible());
    grabToPng(narrow.get(), QStringLiteral("composer_narrow"));
    // Both screens would share the one view state of the fixture's services, so the narrow one is
    // closed before the next opens.
    narrow.reset();

    auto screen = shown(direct(QStringLiteral("Bob")), {600, 600});
    std::shared_ptr<MessageInput> recording = services_->viewState().messageInput();
    recording->startRecording();
    recording->lockRecording();
    // 83 seconds is 1 minute 23, which gives the grab a time with both parts filled.
    recording->updateRecordingDuration(std::chrono::seconds(83));
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->composer().findChild<QWidget*>(QStringLiteral("lockedRecordingBar"))->isVisible());
    grabToPng(screen.get(), QStringLiteral("composer_locked_recording"));
    // The recording state belongs to the services and not to the screen, so it is ended here
    // before the screen goes.
    recording->cancelRecording();
}

TEST_F(ComposerGrabsTest, TheFirstMessageWaitsBehindTheDialog)
{
    QPromise<Chat> made;
    // Started but not finished, the promise keeps the chat creation pending, and the dialog stays
    // up for as long as the test needs it.
    made.start();
    services_->chatCreation = made.future();
    auto screen = shown({QStringLiteral("Carol"), std::nullopt, kBob, std::nullopt, false, std::nullopt}, {600, 600});
    ASSERT_FALSE(screen->currentChatId());
    screen->composer().field().setPlainText(QStringLiteral("Hello Carol"));
    screen->sendMessage();
    auto* dialog = screen->findChild<QDialog*>(QStringLiteral("creatingChatDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    grabToPng(dialog, QStringLiteral("composer_creating_chat_dialog"));
    made.finish();  // no chat: the text goes back
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->composer().field().toPlainText() == QLatin1String("Hello Carol"); }));
}

}  // namespace
