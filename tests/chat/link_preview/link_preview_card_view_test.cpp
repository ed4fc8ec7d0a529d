/*
 * Shows link preview cards inside a message bubble and checks their size, content and clicks. A
 * local page server provides an English and an Arabic page with a picture; the provider fetches
 * them through the real page reader, and the card view fills in once the answer arrives. Tests
 * must therefore show the bubble and wait for the card before they measure, grab or click it.
 */
#include "chat/link_preview/link_preview_card_view.h"

#include "chat/link_preview/link_preview_provider.h"
#include "tests/chat/link_preview/link_fixture.h"
#include "tests/chat/link_preview/test_pictures.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

using test::PageReply;
using test::pageWithHead;

// A bubble of the other side: its text, then the card.
struct Bubble {
    // Owns the label and the card through Qt's parent relation, so card is valid only as long as
    // the frame lives.
    QWidget frame;
    LinkPreviewCardView* card = nullptr;
};

// The secondary and accent colours are see-through: 179 of 255 is about 70 percent and 115 about
// 45 percent.
LinkPreviewCardStyle bubbleStyle(Qt::LayoutDirection direction)
{
    const LinkPreviewCardStyle style =
        LinkPreviewCardStyle::forBubble(QColor(0x1c, 0x1b, 0x1f), QFont(QStringLiteral("Inter"), 10), direction);
    EXPECT_EQ(style.secondaryColor.alpha(), 179);
    EXPECT_EQ(style.accentColor.alpha(), 115);
    return style;
}

// The card finds the link in the text itself, so the same text goes to the label and the card.
std::unique_ptr<Bubble> bubbleFor(LinkPreviewProvider& cards, const QString& id, const QString& text,
                                  Qt::LayoutDirection direction)
{
    auto bubble = std::make_unique<Bubble>();
    bubble->frame.setLayoutDirection(direction);
    // Without this the frame wouldn't paint the window colour set in the palette below.
    bubble->frame.setAutoFillBackground(true);
    QPalette palette = bubble->frame.palette();
    palette.setColor(QPalette::Window, QColor(0xe7, 0xe0, 0xec));
    bubble->frame.setPalette(palette);
    auto* layout = new QVBoxLayout(&bubble->frame);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* label = new QLabel(text);
    // Keeps the label from reading message text as HTML.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    bubble->card = new LinkPreviewCardView(&cards, id, text);
    bubble->card->setStyle(bubbleStyle(direction));
    layout->addWidget(bubble->card);
    // The side margins of 12 leave 256 for the card, the width the tests pass to heightForWidth.
    bubble->frame.setFixedWidth(280);
    return bubble;
}

class LinkPreviewCardViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routes are set up before any card exists, so no request can arrive too early.
        auto& server = fixture.admitted;
        server.route("/pic.png", PageReply::html(test::encoded(picture(), "png"), "image/png"));
        server.route("/en", PageReply::html(pageWithHead(
            "<meta property=og:title content='Spring opening hours: the shop is open on Sundays from April'>"
            "<meta property=og:description content='From the first Sunday of April the shop opens 10:00 to 16:00. "
            "Deliveries keep their weekday times; the workshop stays closed on Sundays and holidays.'>"
            "<meta property=og:image content=/pic.png>")));
        server.route("/ar", PageReply::html(pageWithHead(
            QString::fromUtf8("<title>مواعيد الربيع: المتجر مفتوح أيام الأحد ابتداءً من أبريل</title>"
                              "<meta name=description content='من أول أحد في أبريل يفتح المتجر من 10:00 إلى 16:00. "
                              "تبقى مواعيد التوصيل كما هي، والورشة مغلقة أيام الأحد والعطل (Orvo 2.1).'>"
                              "<meta property=og:image content=/pic.png>").toUtf8())));
        // The fixture's settings let the reader reach the local server, which the public address
        // policy would refuse.
        cards = std::make_unique<LinkPreviewProvider>(std::make_shared<LinkPageReader>(fixture.settings()));
        cards->setPictureSize(QSize(560, 280));
    }

    // Drawn in code, so the test needs no picture file. Its 800 by 400 has the same 2:1 shape as
    // the 560 by 280 asked of the provider.
    static QImage picture()
    {
        QImage image(800, 400, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 400);
        sky.setColorAt(0, QColor(0x4f, 0x8a, 0xd6));
        sky.setColorAt(1, QColor(0xf4, 0xd0, 0x8a));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(0x2e, 0x6b, 0x3a));
        painter.setPen(Qt::NoPen);
        // The centre lies below the lower edge: 520 minus 260 puts the top at 260, so only the
        // upper part shows, as a hill.
        painter.drawEllipse(QPoint(200, 520), 420, 260);
        return image;
    }

    void waitForCard(Bubble& bubble)
    {
        // The preview can be there before its picture, and the picture adds to the height, so both
        // are awaited.
        ORVO_TRY_VERIFY_WITH_TIMEOUT(bubble.card->preview().has_value() && bubble.card->preview()->hasPicture(), 5000);
        // The layout is worked out again first, so that adjustSize uses the card's new height and
        // not the one from before the answer.
        bubble.frame.layout()->activate();
        bubble.frame.adjustSize();
        EXPECT_EQ(bubble.card->height(), bubble.card->heightForWidth(bubble.card->width()));
    }

    // Declared before the provider, so the page servers are still there when the provider is
    // destroyed.
    test::LinkFixture fixture;
    std::unique_ptr<LinkPreviewProvider> cards;
};

TEST_F(LinkPreviewCardViewTest, EnglishAndArabicCardsUnderTheText)
{
    const QString en = fixture.admitted.url("/en");
    auto english = bubbleFor(*cards, QStringLiteral("en"), QStringLiteral("Opening hours are on the site: ") + en,
                             Qt::LeftToRight);
    // Nothing has been fetched yet, so the card takes no space.
    EXPECT_EQ(english->card->heightForWidth(256), 0);
    english->frame.show();
    waitForCard(*english);
    const int height = english->card->heightForWidth(256);
    // More than 172, so there is text as well as the picture; the upper bound below is 140 + 16 +
    // 120 = 276.
    EXPECT_GT(height, 140 + 2 * 16);
    // At most two lines each: a longer description would not make the card taller.
    EXPECT_LT(height, 140 + 2 * 8 + 4 * 30);
    test::grabToPng(&english->frame, QStringLiteral("link_preview_card_en"));

    const QString ar = fixture.admitted.url("/ar");
    auto arabic = bubbleFor(*cards, QStringLiteral("ar"), QString::fromUtf8("المواعيد الجديدة هنا: ") + ar,
                            Qt::RightToLeft);
    arabic->frame.show();
    waitForCard(*arabic);
    // Shows that the Arabic title came through the page's encoding as right-to-left text.
    EXPECT_TRUE(arabic->card->preview()->metadata.title.isRightToLeft());
    test::grabToPng(&arabic->frame, QStringLiteral("link_preview_card_ar"));
}

TEST_F(LinkPreviewCardViewTest, AClickHandsOverTheNormalisedLink)
{
    const QString en = fixture.admitted.url("/en");
    // The closing bracket and dots after the address must be gone from the link that the click
    // hands over.
    auto bubble = bubbleFor(*cards, QStringLiteral("m"), QStringLiteral("see ") + en + QStringLiteral(").."),
                            Qt::LeftToRight);
    bubble->frame.show();
    waitForCard(*bubble);
    QSignalSpy activated(bubble->card, &LinkPreviewCardView::linkActivated);
    QTest::mouseClick(bubble->card, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), en);

    // A message without a link has no card and takes no space.
    auto plain = bubbleFor(*cards, QStringLiteral("p"), QStringLiteral("no link"), Qt::LeftToRight);
    EXPECT_EQ(plain->card->heightForWidth(256), 0);
    QSignalSpy none(plain->card, &LinkPreviewCardView::linkActivated);
    // The click is sent straight to the card although it has no height, so the card itself must
    // ignore it when there is no link.
    QTest::mouseClick(plain->card, Qt::LeftButton);
    EXPECT_EQ(none.count(), 0);
}

}  // namespace
}  // namespace orvo::chat
