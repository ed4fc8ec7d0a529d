// The bubble layout and the bottom-anchored list, offscreen: direction and
// sizes of texts, text never read as markup, hit regions of links, "Read
// more", SEND and the quoted strip, the link card slot; the list opens at the
// newest row, holds the reader's place across arrivals, loads and late
// measurements, lays out only rows near the viewport, and replies on a swipe.
#include "app/features/chat/widgets/conversation_list_view.h"

#include "app/features/chat/widgets/bubble_flash.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/conversation_fixture.h"
#include "tests/support/readability.h"

#include "chat/services/group_sender_cache.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

#include <functional>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

class BubbleLayoutTest : public ConversationFixture {
protected:
    const MessageBubbleLayout& laidOut(const Message& m)
    {
        deliver({m});
        options_.now = QDateTime::fromSecsSinceEpoch(1'710'000'000 + 3600);
        layout_ = std::make_unique<MessageBubbleLayout>(model_.entry(0), options_, palette_);
        return *layout_;
    }
    BubbleOptions options_;
    BubblePalette palette_ = BubblePalette::fromCurrentTheme();
    std::unique_ptr<MessageBubbleLayout> layout_;
};

TEST_F(BubbleLayoutTest, DirectionAndSizeOfTheText)
{
    struct Case {
        QString text;
        Qt::LayoutDirection direction;
        double pixels;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("12 مرحبا بك"), Qt::RightToLeft, 16},
        {QStringLiteral("hello مرحبا"), Qt::LeftToRight, 16},
        {QStringLiteral("👍👍👍"), Qt::LeftToRight, 48},
        {QStringLiteral("👍👍👍👍"), Qt::LeftToRight, 16},
    };
    for (const Case& c : cases) {
        Message m = messageRow(1);
        m.content = c.text;
        const MessageBubbleLayout& layout = laidOut(m);
        EXPECT_EQ(layout.textDirection(), c.direction) << c.text.toStdString();
        EXPECT_EQ(layout.textPixelSize(), c.pixels) << c.text.toStdString();
    }
}

TEST_F(BubbleLayoutTest, MarkupIsShownAsWrittenAndLinksAreHitRegions)
{
    Message m = messageRow(1);
    m.content = QStringLiteral("<b>bold</b> see example.com now");
    const MessageBubbleLayout& layout = laidOut(m);
    EXPECT_TRUE(layout.shownText().contains(QStringLiteral("<b>bold</b>")));
    // Find the link by scanning the bubble's text line.
    bool found = false;
    const QRectF bubble = layout.bubbleRect();
    for (double x = bubble.left(); x < bubble.right() && !found; x += 2) {
        for (double y = bubble.top(); y < bubble.bottom() && !found; y += 2) {
            const BubbleHit hit = layout.hitTest({x, y});
            if (hit.kind == BubbleHitKind::link) {
                EXPECT_EQ(hit.target, QStringLiteral("example.com"));
                found = true;
            }
        }
    }
    EXPECT_TRUE(found);
    const auto links = MessageBubbleLayout::findLinks(QStringLiteral("a https://x.org/p?q=1 b www.y.net c example.comx"));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, QStringLiteral("https://x.org/p?q=1"));
    EXPECT_EQ(links[1].url, QStringLiteral("www.y.net"));
}

// A link and the text beside it read on both sides: on the blue of one's own
// bubble and on the grey of a received one, in the light theme and in the dark.
TEST_F(BubbleLayoutTest, LinksReadOnOwnAndReceivedBubbles)
{
    for (const bool dark : {false, true}) {
        BubblePalette palette = BubblePalette::fromCurrentTheme();
        if (dark) {
            palette.dark = true;
            palette.primary = QColor(0x90, 0xCA, 0xF9);
            palette.onPrimary = QColor(0x0D, 0x47, 0xA1);
            palette.onSurface = QColor(0xE6, 0xE6, 0xE6);
            palette.container = QColor(0x2A, 0x2D, 0x31);
            palette.page = QColor(0x12, 0x12, 0x12);
        }
        palette_ = palette;
        for (const QString& sender : {kAlice, kBob}) {
            SCOPED_TRACE((dark ? "dark, " : "light, ") + std::string(sender == kAlice ? "own" : "received"));
            Message m = messageRow(1, QStringLiteral("text"), -1, sender);
            m.content = QStringLiteral("see www.example.com now");
            const MessageBubbleLayout& layout = laidOut(m);
            QImage image(int(options_.listWidth), int(std::ceil(layout.height())), QImage::Format_ARGB32);
            image.fill(palette.page);
            {
                QPainter painter(&image);
                layout.paint(painter, {});
            }
            // The link's box: the points the hit test names it.
            QRectF link;
            const QRectF bubble = layout.bubbleRect();
            for (double x = bubble.left(); x < bubble.right(); x += 1)
                for (double y = bubble.top(); y < bubble.bottom(); y += 1)
                    if (layout.hitTest({x, y}).kind == BubbleHitKind::link) link |= QRectF(x, y, 1, 1);
            ASSERT_FALSE(link.isEmpty());
            EXPECT_GE(textContrast(image, link.toAlignedRect()), 4.5);
            // The words before it, on the same line.
            const QRect words(int(bubble.left()) + 4, int(link.top()), int(link.left() - bubble.left()) - 6, int(link.height()));
            EXPECT_GE(textContrast(image, words), 4.5);
        }
    }
}

// Nothing a bubble draws leaves it, whatever the text: long Arabic, a word
// or link with no place to break, mixed scripts, a forwarded caption, a
// quoted reply, a failed send with its chip, a document's long name and a
// picture's caption; own and received, on a left-to-right and an Arabic
// page, light and dark. Ink is compared painted against the page's colour.
TEST_F(BubbleLayoutTest, NothingIsDrawnOutsideTheBubbleInEitherDirection)
{
    const QString arabic = QStringLiteral("تم نقل رحلة المدرسة إلى يوم الجمعة القادم، يرجى إحضار الغداء والماء "
                                          "والقبعة، وسيكون الموعد عند البوابة الرئيسية في الساعة الثامنة صباحًا");
    const QString unbroken = QString(QStringLiteral("مرحبا")).repeated(16);
    struct Case {
        const char* name;
        std::function<void(Message&)> shape;
    };
    const std::vector<Case> cases = {
        {"long Arabic", [&](Message& m) { m.content = arabic; }},
        {"unbroken Arabic word", [&](Message& m) { m.content = unbroken; }},
        {"unbroken link", [](Message& m) { m.content = QStringLiteral("https://example.org/orders/") + QString(QLatin1Char('a')).repeated(90); }},
        {"mixed scripts", [](Message& m) { m.content = QStringLiteral("الطلب رقم 2041 من Bob Stone جاهز للاستلام غدًا صباحًا at 9:30"); }},
        {"forwarded caption", [&](Message& m) {
             m.isForwarded = true;
             m.content = QStringLiteral("انظر هذا\n\n") + arabic;
         }},
        {"quoted reply", [&](Message& m) {
             m.replyToMessageId = messageIdOf(7);
             m.replyPreview = arabic;
             m.content = QStringLiteral("نعم");
         }},
        {"failed send", [&](Message& m) {
             m.status = QStringLiteral("failed");
             m.content = arabic;
         }},
        {"document name", [&](Message& m) {
             m.type = QStringLiteral("document");
             m.originalFilename = unbroken + QStringLiteral(".pdf");
             m.content = QString();
         }},
        {"picture caption", [&](Message& m) {
             m.type = QStringLiteral("image");
             m.content = unbroken + QLatin1Char(' ') + arabic;
         }},
    };
    BubblePalette dark = BubblePalette::fromCurrentTheme();
    dark.dark = true;
    dark.primary = QColor(0x90, 0xCA, 0xF9);
    dark.onPrimary = QColor(0x0D, 0x47, 0xA1);
    dark.onSurface = QColor(0xE6, 0xE6, 0xE6);
    dark.container = QColor(0x2A, 0x2D, 0x31);
    dark.page = QColor(0x12, 0x12, 0x12);
    for (const bool rtl : {false, true}) {
        useLanguage(rtl);
        options_.rightToLeft = rtl;
        for (const BubblePalette& palette : {BubblePalette::fromCurrentTheme(), dark}) {
            palette_ = palette;
            for (const QString& sender : {kAlice, kBob}) {
                for (const Case& c : cases) {
                    SCOPED_TRACE(std::string(c.name) + (rtl ? ", Arabic page" : ", English page") +
                                 (palette.dark ? ", dark" : ", light") + (sender == kAlice ? ", own" : ", received"));
                    Message m = messageRow(1, QStringLiteral("text"), -1, sender);
                    c.shape(m);
                    const MessageBubbleLayout& layout = laidOut(m);
                    const QRectF bubble = layout.bubbleRect();
                    ASSERT_GE(bubble.left(), 0);
                    ASSERT_LE(bubble.right(), options_.listWidth);
                    QImage image(int(options_.listWidth) + 40, int(std::ceil(layout.height())) + 40, QImage::Format_ARGB32);
                    image.fill(palette.page);
                    {
                        QPainter painter(&image);
                        layout.paint(painter, {20, 20});
                    }
                    // Below the day's separator: every painted pixel is inside the bubble.
                    const QRect inside = bubble.translated(20, 20).toAlignedRect().adjusted(-1, -1, 1, 1);
                    QRect outside;
                    for (int y = inside.top(); y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            if (!inside.contains(x, y) && image.pixel(x, y) != palette.page.rgba()) outside |= QRect(x, y, 1, 1);
                    EXPECT_TRUE(outside.isEmpty()) << "ink at " << outside.x() - 20 << "," << outside.y() - 20 << " "
                                                   << outside.width() << "x" << outside.height() << " beside a bubble at "
                                                   << bubble.x() << "," << bubble.y() << " " << bubble.width() << "x" << bubble.height();
                    if (!outside.isEmpty() && !qEnvironmentVariableIsEmpty("ORVO_SCREENSHOTS"))
                        image.save(qEnvironmentVariable("ORVO_SCREENSHOTS") + QStringLiteral("/bubble_outside_%1_%2_%3_%4.png")
                                       .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')))
                                       .arg(rtl).arg(palette.dark).arg(sender == kAlice));
                }
            }
        }
    }
    useLanguage(false);
}

// A group's membership change is told on its card as a sentence, naming
// members as the group's sentences last named them, else as the screen knows
// them; never as the server's record of it. Other system texts stay as stored.
TEST_F(BubbleLayoutTest, AGroupChangeIsToldOnItsCardAsASentence)
{
    chat::GroupSenderCache::put(kFixtureChat, QStringLiteral("dora"), QStringLiteral("Dora Day"));
    options_.currentUserId = kAlice;
    options_.senderName = [](const QString& id) { return id == kBob ? QStringLiteral("Bob Baker") : QString(); };
    struct Case {
        QString content;
        QString shown;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(R"({"k":"group_member_added","by":"%1","added":["dora","eve"]})").arg(kBob),
         QStringLiteral("Bob Baker added Dora Day and Member")},
        {QStringLiteral(R"({"k":"group_member_removed","by":"%1","removed":["%2"]})").arg(kBob, kAlice),
         QStringLiteral("You were removed by Bob Baker")},
        {QStringLiteral("Missed voice call\nat noon"), QStringLiteral("Missed voice call\nat noon")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        Message m = messageRow(1, QStringLiteral("system"), -1, kBob);
        m.content = c.content;
        EXPECT_EQ(laidOut(m).shownText(), c.shown);
    }
    chat::GroupSenderCache::clear();
}

TEST_F(BubbleLayoutTest, LongTextsCollapseAndFailedSendsOfferSend)
{
    Message m = messageRow(1);
    QStringList lines;
    for (int i = 0; i < 30; ++i) lines << QStringLiteral("line %1").arg(i);
    m.content = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(laidOut(m).hasReadMore());
    const double collapsed = layout_->height();
    options_.expanded.insert(m.id);
    EXPECT_GT(laidOut(m).height(), collapsed);
    options_.expanded.clear();

    Message failed = messageRow(2, "text", -1, kAlice);
    failed.id = QStringLiteral("temp_1700000000000");
    failed.conversationId = kFixtureChat;
    failed.status = QStringLiteral("failed");
    pending_.addPendingMessage(failed);
    deliver({});
    ASSERT_EQ(model_.rowCount(), 1);
    MessageBubbleLayout layout(model_.entry(0), options_, palette_);
    EXPECT_TRUE(layout.hasSendChip());
}

TEST_F(BubbleLayoutTest, QuotedStripAndCardSlot)
{
    Message m = messageRow(1);
    m.replyToMessageId = messageIdOf(7);
    m.replyMediaPath = QStringLiteral("/tmp/quoted.jpg");
    m.replyMessageType = QStringLiteral("image");
    m.content = QStringLiteral("read https://example.org/a");
    int painted = 0;
    LinkPreviewCardSlot card{[](const QString& url, double) { return url.contains("example.org") ? 90.0 : 0.0; },
                             [&](QPainter&, const QRectF& r, const QString&, const QColor&) {
                                 EXPECT_EQ(r.height(), 90);
                                 ++painted;
                             }};
    options_.card = &card;
    const MessageBubbleLayout& layout = laidOut(m);
    EXPECT_EQ(layout.cardUrl(), QStringLiteral("https://example.org/a"));
    const QRectF bubble = layout.bubbleRect();
    const BubbleHit top = layout.hitTest(bubble.topLeft() + QPointF(20, 20));
    EXPECT_EQ(top.kind, BubbleHitKind::quoted);
    EXPECT_EQ(top.target, messageIdOf(7));
    // The quoted picture's thumbnail sits in the strip, wherever the bubble went.
    EXPECT_TRUE(layout.quotedRect().contains(layout.quotedThumbnailRect()));
    QImage image(400, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    layout.paint(painter, {});
    EXPECT_EQ(painted, 1);
    const double withCard = layout.height();
    options_.card = nullptr;
    EXPECT_GT(withCard, laidOut(m).height());  // the slot's height was reserved
}

// The words a bubble paints itself (the forwarded mark, the quoted strip's
// fallbacks, "Read more" and "Show less") are in the page's language.
TEST_F(BubbleLayoutTest, TheBubblesOwnWordsFollowTheLanguage)
{
    Message m = messageRow(1);
    m.isForwarded = true;
    m.replyToMessageId = messageIdOf(9);  // not loaded, and without its text
    m.replyPreview = QString();
    QStringList lines;
    for (int i = 0; i < 30; ++i) lines << QStringLiteral("line %1").arg(i);
    m.content = lines.join(QLatin1Char('\n'));
    struct Case {
        bool arabic;
        QStringList collapsed;  // forwarded, quoted fallbacks, "Read more"
        QString expanded;
        QString you;  // my own reply's strip, where no author is told
    };
    const std::vector<Case> cases = {
        {false, {"Forwarded", "Message not available", "Unknown", "Read more"}, "Show less", "You"},
        {true, {"مُعاد توجيهها", "الرسالة غير متاحة", "غير معروف", "قراءة المزيد"}, "عرض أقل", "أنت"},
    };
    const QStringList english = cases.front().collapsed + QStringList{cases.front().expanded};
    for (const Case& c : cases) {
        useLanguage(c.arabic);
        options_.expanded.clear();
        const QString shown = laidOut(m).shownText();
        for (const QString& word : c.collapsed) EXPECT_TRUE(shown.contains(word)) << word.toStdString();
        options_.expanded.insert(m.id);
        const QString open = laidOut(m).shownText();
        EXPECT_TRUE(open.contains(c.expanded)) << c.arabic;
        Message mine = m;
        mine.id = messageIdOf(2);
        mine.senderId = kAlice;
        const QString own = laidOut(mine).shownText();
        EXPECT_TRUE(own.contains(c.you)) << own.toStdString();
        if (!c.arabic) continue;
        for (const QString& word : english + QStringList{cases.front().you})
            EXPECT_FALSE((shown + open + own).contains(word)) << word.toStdString();
    }
    useLanguage(false);
    options_.expanded.clear();
}

// My media message marks a failed send after its time; a view-once card
// also marks one that could not be decrypted.
TEST_F(BubbleLayoutTest, OwnMediaMarksAFailureAfterItsTime)
{
    struct Case {
        const char* name;
        const char* type;
        const char* status;
        bool viewOnce;
        bool own;
        bool mark;
    };
    const Case cases[] = {
        {"failed picture", "image", "failed", false, true, true},
        {"failed document", "document", "failed", false, true, true},
        {"delivered picture", "image", "delivered", false, true, false},
        {"undecryptable view-once picture", "image", "decryption_failed", true, true, true},
        {"undecryptable view-once video", "video", "decryption_failed", true, true, true},
        {"undecryptable picture", "image", "decryption_failed", false, true, false},
        {"received failed picture", "image", "failed", false, false, false},
    };
    int n = 1;
    for (const Case& c : cases) {
        Message m = messageRow(n++, QString::fromLatin1(c.type), -1, c.own ? kAlice : kBob);
        m.status = QString::fromLatin1(c.status);
        m.mediaPath = QStringLiteral("/nowhere/picture.jpg");
        m.content = c.viewOnce ? QStringLiteral("\uE000") : QString();
        EXPECT_EQ(laidOut(m).hasErrorMark(), c.mark) << c.name;
    }
}

// The jump's flash pulses up and down several times, then fades to nothing
// by itself; a new jump starts it again, clearing the jump stops it at once.
TEST(BubbleFlashTest, PulsesThenFadesBackAndStops)
{
    BubbleFlash flash;
    std::vector<std::pair<qint64, double>> levels;
    QElapsedTimer clock;
    QObject::connect(&flash, &BubbleFlash::changed, [&] { levels.emplace_back(clock.elapsed(), flash.level()); });
    clock.start();
    flash.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !flash.isRunning() && clock.elapsed() > BubbleFlash::runMs; }, 6000));
    EXPECT_EQ(flash.level(), 0);
    // Up to near the peak and down again more than once before the end.
    int peaks = 0;
    bool rising = true;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const bool up = levels[i].second > levels[i - 1].second;
        if (rising && !up && levels[i - 1].second > 0.8) ++peaks;
        rising = up;
    }
    EXPECT_GE(peaks, 2);
    for (const auto& [at, level] : levels) {
        EXPECT_GE(level, 0.0);
        EXPECT_LE(level, 1.0);
    }
    EXPECT_EQ(levels.back().second, 0);

    flash.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flash.level() > 0.2; }, 2000));
    flash.stop();
    EXPECT_EQ(flash.level(), 0);
    EXPECT_FALSE(flash.isRunning());
}

class ConversationListTest : public ConversationFixture {
protected:
    void SetUp() override
    {
        ConversationFixture::SetUp();
        view_.resize(400, 600);
        view_.setModel(&model_);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    std::vector<Message> rows(int from, int to)
    {
        std::vector<Message> out;
        for (int n = to; n >= from; --n) out.push_back(messageRow(n));
        return out;
    }
    ConversationListView view_;
};

TEST_F(ConversationListTest, OpensAtTheNewestAndLaysOutOnlyRowsInSight)
{
    deliver(rows(1, 2000));
    view_.viewport()->repaint();
    EXPECT_TRUE(view_.isAtBottom());
    EXPECT_EQ(view_.paintedRows().first, 0);
    EXPECT_LT(view_.layoutsBuilt(), 40);
}

TEST_F(ConversationListTest, ArrivalsLoadsAndLateMeasurementsKeepTheReadersPlace)
{
    std::vector<Message> all = rows(1, 200);
    deliver(all);
    view_.viewport()->repaint();
    view_.scrollByPixels(1500);
    const ConversationListView::Place before = view_.place();
    const QString readerKey = model_.entry(before.row).key;

    all.insert(all.begin(), messageRow(201));  // an arrival below
    deliver(all);
    EXPECT_EQ(model_.entry(view_.place().row).key, readerKey);
    EXPECT_EQ(view_.place().offset, before.offset);

    all.push_back(messageRow(0));  // an older row loaded above
    deliver(all);
    EXPECT_EQ(model_.entry(view_.place().row).key, readerKey);

    // A row below the reader grows (a long edit): what the reader sees stays.
    all[1].content = QStringLiteral("now a much longer text that wraps over several lines of the bubble, "
                                    "and then some more words to be sure it does");
    deliver(all);
    EXPECT_EQ(model_.entry(view_.place().row).key, readerKey);
    EXPECT_EQ(view_.place().offset, before.offset);
}

TEST_F(ConversationListTest, AReaderAtTheBottomSeesTheArrival)
{
    std::vector<Message> all = rows(1, 50);
    deliver(all);
    view_.viewport()->repaint();
    all.insert(all.begin(), messageRow(51));
    deliver(all);
    view_.viewport()->repaint();
    EXPECT_TRUE(view_.isAtBottom());
    EXPECT_EQ(model_.entry(view_.paintedRows().first).key, messageIdOf(51));
}

// Counts a widget's paints.
class ViewportPaints final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

TEST_F(ConversationListTest, TheFirstRowsLayOutApartAndOlderRowsBeyondTheTopRepaintNothing)
{
    std::vector<Message> all = rows(100, 300);
    deliver(all);
    EXPECT_EQ(view_.layoutsBuilt(), 0);  // the landing itself lays nothing out
    ORVO_TRY_COMPARE(view_.paintedRows().first, 0);
    EXPECT_TRUE(view_.isAtBottom());
    const int shown = view_.paintedRows().second;
    ASSERT_LT(shown, 150);

    ViewportPaints paints;
    view_.viewport()->installEventFilter(&paints);
    for (int n = 99; n >= 0; --n) all.push_back(messageRow(n));  // older rows, the oldest's separator moves
    deliver(all);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model_.rowCount(), 301);
    EXPECT_EQ(paints.count, 0);
    EXPECT_TRUE(view_.isAtBottom());
    view_.viewport()->repaint();
    EXPECT_EQ(view_.paintedRows(), std::make_pair(0, shown));

    // Asked before its event, the place is laid out at once.
    ConversationListView other;
    other.resize(400, 600);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.setModel(&model_);
    other.resize(300, 600);
    EXPECT_TRUE(other.isAtBottom());
    EXPECT_GT(other.layoutsBuilt(), 0);
    EXPECT_EQ(other.rowAt(QPoint(150, 590)), 0);
}

TEST_F(ConversationListTest, WheelStopsHardAtBothEnds)
{
    deliver(rows(1, 30));
    view_.viewport()->repaint();
    view_.scrollByPixels(-500);
    EXPECT_TRUE(view_.isAtBottom());
    view_.scrollByPixels(1e6);
    view_.viewport()->repaint();
    EXPECT_EQ(view_.paintedRows().second, model_.rowCount() - 1);
    const ConversationListView::Place top = view_.place();
    view_.scrollByPixels(100);
    EXPECT_EQ(view_.place(), top);
}

TEST_F(ConversationListTest, ASwipeToTheRightReplies)
{
    deliver(rows(1, 3));
    view_.viewport()->repaint();
    QSignalSpy replies(&view_, &ConversationListView::replyRequested);
    const QRectF bubble = view_.rowLayout(0).bubbleRect();
    const QPoint start(int(bubble.left() + 20), view_.viewport()->height() - int(view_.rowHeight(0) / 2));
    QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, start);
    for (int dx = 10; dx <= 100; dx += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), QPointF(start + QPoint(dx, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view_.viewport(), &move);
    }
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, start + QPoint(100, 0));
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.first().first().toString(), messageIdOf(3));
}

// A message that arrives while the button is down moves the rows under a
// reader who has scrolled up: the hold and the tap still act on the message
// that was pressed, never on the one that took its row, whether they open
// the menu or mark while selecting.
TEST_F(ConversationListTest, AnArrivalDuringAPressLeavesThePressOnItsMessage)
{
    for (const bool selecting : {false, true}) {
        for (const bool hold : {true, false}) {
            SCOPED_TRACE(std::string(selecting ? "selecting" : "menu") + (hold ? " hold" : " tap"));
            std::vector<Message> all = rows(1, 200);
            deliver(all);
            view_.setSelection(selecting ? QSet<QString>{messageIdOf(200)} : QSet<QString>{});
            view_.viewport()->repaint();
            view_.scrollToBottom();
            view_.scrollByPixels(1500);
            view_.viewport()->repaint();
            QString pressedId;
            for (int n = 200; n > 0 && pressedId.isEmpty(); --n) {
                const QRectF b = view_.bubbleRectOf(messageIdOf(n));
                if (!b.isEmpty() && view_.viewport()->rect().contains(b.toAlignedRect()) && b.top() > 100) pressedId = messageIdOf(n);
            }
            ASSERT_FALSE(pressedId.isEmpty());
            const QPoint at = view_.bubbleRectOf(pressedId).center().toPoint();
            QSignalSpy menus(&view_, &ConversationListView::menuRequested);
            QSignalSpy marks(&view_, &ConversationListView::selectionToggled);
            QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, at);
            all.insert(all.begin(), messageRow(201));
            deliver(all);
            view_.viewport()->repaint();
            ASSERT_EQ(view_.bubbleRectOf(pressedId).center().toPoint(), at);  // still under the pointer
            if (hold) {
                QSignalSpy& acted = selecting ? marks : menus;
                ASSERT_TRUE(acted.wait(5000));
            }
            QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, at);
            // The hold marks or opens the menu, a tap marks while selecting; each once, on the pressed message.
            QSignalSpy& acted = selecting ? marks : menus;
            EXPECT_EQ(acted.size(), selecting || hold ? 1 : 0);
            EXPECT_EQ((selecting ? menus : marks).size(), 0);
            for (const QList<QVariant>& m : acted) EXPECT_EQ(m.first().toString().toStdString(), pressedId.toStdString());
        }
    }
    view_.setSelection({});
}

// While selecting, a chosen message's row is tinted from the message down:
// the day's separator above it stays as it was, the rest of the row takes the tint.
TEST_F(ConversationListTest, TheTintOfAChosenRowLeavesItsDaySeparator)
{
    deliver(rows(1, 3));
    view_.setSelection({messageIdOf(3)});  // selecting, the first message not chosen
    view_.viewport()->repaint();
    const QString first = messageIdOf(1);  // the oldest: its row carries the day separator
    const int row = model_.rowOfMessage(first);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(view_.rowLayout(row).messageTop() > 0);
    const QRectF bubble = view_.bubbleRectOf(first);
    ASSERT_FALSE(bubble.isEmpty());
    const int x = bubble.center().x() < view_.viewport()->width() / 2 ? view_.viewport()->width() - 10 : 10;
    const QPoint inSeparator(x, int(bubble.top() - view_.rowLayout(row).messageTop() / 2));
    const QPoint besideBubble(x, int(bubble.center().y()));
    auto pixels = [&] {
        const QImage image = view_.viewport()->grab().toImage();
        const qreal r = image.devicePixelRatio();
        return std::pair(image.pixelColor(inSeparator * r), image.pixelColor(besideBubble * r));
    };
    const auto [separatorBefore, besideBefore] = pixels();
    view_.setSelection({messageIdOf(3), first});
    view_.viewport()->repaint();
    const auto [separatorAfter, besideAfter] = pixels();
    EXPECT_EQ(separatorAfter.name(), separatorBefore.name());
    EXPECT_NE(besideAfter.name(), besideBefore.name());
    view_.setSelection({});
}

// A hold opens the menu of the message that was pressed, though an arrival
// moved the rows while it was held: with the reader scrolled up the pressed
// bubble stays under the pointer and its menu opens; at the bottom it moves
// away, and the message that slid under the pointer gets no menu.
TEST_F(ConversationListTest, AHoldOpensOnlyThePressedMessagesMenuWhileRowsArrive)
{
    struct Case {
        const char* name;
        bool scrolledUp;
    };
    for (const Case& c : {Case{"reader at the bottom", false}, Case{"reader scrolled up", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<Message> all = rows(1, 60);
        deliver(all);
        view_.viewport()->repaint();
        view_.scrollByPixels(-1e6);
        if (c.scrolledUp) view_.scrollByPixels(300);
        view_.viewport()->repaint();
        const int row = view_.rowAt(QPoint(view_.viewport()->width() / 2, view_.viewport()->height() / 2));
        ASSERT_GE(row, 0);
        const QString pressed = model_.entry(row).key;
        const QPoint at = view_.bubbleRectOf(pressed).center().toPoint();
        ASSERT_EQ(view_.rowAt(at), row);
        QSignalSpy menus(&view_, &ConversationListView::menuRequested);

        QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, at);
        all.insert(all.begin(), messageRow(61 + int(c.scrolledUp)));  // arrives while the press is held
        deliver(all);
        view_.viewport()->repaint();
        ORVO_TRY_VERIFY(!view_.isHolding());
        QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, at);

        for (const QList<QVariant>& menu : menus) EXPECT_EQ(menu.first().toString().toStdString(), pressed.toStdString());
        if (c.scrolledUp) EXPECT_EQ(menus.size(), 1);
        else EXPECT_NE(model_.entry(view_.rowAt(at)).key, pressed);  // it moved from under the pointer
    }
}

}  // namespace
