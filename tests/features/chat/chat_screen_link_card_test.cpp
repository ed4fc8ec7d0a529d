// The link preview card in the conversation screen's text bubbles, offscreen,
// over a real page server on 127.0.0.1 that the test's address policy admits:
// the card appears once the page is read (the rows re-laid out then), one
// request serves two messages with the same link, and a tap on the card asks
// before opening the normalised link. Grabs (ORVO_SCREENSHOTS): English and
// an Arabic page in a right-to-left screen.
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/widgets/conversation_list_view.h"

#include "chat/link_preview/link_page_reader.h"
#include "chat/link_preview/link_preview_provider.h"
#include "chat/services/active_chat_manager.h"

#include "tests/chat/link_preview/link_fixture.h"
#include "tests/features/chat/fake_screen_services.h"
#include "tests/support/screenshot.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Paints a diagonal gradient from green to amber and encodes it as PNG in memory. The fill must
// cover the full 600 by 280 area, because a new QImage starts with undefined pixels. Painting is
// ended before saving, and the format is named because a buffer has no file name to take it from.
QByteArray picturePng()
{
    QImage image(600, 280, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 600, 280);
    fill.setColorAt(0, QColor(0x2e, 0x7d, 0x32));
    fill.setColorAt(1, QColor(0xf9, 0xa8, 0x25));
    painter.fillRect(image.rect(), fill);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ChatScreenLinkCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The manager is one instance shared by the whole process, so a chat left active by
        // another test is cleared before this one starts and again at the end.
        ActiveChatManager::instance().clear();
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
        pages_.admitted.route("/pic.png", PageReply{200, "image/png", {}, picturePng(), {}, 0});
        provider_ = std::make_unique<LinkPreviewProvider>(std::make_shared<LinkPageReader>(pages_.settings()));
        // The services get a plain pointer while the fixture keeps ownership, so the provider has
        // to stay alive as long as the services may use it.
        services_->previews = provider_.get();
    }
    void TearDown() override
    {
        // Released by hand because the provider is declared last and would otherwise be destroyed
        // first, leaving the services with a dangling pointer.
        services_.reset();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        ActiveChatManager::instance().clear();
    }
    // Sets what the order page answers. Call it before openWithLinks, so the page is in place when
    // the screen looks up the link. The title and description go into quoted attributes unescaped,
    // so they must not contain double quotes. The picture address is relative and has to be
    // resolved against the page's own address.
    void servePage(const QByteArray& title, const QByteArray& description)
    {
        pages_.admitted.route("/order", PageReply::html(pageWithHead(
                                            "<meta property=\"og:title\" content=\"" + title + "\">"
                                            "<meta property=\"og:description\" content=\"" + description + "\">"
                                            "<meta property=\"og:image\" content=\"/pic.png\">")));
    }
    // Bob's texts: a greeting, then the link twice (once with a full stop after it).
    std::unique_ptr<ChatScreen> openWithLinks(const QString& name, QSize size)
    {
        std::vector<Message> rows{messageRow(1), messageRow(2), messageRow(3)};
        rows[0].content = QStringLiteral("Good morning, the list for the spring term is ready.");
        // The full stop touches the address on purpose. cardsShown expects the same link for this
        // row as for the next one, so it fails if the stop is taken as part of the address.
        rows[1].content = QStringLiteral("See ") + pages_.admitted.url("/order") + QStringLiteral(".");
        rows[2].content = QStringLiteral("Again: ") + pages_.admitted.url("/order");
        storeMessages(*db_, rows);
        auto screen = std::make_unique<ChatScreen>(
            ChatScreenArgs{name, kFixtureChat, kBob, std::nullopt, false, std::nullopt}, *services_);
        screen->resize(size);
        screen->show();
        // Waits for the three rows only; the cards come later, and each test waits for them
        // itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->entries().rowCount() == 3; }, 5000));
        return screen;
    }
    // Both link rows laid out with their card.
    bool cardsShown(ChatScreen& screen) const
    {
        // Meant to be polled: it gives false while either row is missing or has no card for this
        // link, and true only when both match. The row number is tested first, so a layout is
        // never requested for a negative row.
        const QString link = pages_.admitted.url("/order");
        for (int n : {2, 3}) {
            const int row = screen.entries().rowOfMessage(messageIdOf(n));
            if (row < 0 || screen.list().rowLayout(row).cardUrl() != link) return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
    // Declared before the provider, so the page server is still there while the provider is being
    // destroyed.
    LinkFixture pages_;
    std::unique_ptr<LinkPreviewProvider> provider_;
};

TEST_F(ChatScreenLinkCardTest, TheCardAppearsOnceThePageIsReadAndATapAsksBeforeOpening)
{
    servePage("Spring term order list", "Forty notebooks, twelve boxes of crayons and the new reading books.");
    auto screen = openWithLinks(QStringLiteral("Bob"), {600, 760});
    const int row = screen->entries().rowOfMessage(messageIdOf(3));
    // Taken before the wait for the cards, as the baseline for the growth check. With a height of
    // 60 here, the row must end up taller than 200.
    const double before = screen->list().rowHeight(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsShown(*screen); }, 10000));
    EXPECT_GT(screen->list().rowHeight(row), before + 140);  // the picture alone is 140 high
    // Two messages carry the link, yet the server must have seen exactly one request for the page.
    EXPECT_EQ(pages_.admitted.requests("/order"), 1);
    // The picture is fetched separately from the page, so a card can be laid out before its
    // picture has been requested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages_.admitted.requests("/pic.png") == 1; }, 5000));
    QCoreApplication::processEvents();
    grabToPng(screen.get(), QStringLiteral("chat_screen_link_card"));

    // A tap on the card (not on the text's own link) asks first.
    ConversationListView& list = screen->list();
    // Searches the visible list for a point on a card, in steps of 8 pixels across and 4 down, and
    // stops at the first match. The text's own link can have the same target as the card, so the
    // target alone is not enough: in a row 240 high, only points below 120 count.
    std::optional<QPoint> onCard;
    for (int y = 0; y < list.viewport()->height() && !onCard; y += 4) {
        for (int x = 0; x < list.viewport()->width() && !onCard; x += 8) {
            QPointF inRow;
            // Gives the row under the point and fills inRow with the position inside that row,
            // which is what hitTest works with. A negative result means there is no row there.
            const int at = list.rowAt(QPoint(x, y), &inRow);
            if (at < 0) continue;
            const MessageBubbleLayout& laid = list.rowLayout(at);
            const BubbleHit hit = laid.hitTest(inRow);
            // The card is below the text: its top part is far from the text's line.
            if (hit.kind == BubbleHitKind::link && laid.cardUrl() == hit.target && inRow.y() > laid.height() / 2)
                onCard = QPoint(x, y);
        }
    }
    ASSERT_TRUE(onCard.has_value());
    // The spy has to be connected before the click, since it records only signals sent after it is
    // created.
    QSignalSpy asked(screen.get(), &ChatScreen::linkConfirmationRequested);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, *onCard);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), pages_.admitted.url("/order"));
    auto* dialog = screen->findChild<QDialog*>(QStringLiteral("openLinkDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Rejecting closes the question without opening the link, so no browser is started by the
    // test.
    dialog->reject();

    // A link the system cannot open (its port is out of range) says so.
    emit list.linkActivated(QStringLiteral("a-shop.com:99999/list"));
    // The first dialog may still be a hidden child with the same object name, so the search keeps
    // the one that is visible.
    QDialog* again = nullptr;
    for (QDialog* d : screen->findChildren<QDialog*>(QStringLiteral("openLinkDialog")))
        if (d->isVisible()) again = d;
    ASSERT_TRUE(again);
    auto* buttons = again->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QPushButton* open = nullptr;
    // The button is found by its accept role, so its label can be checked on its own afterwards.
    for (QAbstractButton* b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) open = qobject_cast<QPushButton*>(b);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open Link"));
    open->click();
    // The message is not expected at once after the click; the test polls until a snack bar exists
    // before reading its text.
    ASSERT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() != nullptr; }));
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Could not open link"));
}

TEST_F(ChatScreenLinkCardTest, AnArabicPageReadsRightToLeft)
{
    // The direction is switched before the screen is created, and TearDown switches it back for
    // later tests.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    servePage("\xd9\x82\xd8\xa7\xd8\xa6\xd9\x85\xd8\xa9 \xd8\xb7\xd9\x84\xd8\xa8\xd8\xa7\xd8\xaa \xd8\xa7\xd9\x84\xd9\x81\xd8\xb5\xd9\x84",
              "\xd8\xa3\xd8\xb1\xd8\xa8\xd8\xb9\xd9\x88\xd9\x86 \xd8\xaf\xd9\x81\xd8\xaa\xd8\xb1\xd8\xa7 \xd9\x88\xd8\xa7\xd8\xab\xd9\x86\xd8\xaa\xd8\xa7 "
              "\xd8\xb9\xd8\xb4\xd8\xb1\xd8\xa9 \xd8\xb9\xd9\x84\xd8\xa8\xd8\xa9 \xd8\xa3\xd9\x84\xd9\x88\xd8\xa7\xd9\x86");
    auto screen = openWithLinks(QString::fromUtf8("\xd8\xa8\xd9\x88\xd8\xa8"), {600, 760});
    // Both waits come before the grab: first for the cards in the two rows, then for the picture
    // request, with pending events handled last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsShown(*screen); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages_.admitted.requests("/pic.png") == 1; }, 5000));
    QCoreApplication::processEvents();
    grabToPng(screen.get(), QStringLiteral("chat_screen_link_card_arabic"));
}

}  // namespace
