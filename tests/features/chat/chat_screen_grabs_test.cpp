// Grabs of the conversation screen (ORVO_SCREENSHOTS) over a real chat
// database: English and Arabic texts, mixed, emoji-only, a long text, a
// reply, a forward with caption, a system line, pictures, voice, a document
// and delivery marks; wide, narrow and right-to-left; a group whose member
// was removed. Each also checks what it shows.
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/widgets/conversation_list_view.h"

#include "tests/features/chat/fake_screen_services.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Builds fifteen messages, numbered 1 to 15 in the order they are added, and returns them without
// touching the database. The tests depend on those numbers: message 2 is the one quoted by the
// reply, and message 15 is Alice's newest. Adding or moving a row shifts every later number and
// changes the expected row count.
std::vector<Message> showcase()
{
    std::vector<Message> rows;
    int n = 0;
    // The returned pointer leads into the vector, and the next add may reallocate it. Set any
    // extra fields before adding another row, as the reply, forward and document rows do.
    const auto add = [&](const QString& type, const QString& content, const QString& sender, qint64 minutesAgo) {
        Message m = messageRow(++n, type, 1'710'000'000 - minutesAgo * 60, sender);
        // Ages are counted back from the current clock, so the rows stay equally old whenever the
        // test runs. For example, 26 * 60 minutes gives a time 93,600 seconds ago.
        m.createdAt = sql::DateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - minutesAgo * 60, true);
        // Media rows pass an empty string, which is stored as no content at all rather than as
        // empty text.
        if (content.isEmpty()) m.content.reset();
        else m.content = content;
        rows.push_back(m);
        return &rows.back();
    };
    add("system", QStringLiteral("Carol created the group\nWelcome to the order desk"), kBob, 3 * 24 * 60);
    add("text", QStringLiteral("Hello Alice, the books arrived this morning."), kBob, 2 * 24 * 60);
    add("text", QStringLiteral("مرحبا! هل يمكنك إرسال الفاتورة اليوم؟"), kBob, 26 * 60);
    add("text", QStringLiteral("12 مرحبا and thanks for invoice INV-2041"), kAlice, 25 * 60)->status = QStringLiteral("read");
    add("text", QStringLiteral("👍👍👍"), kBob, 90);
    QStringList lines;
    for (int i = 1; i <= 30; ++i) lines << QStringLiteral("Line %1 of the delivery list").arg(i);
    add("text", lines.join(QLatin1Char('\n')), kBob, 80);
    Message* reply = add("text", QStringLiteral("Yes, Tuesday works for us."), kAlice, 70);
    reply->replyToMessageId = messageIdOf(2);
    // The preview repeats the text of message 2 by hand, so a change to one must be made in the
    // other.
    reply->replyPreview = QStringLiteral("Hello Alice, the books arrived this morning.");
    reply->status = QStringLiteral("delivered");
    Message* forward = add("text", QStringLiteral("Look at this\n\nThe school trip is moved to Friday."), kBob, 60);
    forward->isForwarded = true;
    // Three pictures with the same sender and the same age are shown as a single row, which turns
    // 15 messages into 13 rows.
    add("image", QString(), kBob, 50);
    add("image", QString(), kBob, 50);
    add("image", QString(), kBob, 50);
    add("voice", QString(), kAlice, 40)->status = QStringLiteral("read");
    Message* doc = add("document", QString(), kBob, 30);
    doc->originalFilename = QStringLiteral("invoice-2041.pdf");
    add("text", QStringLiteral("See https://example.org/orders/2041"), kBob, 5);
    add("text", QStringLiteral("On my way 🚚"), kAlice, 1)->status = QStringLiteral("failed");
    return rows;
}

class ChatScreenGrabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
        storeMessages(*db_, showcase());
    }
    // The layout direction belongs to the whole application, so it is put back here even when a
    // test stops early on a failed assertion.
    void TearDown() override { QApplication::setLayoutDirection(Qt::LeftToRight); }
    std::unique_ptr<ChatScreen> shown(ChatScreenArgs args, QSize size)
    {
        auto screen = std::make_unique<ChatScreen>(std::move(args), *services_);
        screen->resize(size);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        // Rows arrive after the screen is shown, so this polls for up to five seconds. EXPECT is
        // used because ASSERT cannot return from a function that gives back a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->entries().rowCount() >= 13; }, 5000));
        // Scrolling has to come after the rows are there, otherwise there would be no bottom to go
        // to.
        screen->list().scrollToBottom();
        QCoreApplication::processEvents();
        return screen;
    }
    static ChatScreenArgs direct(const QString& name) { return {name, kFixtureChat, kBob, std::nullopt, false, std::nullopt}; }

    // Members are destroyed in reverse order: the services go before the database they refer to,
    // and the database before the folder holding its file.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
};

TEST_F(ChatScreenGrabsTest, EnglishWideAndNarrow)
{
    auto wide = shown(direct(QStringLiteral("Bob")), {900, 820});
    EXPECT_EQ(wide->entries().rowCount(), 13);  // three pictures make one burst
    grabToPng(wide.get(), QStringLiteral("chat_screen_english_wide"));
    wide->list().scrollByPixels(900);
    QCoreApplication::processEvents();
    grabToPng(wide.get(), QStringLiteral("chat_screen_english_scrolled"));
    auto narrow = shown(direct(QStringLiteral("Bob")), {330, 700});
    // The bubbles' limit follows the list: 330 - 32 = 298, kept to 280.
    EXPECT_LE(narrow->list().rowLayout(0).bubbleRect().width(), 280);
    grabToPng(narrow.get(), QStringLiteral("chat_screen_narrow"));
}

TEST_F(ChatScreenGrabsTest, ArabicMirrorsTheSides)
{
    // Set before the screen is built, so that its first layout is already mirrored.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto screen = shown(direct(QStringLiteral("بوب")), {600, 820});
    // Own messages sit at the leading (left) edge of a right-to-left screen.
    const int own = screen->entries().rowOfMessage(messageIdOf(15));
    // A negative row means the message was not found, and the test must stop before asking for
    // that row's layout.
    ASSERT_GE(own, 0);
    EXPECT_LT(screen->list().rowLayout(own).bubbleRect().left(), 20);
    grabToPng(screen.get(), QStringLiteral("chat_screen_arabic"));
}

TEST_F(ChatScreenGrabsTest, AGroupMemberRemoved)
{
    // A group leaves the second and third arguments empty and passes its id fourth, with true
    // after it. The id is the same fixture chat, so the same stored messages appear.
    auto screen = shown({QStringLiteral("Order desk"), std::nullopt, std::nullopt, kFixtureChat, true, std::nullopt}, {600, 700});
    // The change is sent while the screen is already open, so this covers the live update and not
    // only the state at opening.
    services_->membershipChanged(false);
    QCoreApplication::processEvents();
    auto* banner = screen->findChild<QLabel*>(QStringLiteral("chatNotMember"));
    ASSERT_TRUE(banner);
    // Finding the label only proves that it exists; a hidden one would be found too, so visibility
    // is checked separately.
    EXPECT_TRUE(banner->isVisible());
    grabToPng(screen.get(), QStringLiteral("chat_screen_group_removed"));
}

}  // namespace
