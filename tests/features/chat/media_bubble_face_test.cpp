// Media bubbles in the list's layout: the boxes before any picture arrives,
// the controls drawn as the regions that react, taps through the screen's
// media actions (the gallery, view-once, documents), and the sender's
// view-once report made once however often the row is rebuilt.
#include "app/features/chat/pages/media_bubble_actions.h"
#include "app/features/chat/pages/media_viewer.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/media_bubble_face.h"
#include "app/features/chat/widgets/media_bubble_paint.h"
#include "app/features/chat/widgets/message_bubble_metrics.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/features/chat/models/document_kinds.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "chat/services/media_path_resolver.h"

#include "tests/features/chat/conversation_fixture.h"
#include "tests/features/chat/fake_media_services.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace orvo;
using namespace orvo::test;

namespace {

// Messages are built by hand, delivered to the model and laid out, and the media face that comes
// out is checked by its numbers, by hit tests or by the pixels it paints. Most tests run from
// media() through a few changed fields to faceOf(), which keeps its layout in layout_, so a face
// it returned is good until the next call. Layout options and palette are shared through the
// fixture. The later tests put a real list view and MediaBubbleActions on the same model and read
// what the fake services recorded. Work that finishes later is waited for with a time limit.
class MediaBubbleFaceTest : public ConversationFixture {
protected:
    // The base fixture goes first because the paths here hang off dir_ and deliveries need its
    // model. The resolver gets its folders before a message with a stored path is laid out.
    void SetUp() override
    {
        ConversationFixture::SetUp();
        documents_ = dir_.filePath(QStringLiteral("media"));
        QDir().mkpath(documents_ + QStringLiteral("/cached_documents"));
        chat::MediaPathResolver::initialize(documents_, dir_.filePath(QStringLiteral("cache")));
        // A fixed present moment keeps what the layout reckons from it the same on each run,
        // whatever the machine's clock says.
        options_.now = QDateTime::fromSecsSinceEpoch(1'710'000'000 + 3600);
        options_.listWidth = 400;
        services_.downloads = dir_.filePath(QStringLiteral("Downloads"));
    }
    void TearDown() override
    {
        // The resolver is set up through static calls, so its folders would outlast this test and
        // reach the next one in the process unless they are dropped here.
        chat::MediaPathResolver::reset();
        ConversationFixture::TearDown();
    }
    // The base for single messages: the content is present but empty, which is not the same as the
    // std::nullopt the grouped pictures use, and the status is "delivered" until a test changes
    // it. Rows from kAlice are laid out as the user's own, rows from kBob as received.
    chat::Message media(int n, const QString& type, const QString& sender = kAlice)
    {
        chat::Message m = messageRow(n, type, -1, sender);
        m.content = QString();
        m.status = QStringLiteral("delivered");
        return m;
    }
    // The message is taken by value, so the new id stays in here and a caller can go on changing
    // its own copy and lay it out again. The reference points into layout_, which the next call
    // replaces; tests that walk through several states keep each face in a block of its own for
    // that reason.
    const MediaBubbleFace& faceOf(chat::Message m)
    {
        // A message of its own each time: the face of this row alone.
        m.id = messageIdOf(500 + ++updates_);
        deliver({m});
        layout_ = std::make_unique<MessageBubbleLayout>(model_.entry(0), options_, palette_);
        EXPECT_NE(layout_->mediaFace(), nullptr);
        return *layout_->mediaFace();
    }
    // Puts a real file under the documents folder, making its parent folders first, and returns
    // the full path. The QFile closes as the function ends, so the bytes are on disk when the
    // caller lays out a message that names them.
    QString file(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = QDir(documents_).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The laid-out row as the list paints it, on white.
    QImage painted() const
    {
        // Converting the height to int drops its fraction, and the extra pixel row makes up for
        // it: a layout 210.5 high gets 211 rows.
        QImage image(int(options_.listWidth), int(layout_->height()) + 1, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout_->paint(painter, QPointF(0, 0));
        return image;
    }

    QString documents_;
    // Also gives back the id of the row last laid out, as messageIdOf(500 + updates_), which is
    // how a test can check that a tap names the right message.
    int updates_ = 0;
    BubbleOptions options_;
    BubblePalette palette_ = BubblePalette::fromCurrentTheme();
    std::unique_ptr<MessageBubbleLayout> layout_;
    FakeMediaServices services_;
};

TEST_F(MediaBubbleFaceTest, BoxesAreFixedBeforeAnyPictureArrives)
{
    struct Case {
        QString type;
        std::optional<QString> dimensions;
        std::optional<QString> path;
        QSizeF area;
    };
    // The expected boxes are at most 280 wide and 350 high, and at least 100 high. 1000 by 2000 is
    // held by its height: 350 × 1000 / 2000 = 175. 1920 by 1080 takes the full width: 280 × 1080 /
    // 1920 = 157.5. 4000 by 1000 would be 70 high and 100 by 10 only 28, so both are raised to
    // 100. Without dimensions the box is 280 by 200, whether or not there is a path.
    const std::vector<Case> cases = {
        {"image", R"({"width":1000,"height":2000})", "cached_images/a.jpg", {175, 350}},
        {"image", R"({"width":4000,"height":1000})", "cached_images/a.jpg", {280, 100}},
        {"image", std::nullopt, "https://store.example/a.enc", {280, 200}},
        {"image", std::nullopt, std::nullopt, {280, 200}},
        {"video", R"({"width":1920,"height":1080})", std::nullopt, {280, 157.5}},
        {"video", R"({"width":1080,"height":1920})", std::nullopt, {196.875, 350}},
        {"video", R"({"width":100,"height":10})", std::nullopt, {280, 100}},
        {"video", std::nullopt, std::nullopt, {280, 200}},
    };
    for (const Case& c : cases) {
        chat::Message m = media(1, c.type);
        m.videoDimensions = c.dimensions;
        m.mediaPath = c.path;
        const MediaBubbleFace& face = faceOf(m);
        EXPECT_NEAR(face.area.width(), c.area.width(), 0.01) << c.type.toStdString();
        EXPECT_NEAR(face.area.height(), c.area.height(), 0.01) << c.type.toStdString();
    }
    // A burst of 5 at W 280: three columns of 88-pixel slots.
    std::vector<chat::Message> burst;
    for (int i = 0; i < 5; ++i) {
        chat::Message m = messageRow(10 + i, QStringLiteral("image"), 1000 + i, kAlice);
        // The caption sits on the first-made picture and the others have no content at all, so the
        // text shown further down can come from one message only.
        m.content = i == 0 ? std::optional<QString>(QStringLiteral("three together")) : std::nullopt;
        burst.push_back(m);
    }
    deliver(burst);
    MessageBubbleLayout burstLayout(model_.entry(0), options_, palette_);
    ASSERT_NE(burstLayout.mediaFace(), nullptr);
    ASSERT_EQ(burstLayout.mediaFace()->cells.size(), 5u);
    // Three slots of 88 take 264 of the 280 pixels, which leaves 16 for what lies between and
    // around them.
    EXPECT_DOUBLE_EQ(burstLayout.mediaFace()->cells[0].rect.width(), 88);
    EXPECT_EQ(burstLayout.shownText(), "three together") << "the oldest message's caption, once";

    // The captioned first picture of a send stored after the others (its
    // upload started last, so its order number is the highest): the caption
    // and the time are still the first-made message's.
    std::vector<chat::Message> sent;
    for (int i = 0; i < 3; ++i) {
        chat::Message m = messageRow(20 + i, QStringLiteral("image"), 2000 + i, kAlice);
        m.content = i == 0 ? std::optional<QString>(QStringLiteral("front of the shop")) : std::nullopt;
        // The order numbers come out as 30, 21 and 22, so the first-made picture sorts behind the
        // two made after it.
        m.sequenceNumber = i == 0 ? 30 : 20 + i;
        sent.push_back(m);
    }
    deliver(sent);
    // Looked up by its shape, since the burst of five was delivered to the same model before it.
    // With no group of three the answer is -1, and the assertion below stops the test before the
    // model is asked for a row that does not exist.
    const int row = [&] {
        for (int r = 0; r < model_.rowCount(); ++r)
            if (model_.entry(r).isBurst() && model_.entry(r).messages.size() == 3) return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    // Proves the setup before the result: if message 20 were not listed as the newest, the caption
    // check below would pass without testing the odd order at all.
    ASSERT_EQ(model_.entry(row).newest().id, messageIdOf(20)) << "stored last, listed newest";
    MessageBubbleLayout sentLayout(model_.entry(row), options_, palette_);
    EXPECT_EQ(sentLayout.shownText(), "front of the shop") << "the send's caption under its grid";
}

// Pictures sent together fill the grid as the conversation hands them in,
// newest first, from where a line starts (top left, top right on a
// right-to-left page), row by row. A tap opens the cell's own.
TEST_F(MediaBubbleFaceTest, AGroupReadsNewestFirstFromWhereALineStarts)
{
    // Three and five pictures give grids of different shapes, and both reading directions run over
    // each of them.
    for (const auto& [count, rtl] : {std::pair(3, false), std::pair(5, false), std::pair(3, true), std::pair(5, true)}) {
        SCOPED_TRACE(std::to_string(count) + (rtl ? " right to left" : " left to right"));
        options_.rightToLeft = rtl;
        std::vector<chat::Message> burst;
        QStringList sent;
        for (int i = 0; i < count; ++i) {
            // The numbers depend on the size of the group, 50 to 52 for three pictures and 70 to
            // 74 for five, so the two sizes have no message in common.
            chat::Message m = messageRow(20 + 10 * count + i, QStringLiteral("image"), 2000 * count + i, kBob);
            m.content = std::nullopt;
            burst.push_back(m);
            sent.prepend(m.id);  // newest first
        }
        deliver(burst);
        MessageBubbleLayout layout(model_.entry(0), options_, palette_);
        const MediaBubbleFace* face = layout.mediaFace();
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->cells.size(), std::size_t(count));
        std::vector<const MediaBubbleFace::Cell*> byPlace;
        for (const MediaBubbleFace::Cell& cell : face->cells) byPlace.push_back(&cell);
        // Sorts the cells as a reader meets them: by row from the top, then along the row from the
        // side where a line starts. On a right-to-left page, cells at 90 and 0 give 0 - 90 = -90
        // for the one at 90, so it comes first. The capture is spelled rtl = rtl because a
        // structured binding cannot be captured plainly in C++17.
        std::sort(byPlace.begin(), byPlace.end(), [rtl = rtl](const auto* a, const auto* b) {
            const double along = rtl ? b->rect.left() - a->rect.left() : a->rect.left() - b->rect.left();
            return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : along < 0;
        });
        QStringList shown;
        for (const auto* cell : byPlace) {
            shown << cell->messageId;
            // The place where a picture is drawn and the place that answers for it must agree, so
            // the middle of the cell is hit-tested for the same id.
            EXPECT_EQ(face->hitTest(cell->rect.center()).messageId, cell->messageId);
        }
        EXPECT_EQ(shown.join(u' '), sent.join(u' '));
    }
    options_.rightToLeft = false;
}

// My image whose send failed shows the error mark after its time; delivered
// shows its dot, sent nothing (the footer's end is compared painted).
TEST_F(MediaBubbleFaceTest, AFailedImageShowsItsErrorMarkAfterItsTime)
{
    // Paints the same image message with another status and cuts out a patch of 30 by 20 pixels,
    // from 40 to 10 pixels short of the bubble's right edge and from 26 to 6 above its bottom. The
    // rest of the message stays the same between calls, so a difference between two patches comes
    // from the status.
    const auto footerEnd = [&](const QString& status) {
        chat::Message m = media(1, QStringLiteral("image"));
        m.status = status;
        (void)faceOf(m);
        const QRectF bubble = layout_->bubbleRect();
        QImage image(int(options_.listWidth), int(layout_->height()) + 1, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout_->paint(painter, QPointF(0, 0));
        painter.end();
        // The last 28 pixels of the footer row, inside the bubble's padding.
        return image.copy(QRect(int(bubble.right()) - 40, int(bubble.bottom()) - 26, 30, 20));
    };
    // Counts the positions where two patches differ, out of 600. It walks the first image and
    // reads the second at the same coordinates, so both must have the same size, as the patches
    // from footerEnd do.
    const auto inked = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    };
    const QImage sent = footerEnd(QStringLiteral("sent"));
    const QImage failed = footerEnd(QStringLiteral("failed"));
    const QImage delivered = footerEnd(QStringLiteral("delivered"));
    // The limits are lower bounds on the number of changed pixels, so a mark may be redrawn or
    // smoothed a little differently without breaking the test, while a missing one still fails it.
    EXPECT_GT(inked(sent, failed), 20) << "no mark after the time of a failed image";
    EXPECT_GT(inked(sent, delivered), 10);
    EXPECT_GT(inked(failed, delivered), 20) << "the error mark is not the delivered dot";
}

// A failed send after the time: my video offers SEND there, which retries
// its send as the picture's own SEND does; a picture and a view-once card
// keep the error mark, and a received video shows neither.
TEST_F(MediaBubbleFaceTest, AFailedVideoOffersSendAfterItsTime)
{
    // The three expectations are separate because they do not go together: a failed picture keeps
    // the mark after its time and still has a retry on the picture itself, while a view-once video
    // has the mark and no retry at all.
    struct Case {
        const char* name;
        QString type;
        QString content;
        QString sender;
        std::optional<QString> upload;
        bool chip, mark, overlayRetries;
    };
    const std::vector<Case> cases = {
        {"my video", QStringLiteral("video"), {}, kAlice, std::nullopt, true, false, true},
        {"my video, upload failed too", QStringLiteral("video"), {}, kAlice, QStringLiteral("failed"), true, false, true},
        {"my picture", QStringLiteral("image"), {}, kAlice, std::nullopt, false, true, true},
        {"my view-once video", QStringLiteral("video"), QStringLiteral("\uE000"), kAlice, std::nullopt, false, true, false},
        {"a received video", QStringLiteral("video"), {}, kBob, std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat::Message m = media(1, c.type, c.sender);
        // The received video is given the failed status as well, so its empty footer shows that
        // the sender counts and not just the status.
        m.status = QStringLiteral("failed");
        if (!c.content.isEmpty()) m.content = c.content;
        // The upload's own state varies apart from the send's status: with no upload state or a
        // failed one, my video offers the same chip.
        m.uploadStatus = c.upload;
        (void)faceOf(m);
        EXPECT_EQ(layout_->hasSendChip(), c.chip);
        EXPECT_EQ(layout_->hasErrorMark(), c.mark);
        const QRectF bubble = layout_->bubbleRect();
        if (c.chip) {
            // The chip ends the footer row, inside the bubble's padding.
            const BubbleHit hit = layout_->hitTest(QPointF(bubble.right() - 30, bubble.bottom() - 16));
            EXPECT_EQ(hit.kind, BubbleHitKind::retrySend);
            EXPECT_EQ(hit.messageId, messageIdOf(500 + updates_));
        }
        // The picture's own SEND, which the chip's tap goes with.
        const MediaBubbleFace& face = *layout_->mediaFace();
        // This has to stop the test on a mismatch, because the hit test after it uses the middle
        // of the retry region, which means nothing when the region is invalid.
        ASSERT_EQ(face.retry.isValid(), c.overlayRetries);
        if (c.overlayRetries) EXPECT_EQ(layout_->hitTest(face.retry.center()).kind, BubbleHitKind::retrySend);
    }
}

// A document card reads as its page: on an Arabic page its kind tile stands
// at the right, where the line starts, and its action at the left.
TEST_F(MediaBubbleFaceTest, ADocumentCardStartsWhereThePageReads)
{
    for (const bool rtl : {false, true}) {
        // Sides are checked for both senders, since the reading direction of the page decides
        // where the tile stands, not whose bubble it is in.
        for (const QString& sender : {kAlice, kBob}) {
            SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") + (sender == kAlice ? "mine" : "received"));
            options_.rightToLeft = rtl;
            chat::Message m = media(1, QStringLiteral("document"), sender);
            m.originalFilename = QStringLiteral("report.pdf");
            m.mediaPath = file(QStringLiteral("cached_documents/report.pdf"));
            const MediaBubbleFace& face = faceOf(m);
            ASSERT_TRUE(face.action.isValid());
            // One comparison serves both directions: the tile lies to the right of the action
            // exactly when the page reads from right to left.
            EXPECT_EQ(face.tile.center().x() > face.action.center().x(), rtl);
            // The tile at the card's leading edge.
            const double fromStart = rtl ? face.area.right() - face.tile.right() : face.tile.left() - face.area.left();
            EXPECT_NEAR(fromStart, 10, 0.5);
        }
    }
    // The view-once card's x1 badge, too, where the line starts.
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "view once, right to left" : "view once, left to right");
        options_.rightToLeft = rtl;
        chat::Message m = media(2, QStringLiteral("video"), kBob);
        // Marks the message as view-once without a caption. The face is then of the viewOnce kind
        // although the message type is still "video".
        m.content = MessageText::addViewOnce(std::nullopt);
        const MediaBubbleFace& face = faceOf(m);
        ASSERT_EQ(face.kind, MediaBubbleFace::Kind::viewOnce);
        QImage image(int(options_.listWidth), int(layout_->height()) + 1, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout_->paint(painter, QPointF(0, 0));
        painter.end();
        // Counts the pixels in an upright strip that differ from the card's background, which is
        // sampled in the middle, three pixels below the top. Six pixel rows at the top and bottom
        // are left out, so the card's edges do not count as drawing.
        const auto ink = [&](double from, double to) {
            const QColor back = image.pixelColor(QPoint(int(face.area.center().x()), int(face.area.top()) + 3));
            int n = 0;
            for (int y = int(face.area.top()) + 6; y < int(face.area.bottom()) - 6; ++y)
                for (int x = int(from); x < int(to); ++x) n += image.pixelColor(x, y) != back ? 1 : 0;
            return n;
        };
        // Both strips are 24 pixels wide and start 2 pixels in from their side, so the two counts
        // can be compared directly: the side that holds the badge has more ink.
        const int atLeft = ink(face.area.left() + 2, face.area.left() + 26);
        const int atRight = ink(face.area.right() - 26, face.area.right() - 2);
        EXPECT_EQ(atRight > atLeft, rtl) << atLeft << " left, " << atRight << " right";
    }
    options_.rightToLeft = false;
}

// The kind tile carries the kind's own icon from the icon font, as the
// document preview does: it read "PDF" in letters, a play mark for a video
// file and a broken picture for a picture file.
TEST_F(MediaBubbleFaceTest, ADocumentTileShowsItsKindsIcon)
{
    // The expected shapes are rendered from the icon font, so without it there is nothing to
    // compare with and the test stops here.
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    // All but the first have an empty MIME type, which leaves the kind to be found without it. The
    // .desktop file belongs to none of the special kinds and takes the general file icon.
    const struct {
        const char* name;
        const char* mime;
        char16_t glyph;
    } kinds[] = {
        {"report.pdf", "application/pdf", DocumentKinds::iconPdf},
        {"photo.jpeg", "", DocumentKinds::iconImage},
        {"clip.mkv", "", DocumentKinds::iconVideoFile},
        {"Budget.xlsx", "", DocumentKinds::iconTableChart},
        {"x.desktop", "", DocumentKinds::iconInsertDriveFile},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        chat::Message m = media(1, QStringLiteral("document"), kBob);
        m.originalFilename = QString::fromLatin1(kind.name);
        m.mediaMimeType = QString::fromLatin1(kind.mime);
        m.mediaPath = file(QStringLiteral("cached_documents/") + QString::fromLatin1(kind.name));
        const MediaBubbleFace& face = faceOf(m);
        const QImage image = painted();
        // Ink is what differs from the tile's own fill; the glyph's ink is where its pixmap is opaque.
        const QRect tile = face.tile.toAlignedRect();
        // The fill is read three pixels inside the tile's left edge at half its height, beside the
        // 24-pixel icon in the middle. If the icon ever grew to reach that point, the ink would be
        // measured against the wrong colour.
        const QColor fill = image.pixelColor(tile.left() + 3, tile.center().y());
        const QImage glyph = MaterialIcons::pixmap(kind.glyph, Qt::black, 24).toImage();
        // The top left corner of a 24-pixel icon centred in the tile, rounded to whole pixels.
        // Taking it away from a picture position gives the matching position in the glyph's own
        // pixmap.
        const QPoint at(int(std::round(face.tile.center().x() - 12)), int(std::round(face.tile.center().y() - 12)));
        int both = 0, either = 0;
        // Two pixels are left out on each side to keep the tile's border away from the count.
        // QRect's bottom() and right() are the last row and column themselves, which is why the
        // upper limits subtract one more.
        for (int y = tile.top() + 2; y < tile.bottom() - 1; ++y) {
            for (int x = tile.left() + 2; x < tile.right() - 1; ++x) {
                const QColor c = image.pixelColor(x, y);
                // The three channel differences are added up, so the sum can reach 765, and a
                // pixel counts as ink above 180. Faintly smoothed edges therefore drop out. The
                // local name hides the fixture's painted() method from here to the end of the loop
                // body.
                const bool painted = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                                         std::abs(c.blue() - fill.blue()) > 180;
                const QPoint g(x - at.x(), y - at.y());
                const bool expected = glyph.rect().contains(g) && glyph.pixelColor(g).alpha() > 128;
                both += painted && expected ? 1 : 0;
                either += painted || expected ? 1 : 0;
            }
        }
        ASSERT_GT(either, 0);
        // Shared ink divided by ink found in either picture, so strokes that are missing and
        // strokes that are too many both lower the score. With 150 shared of 200 the score is 0.75
        // and passes; a flat 0.7 does not.
        EXPECT_GT(double(both) / either, 0.7) << both << " of " << either;
    }
}

// A document's name breaks where a hyphen or a space allows (it broke
// before its last letter, "invoice-march-2027.pd" over "f"), and anywhere
// when breaking at words would take more than its two lines.
TEST(DocumentNameWrap, BreaksAtWordsWithinTwoLinesElseAnywhere)
{
    const QFont font = bubble_metrics::font(14, QFont::DemiBold);
    const QFontMetricsF fm(font);
    const QString hyphened = QStringLiteral("invoice-march-2027.pdf");
    // Room for "invoice-march-" and a little more: one line is not enough.
    const double narrow = fm.horizontalAdvance(QStringLiteral("invoice-march-2")) + 1;
    EXPECT_EQ(media_paint::nameWrap(hyphened, font, narrow), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption option;
    // The lines are broken by Qt itself with the mode nameWrap chose, so the test shows where the
    // name really splits and not just which mode came back. The option has to be set before
    // beginLayout() to take effect.
    option.setWrapMode(media_paint::nameWrap(hyphened, font, narrow));
    QTextLayout layout(hyphened, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how many characters the line takes, so its start and length can be
        // read only after this call.
        line.setLineWidth(narrow);
        lines << hyphened.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // A hyphen before a figure holds the two together: "march-2027" stays whole.
    EXPECT_EQ(lines.join(u'|').toStdString(), "invoice-|march-2027.pdf");
    // Words that would need three lines: the name fills its two lines instead.
    const QString words = QStringLiteral("ab-cdefghijklmnopqrstuvwxyz0123456789abcdefghijkl.pdf");
    // Half the name's width plus two pixels is room enough for two lines if a break may fall
    // anywhere. Breaking at the hyphen would leave just "ab-" on the first line and more than one
    // line's worth after it.
    EXPECT_EQ(media_paint::nameWrap(words, font, fm.horizontalAdvance(words) / 2.0 + 2),
              QTextOption::WrapAnywhere);
}

TEST_F(MediaBubbleFaceTest, APicturesSizeFromItsHeaderLaysItsRowOutOnce)
{
    // A real picture with no dimensions on its message, so the size can be learned only from the
    // file itself, after the first layout.
    QImage image(1000, 2000, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    const QString path = QDir(documents_).filePath(QStringLiteral("cached_images/tall.jpg"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "JPG"));
    chat::Message m = media(1, QStringLiteral("image"), kBob);
    m.mediaPath = path;
    m.downloadStatus = QStringLiteral("completed");
    deliver({m});
    ConversationListView view;
    view.setOptions(options_);
    view.setModel(&model_);
    MediaBubbleThumbnails thumbnails;
    view.setMediaThumbnails(&thumbnails);
    view.resize(400, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.rowLayout(0).mediaFace()->area.size(), QSizeF(280, 200)) << "the waiting box first";
    // The spy is in place before the repaint below, so no signal that follows from that paint is
    // missed.
    QSignalSpy ready(&thumbnails, &MediaBubbleThumbnails::pictureReady);
    view.viewport()->repaint();
    // Once the size is known, the box goes from the 280 by 200 fallback to 350 high and 350 × 1000
    // / 2000 = 175 wide. That changes the row's height, so the view has to lay the row out again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rowLayout(0).mediaFace()->area.size() == QSizeF(175, 350); }, 5000));
    // The picture for the new box, once; later paints draw it from the cache.
    ASSERT_TRUE(QTest::qWaitFor([&] { view.viewport()->repaint(); return !thumbnails.busy() && ready.size() >= 2; }, 5000));
    // The count is taken after the thumbnails have gone quiet. Five more paints must leave it as
    // it is, or the same box would be decoded again on each paint.
    const int decodes = thumbnails.decodesStarted();
    for (int i = 0; i < 5; ++i) view.viewport()->repaint();
    EXPECT_EQ(thumbnails.decodesStarted(), decodes);
    // The thumbnails were declared after the view and so are destroyed before it. Taking them out
    // first keeps the view from holding a pointer to an object that is gone.
    view.setMediaThumbnails(nullptr);
}

TEST_F(MediaBubbleFaceTest, ControlsAreTheRegionsThatReact)
{
    const auto at = [](const QRectF& r) { return r.center(); };
    chat::Message uploading = media(1, QStringLiteral("image"));
    uploading.mediaPath = QStringLiteral("cached_images/a.jpg");
    uploading.status = QStringLiteral("sending");
    uploading.uploadStatus = QStringLiteral("uploading");
    // 45.6 percent is shown as 46, so the value is rounded and not cut off.
    uploading.uploadProgress = 0.456;
    {
        const MediaBubbleFace& face = faceOf(uploading);
        EXPECT_EQ(face.overlay, MediaOverlay::upload);
        EXPECT_EQ(face.percent, 46);
        ASSERT_TRUE(face.cancel.isValid());
        EXPECT_EQ(layout_->hitTest(at(face.cancel)).kind, BubbleHitKind::cancelTransfer);
    }
    // The upload is done while the message itself is still "sending". That is enough to take the
    // cross away and make the picture answer as media.
    uploading.uploadStatus = QStringLiteral("completed");
    {
        const MediaBubbleFace& face = faceOf(uploading);
        EXPECT_FALSE(face.cancel.isValid()) << "no cross once uploaded";
        EXPECT_EQ(layout_->hitTest(face.area.center()).kind, BubbleHitKind::media);
    }
    chat::Message failed = uploading;
    failed.uploadStatus = QStringLiteral("failed");
    failed.status = QStringLiteral("failed");
    {
        const MediaBubbleFace& face = faceOf(failed);
        EXPECT_EQ(layout_->hitTest(at(face.retry)).kind, BubbleHitKind::retrySend);
    }
    chat::Message received = media(2, QStringLiteral("document"), kBob);
    received.originalFilename = QStringLiteral("report.pdf");
    received.mediaPath = QStringLiteral("https://store.example/d.enc");
    received.downloadStatus = QStringLiteral("downloading");
    received.downloadProgress = 0.3;
    {
        const MediaBubbleFace& face = faceOf(received);
        // While a download runs, the card offers cancel in place of its action, and a tap beside
        // the middle must not count as opening the document.
        EXPECT_FALSE(face.action.isValid()) << "no action icon while downloading";
        EXPECT_EQ(face.statusText, "Downloading 30%...");
        EXPECT_NE(layout_->hitTest(face.area.center() + QPointF(20, 0)).kind, BubbleHitKind::media)
            << "the card does not react";
        EXPECT_EQ(layout_->hitTest(at(face.cancel)).kind, BubbleHitKind::cancelTransfer);
    }
    // The path remains a remote address from here on, and only the download state changes. The
    // same action region then means retry after a failure and save after completion, so its
    // meaning has to be taken from the state each time.
    received.downloadStatus = QStringLiteral("failed");
    {
        const MediaBubbleFace& face = faceOf(received);
        EXPECT_EQ(layout_->hitTest(at(face.action)).kind, BubbleHitKind::retryDownload);
    }
    received.downloadStatus = QStringLiteral("completed");
    {
        const MediaBubbleFace& face = faceOf(received);
        EXPECT_EQ(layout_->hitTest(at(face.action)).kind, BubbleHitKind::saveDocument);
        EXPECT_EQ(face.fileKind.label, "PDF");
    }
    received.originalFilename = QStringLiteral("../../.config/autostart/x.desktop");
    // The name shown is the last element of the sender's path, so the folders in front of it do
    // not reach the card.
    EXPECT_EQ(faceOf(received).fileName, "x.desktop");
}

TEST_F(MediaBubbleFaceTest, ViewOnceIsNeverOpenedAndReportedOnce)
{
    QWidget host;
    ConversationListView view(&host);
    view.setModel(&model_);
    // The actions are connected to the model before anything is delivered, so they see the very
    // first rows as well as the updates after them.
    MediaBubbleActions actions(&view, &model_, &services_, &host);
    chat::Message theirs = media(1, QStringLiteral("image"), kBob);
    theirs.content = MessageText::addViewOnce(std::nullopt);
    chat::Message mine = media(2, QStringLiteral("video"));
    mine.content = theirs.content;
    mine.status = QStringLiteral("sent");
    deliver({theirs, mine});
    // My message is still only "sent" and the other one is received, and neither makes a call to
    // the services at this point.
    EXPECT_TRUE(services_.calls.isEmpty());
    for (int i = 0; i < 5; ++i) {
        // The status goes delivered, read, delivered, read, delivered, while updatedAt moves on by
        // a second each time, so the row is updated five times and passes through both states
        // again and again.
        mine.status = i % 2 ? QStringLiteral("read") : QStringLiteral("delivered");
        mine.updatedAt = sql::DateTime::fromSecsSinceEpoch(1'710'100'000 + i, true);
        deliver({theirs, mine});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services_.calls.isEmpty(); }));
    // The report comes later than the delivery, so the first one is waited for and a further 20 ms
    // are given for a second to show up. Without the pause, a repeated report could arrive after
    // the check.
    QTest::qWait(20);
    EXPECT_EQ(services_.calls, QStringList{QStringLiteral("consume ") + mine.id}) << "reported once";
    // A tap on received view-once media ends in the notice and opens no viewer.
    actions.handle({BubbleHitKind::media, theirs.id, {}});
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_EQ(EnhancedSnackBar::current()->message(), "For your privacy, view-once media can only be opened on your phone");
    EXPECT_EQ(actions.viewer(), nullptr);
}

TEST_F(MediaBubbleFaceTest, TapsOpenTheGalleryAtTheMessageAndDocumentsAskFirst)
{
    QWidget host;
    host.resize(800, 600);
    host.show();
    ConversationListView view(&host);
    view.setModel(&model_);
    MediaBubbleActions actions(&view, &model_, &services_, &host);
    std::vector<chat::Message> rows;
    for (int i = 0; i < 3; ++i) {
        chat::Message m = media(1 + i, i == 1 ? QStringLiteral("video") : QStringLiteral("image"));
        m.mediaPath = file(QStringLiteral("cached_images/%1.jpg").arg(i));
        rows.push_back(m);
    }
    chat::Message launcher = media(9, QStringLiteral("document"), kBob);
    launcher.originalFilename = QStringLiteral("../../.config/autostart/x.desktop");
    // The stored file has a different name from the one the sender gave, which lets the save below
    // show which of the two names the copy takes.
    launcher.mediaPath = file(QStringLiteral("cached_documents/doc_x.desktop"), "[Desktop Entry]\nExec=sh\n");
    launcher.downloadStatus = QStringLiteral("completed");
    rows.push_back(launcher);
    deliver(rows);
    // The document was delivered too but is not part of the gallery, which holds the two images
    // and the video.
    ASSERT_EQ(actions.gallery().size(), 3u);
    EXPECT_EQ(actions.gallery().front().messageId, rows[0].id) << "oldest first";
    actions.handle({BubbleHitKind::media, rows[1].id, {}});
    ASSERT_NE(actions.viewer(), nullptr);
    EXPECT_EQ(actions.viewer()->titleText(), "2 / 3");
    // The viewer from this tap has to be gone, because further down viewer() must be null to show
    // that later taps opened none.
    delete actions.viewer();

    QSignalSpy saved(&actions, &MediaBubbleActions::documentSaved);
    actions.handle({BubbleHitKind::saveDocument, launcher.id, {}});
    // The dialog is looked up straight after the tap, so it must already exist when handle()
    // returns. The QPointer turns null when the dialog is destroyed, which is what the wait below
    // looks for.
    QPointer<QDialog> waiting = host.findChild<QDialog*>(QStringLiteral("savingDialog"));
    ASSERT_TRUE(waiting) << "a modal wait while the copy is made";
    EXPECT_TRUE(waiting->isModal());
    ASSERT_TRUE(saved.wait(3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !waiting; }, 3000)) << "the wait goes with the answer";
    EXPECT_EQ(saved.at(0).at(0).toString(), QDir(services_.downloads).filePath(QStringLiteral("x.desktop")));
    QSignalSpy opened(&actions, &MediaBubbleActions::documentOpened);
    // With the answer no, the question has to be asked and documentOpened must not follow.
    services_.answerYes = false;
    actions.handle({BubbleHitKind::media, launcher.id, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services_.questions.isEmpty(); }, 3000));
    EXPECT_EQ(services_.questions, QStringList{"Open this file?"});
    EXPECT_TRUE(opened.isEmpty());

    chat::Message sending = media(30, QStringLiteral("video"));
    sending.status = QStringLiteral("sending");
    sending.uploadStatus = QStringLiteral("uploading");
    chat::Message unsent = media(31, QStringLiteral("document"));
    unsent.status = QStringLiteral("failed");
    unsent.uploadStatus = QStringLiteral("cancelled");
    rows.push_back(sending);
    rows.push_back(unsent);
    deliver(rows);
    // The calls are expected in the order of these taps. The earlier save and the refused opening
    // add nothing to the list, and neither do the two taps noted as having no effect, so six taps
    // give four entries.
    actions.handle({BubbleHitKind::cancelTransfer, launcher.id, {}});
    actions.handle({BubbleHitKind::retryDownload, launcher.id, {}});
    actions.handle({BubbleHitKind::cancelTransfer, sending.id, {}});
    actions.handle({BubbleHitKind::media, sending.id, {}});  // a video on its way does not open
    actions.handle({BubbleHitKind::retrySend, unsent.id, {}});
    actions.handle({BubbleHitKind::retrySend, launcher.id, {}});  // not the user's own: nothing
    EXPECT_EQ(services_.calls, QStringList({"cancelDownload " + launcher.id, "retryDownload " + launcher.id,
                                            "cancelUpload " + sending.id, "resend " + unsent.id}));
    EXPECT_EQ(actions.viewer(), nullptr);

    chat::Message remote = media(20, QStringLiteral("document"), kBob);
    // The path is a remote address and no local copy has been made, so saving cannot find a file
    // and has to end in a notice.
    remote.mediaPath = QStringLiteral("https://store.example/d.enc");
    remote.originalFilename = QStringLiteral("plan.pdf");
    rows.push_back(remote);
    deliver(rows);
    actions.handle({BubbleHitKind::saveDocument, remote.id, {}});
    ASSERT_TRUE(QTest::qWaitFor([] {
        return EnhancedSnackBar::current() &&
               EnhancedSnackBar::current()->message() == QLatin1String("Failed to save document: Could not access document cache");
    }, 3000));
}

}  // namespace
