// Every media bubble state in the conversation list, English and Arabic,
// light and dark, with real pictures decoded by the thumbnails cache: the
// cards drawn without a picture (documents, view-once) and every bubble's
// time row read on what is behind them (ORVO_SCREENSHOTS grabs them); the
// full-screen viewer and the player page (its backend faked).
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/pages/media_viewer.h"
#include "app/features/chat/pages/video_player.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "chat/services/media_path_resolver.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/conversation_fixture.h"
#include "tests/features/chat/fake_media_services.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSet>

using namespace orvo;
using namespace orvo::test;

namespace {

// Draws a fixed set of 22 media messages in a real ConversationListView and reads the grabbed
// pixels to find text that does not stand out from what is behind it. rows() builds the messages,
// over JPEGs that picture() writes below documents_, and walkList() shows them in one language and
// theme, then scrolls through four screens and returns its findings. Language, theme, palette and
// style sheet are application-wide, so walkList() puts them back on every return. The second test
// checks no pixels: it waits for the viewer and the player to settle and grabs them.
class MediaBubbleGrabsTest : public ConversationFixture {
protected:
    void SetUp() override
    {
        ConversationFixture::SetUp();
        documents_ = dir_.filePath(QStringLiteral("media"));
        // The resolver works on directories below dir_, so each test has its own media tree.
        // picture() writes under the same documents_ path.
        chat::MediaPathResolver::initialize(documents_, dir_.filePath(QStringLiteral("cache")));
    }
    void TearDown() override
    {
        // The resolver is reset before the base fixture is torn down, while the directories it was
        // given still belong to this test.
        chat::MediaPathResolver::reset();
        // The layout direction belongs to the application, not to a widget, so a right-to-left run
        // would otherwise carry over into the next test.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        ConversationFixture::TearDown();
    }
    // Writes a JPEG with a diagonal gradient from a to b and a white ellipse in its middle, and
    // returns its full path. The ellipse starts at a quarter of the size and takes half of it: for
    // 600x1200 it starts at (150, 300) and measures 300x600.
    QString picture(const QString& name, QSize size, QColor a, QColor b)
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, size.width(), size.height());
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        // A new QImage has undefined pixels, so the fill has to cover the whole rectangle before
        // anything else is drawn.
        p.fillRect(image.rect(), g);
        p.setPen(QPen(Qt::white, 6));
        p.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2));
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString path = QDir(documents_).filePath(QStringLiteral("cached_images/") + name);
        // QImage::save does not create directories, so cached_images has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a QString.
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // Returns the 22 rows in a fixed order. The order matters: the n-th row is built from number
    // n, and out_last_id() relies on the last one being number 22. The arabic flag changes
    // captions and one document name, not the states.
    std::vector<chat::Message> rows(bool arabic)
    {
        std::vector<chat::Message> out;
        int n = 0;
        const auto add = [&](const QString& type, const QString& sender) -> chat::Message& {
            ++n;
            // Rows lie ten minutes apart, from 1'710'000'600 for the first to 1'710'013'200 for
            // the last, except for the burst below, which sets its own times.
            chat::Message m = messageRow(n, type, 1'710'000'000 + n * 600, sender);
            // Starts without a caption, so that text appears only on the rows that set it.
            m.content.reset();
            m.status = QStringLiteral("delivered");
            out.push_back(m);
            return out.back();
        };
        const QString portrait = picture(QStringLiteral("portrait.jpg"), {600, 1200}, QColor(0x1E, 0x88, 0xE5), QColor(0x8E, 0x24, 0xAA));
        const QString wide = picture(QStringLiteral("wide.jpg"), {1600, 900}, QColor(0x43, 0xA0, 0x47), QColor(0xFB, 0x8C, 0x00));
        chat::Message& loaded = add("image", kBob);
        loaded.mediaPath = portrait;
        loaded.downloadStatus = QStringLiteral("completed");
        loaded.content = arabic ? QStringLiteral("صورة الفاتورة") : QStringLiteral("The invoice photo");
        // A received picture whose path is still remote: there is nothing local to draw, so the
        // bubble has to show its progress instead.
        chat::Message& downloading = add("image", kBob);
        downloading.mediaPath = QStringLiteral("https://store.example/a.enc");
        downloading.downloadStatus = QStringLiteral("downloading");
        downloading.downloadProgress = 0.3;
        chat::Message& failed = add("image", kBob);
        failed.mediaPath = QStringLiteral("https://store.example/b.enc");
        failed.downloadStatus = QStringLiteral("failed");
        chat::Message& waiting = add("image", kBob);
        waiting.mediaPath = QStringLiteral("https://store.example/c.enc");
        waiting.downloadStatus = QStringLiteral("paused");
        chat::Message& uploading = add("image", kAlice);
        uploading.mediaPath = wide;
        uploading.status = QStringLiteral("sending");
        uploading.uploadStatus = QStringLiteral("uploading");
        uploading.uploadProgress = 0.456;
        uploading.videoDimensions = QStringLiteral(R"({"width":1600,"height":900})");
        chat::Message& sendFailed = add("image", kAlice);
        sendFailed.mediaPath = wide;
        sendFailed.status = QStringLiteral("failed");
        sendFailed.uploadStatus = QStringLiteral("failed");
        sendFailed.videoDimensions = uploading.videoDimensions;
        // Four messages of one sender, one second apart and later than all the other rows, so that
        // they form one group. Wide and portrait files alternate, the third cell is a video with
        // its own thumbnail, and the first carries the caption.
        for (int i = 0; i < 4; ++i) {
            chat::Message& cell = add(i == 2 ? "video" : "image", kAlice);
            cell.createdAt = sql::DateTime::fromSecsSinceEpoch(1'710'100'000 + i, true);
            cell.mediaPath = i % 2 ? portrait : wide;
            cell.videoThumbnailPath = i == 2 ? std::optional<QString>(portrait) : std::nullopt;
            cell.status = QStringLiteral("read");
            if (i == 0) cell.content = arabic ? QStringLiteral("رحلة المدرسة") : QStringLiteral("The school trip");
        }
        chat::Message& video = add("video", kAlice);
        video.mediaPath = dir_.filePath(QStringLiteral("clip.mp4"));
        video.videoThumbnailPath = wide;
        video.videoDimensions = QStringLiteral(R"({"width":1920,"height":1080})");
        video.mediaDuration = 65'000;
        chat::Message& videoDown = add("video", kBob);
        videoDown.mediaPath = QStringLiteral("https://store.example/v.enc");
        videoDown.downloadStatus = QStringLiteral("downloading");
        videoDown.downloadProgress = 0.62;
        videoDown.videoDimensions = QStringLiteral(R"({"width":1080,"height":1920})");
        // In milliseconds: 3'723'000 is one hour, two minutes and three seconds, which gives the
        // long form of the duration label.
        videoDown.mediaDuration = 3'723'000;
        // Has progress but no upload status set here, unlike the uploading picture above, so the
        // sending state has to come from the message status.
        chat::Message& videoUp = add("video", kAlice);
        videoUp.status = QStringLiteral("sending");
        videoUp.uploadProgress = 0.456;
        videoUp.videoDimensions = video.videoDimensions;
        chat::Message& videoRetry = add("video", kAlice);
        videoRetry.status = QStringLiteral("failed");
        videoRetry.uploadStatus = QStringLiteral("cancelled");
        videoRetry.videoDimensions = video.videoDimensions;
        videoRetry.mediaDuration = 3000;
        // Adds a document row with a remote path and returns it, so that the caller can set the
        // one status that makes its state.
        const auto doc = [&](const QString& name, const QString& sender) -> chat::Message& {
            chat::Message& d = add("document", sender);
            d.originalFilename = name;
            d.mediaPath = QStringLiteral("https://store.example/d.enc");
            return d;
        };
        doc(arabic ? QStringLiteral("تقرير الربع الأول.pdf") : QStringLiteral("report.pdf"), kAlice).status =
            QStringLiteral("read");
        doc(QStringLiteral("Budget.XLSX"), kBob).downloadStatus = QStringLiteral("downloading");
        // doc() has just appended this row, so out.back() is still the document whose download
        // status was set above.
        out.back().downloadProgress = 0.4;
        doc(QStringLiteral("file.docx.zip"), kBob).downloadStatus = QStringLiteral("failed");
        doc(QStringLiteral("../../.config/autostart/x.desktop"), kBob).downloadStatus = QStringLiteral("completed");
        chat::Message& docUp = doc(QStringLiteral("notes.md"), kAlice);
        docUp.status = QStringLiteral("sending");
        docUp.uploadStatus = QStringLiteral("uploading");
        docUp.uploadProgress = 0.456;
        doc(QStringLiteral("slides.pptx"), kAlice).uploadStatus = QStringLiteral("failed");
        // The view-once mark is kept in the content, where walkList() finds it again with
        // isViewOnce(). The received card stays unopened; the own one after it is row 22, which
        // walkList() marks as consumed.
        add("image", kBob).content = MessageText::addViewOnce(std::nullopt);
        add("video", kAlice).content = MessageText::addViewOnce(std::nullopt);
        return out;
    }
    // What does not read on the list's four screens, top to bottom.
    QStringList walkList(bool arabic, bool dark, const QString& name)
    {
        useLanguage(arabic);
        const ThemeData saved = AppTheme::current();
        const QPalette palette = QApplication::palette();
        // English and the light theme again for the next test, whichever way this one ends.
        const struct Restore {
            // Holds copies taken before the theme is changed. It is declared before the view, so
            // it is destroyed after it, and the application's look changes back when no view is
            // left.
            ThemeData theme;
            QPalette palette;
            ~Restore()
            {
                useLanguage(false);
                AppTheme::setCurrent(theme);
                QApplication::setPalette(palette);
                qApp->setStyleSheet(QString());
            }
        } restore{saved, palette};
        // The theme reaches widgets by three ways: the current AppTheme, the application palette
        // and the style sheet. All three are switched together so that no part stays light.
        if (dark) {
            const ThemeData theme = AppTheme::darkTheme();
            AppTheme::setCurrent(theme);
            QApplication::setPalette(theme.palette());
            qApp->setStyleSheet(ThemeStyleSheet::build(theme));
        }
        const std::vector<chat::Message> messages = rows(arabic);
        deliver(messages);
        ConversationListView view;
        BubbleOptions options;
        // A fixed clock, one hour after the burst began, keeps the time labels the same whenever
        // the test runs.
        options.now = QDateTime::fromSecsSinceEpoch(1'710'100'000 + 3600);
        options.rightToLeft = arabic;
        options.consumedViewOnce = {out_last_id()};
        view.setOptions(options);
        view.setModel(&model_);
        MediaBubbleThumbnails thumbnails;
        view.setMediaThumbnails(&thumbnails);
        view.resize(420, 900);
        view.show();
        QStringList findings;
        // Without an exposed window there is nothing to read, so this comes back as a finding and
        // fails the test instead of passing with an empty list.
        if (!QTest::qWaitForWindowExposed(&view)) return {QStringLiteral("the list was never shown")};
        // True for cards that show no picture even when loaded. Their whole area can be read,
        // while a photo's own pixels say nothing about text contrast.
        const auto pictureless = [](const chat::Message& m) {
            return m.type == QLatin1String("document") || MessageText::isViewOnce(m.content);
        };
        // Four screens from the top of the list down to its newest row.
        for (int part = 3; part >= 0; --part) {
            view.scrollToBottom();
            // Each step starts again from the bottom, so offsets do not add up: 2550, 1700, 850
            // and 0 pixels. With a view 900 high, neighbouring screens overlap by about 50 pixels.
            view.scrollByPixels(part * 850);
            view.grab();
            // Each poll paints first and asks busy() afterwards, so that pictures wanted by that
            // paint are counted. A timeout is noted as a finding and the walk goes on.
            if (!QTest::qWaitFor([&] { view.grab(); return !thumbnails.busy(); }, 5000)) findings << QStringLiteral("pictures still loading");
            grabToPng(&view, QStringLiteral("%1_%2").arg(name).arg(4 - part));
            const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Widget geometry is in logical pixels and the grabbed image in device pixels. At a
            // ratio of 2, a bubble at (10, 20) in the view is found at (20, 40) in the image.
            const qreal scale = image.devicePixelRatio();
            // Bubble rectangles are relative to the viewport, but the grab covers the whole view,
            // so the viewport's offset has to be added.
            const QPoint origin = view.viewport()->mapTo(&view, QPoint(0, 0));
            QSet<QString> read;  // a group's messages share one bubble
            for (const chat::Message& m : messages) {
                const QRect bubble = view.bubbleRectOf(m.id).toAlignedRect();
                // A bubble cut by the edge of the screen is left out, because its time row may lie
                // outside the image.
                if (bubble.isEmpty() || !view.viewport()->rect().contains(bubble)) continue;
                // A consumed view-once card is dimmed on purpose.
                if (options.consumedViewOnce.contains(m.id)) continue;
                const QRect inside((origin + bubble.topLeft()) * scale, bubble.size() * scale);
                // Messages of one group report the same rectangle, so its corner serves as the
                // key. The first of them in the list gives the finding its name. The set starts
                // empty on each screen.
                const QString key = QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y());
                if (read.contains(key)) continue;
                read.insert(key);
                const QString what = QStringLiteral("%1 %2").arg(m.type, m.id.right(2));
                // A card drawn without a picture is read whole; under a picture, the time row.
                QRect area = pictureless(m) ? inside.adjusted(6, 4, -6, -4)
                                            : QRect(inside.left() + 6, inside.bottom() - int(24 * scale),
                                                    inside.width() - 12, int(22 * scale));
                // The delivery dot after the time (at its right, on either page) is a mark in fixed colours, no text.
                const bool own = m.senderId == kAlice;
                const bool dot = m.status == QLatin1String("delivered") || m.status == QLatin1String("read");
                if (own && dot) {
                    // The time row is read apart from the rest, without its last 16 logical
                    // pixels, where the dot is. With scale 1 and a bottom edge at 500, it covers
                    // rows 476 to 497.
                    const QRect footer(area.left(), inside.bottom() - int(24 * scale), area.width(), int(22 * scale));
                    const int mark = int(16 * scale);
                    findings << unreadablePaintedArea(image, footer.adjusted(0, 0, -mark, 0), what, 1);
                    // Leaves the part above the time row for the read below. For a card without a
                    // picture that is its body; for a picture bubble the area was the time row
                    // itself, so it is now empty.
                    area.setBottom(footer.top() - 1);
                }
                findings << unreadablePaintedArea(image, area, what, 1);
            }
        }
        // thumbnails is declared after view and so is destroyed before it; the view has to drop
        // its pointer first.
        view.setMediaThumbnails(nullptr);
        return findings;
    }
    // The id of the last row that rows() adds. Adding or removing a row there means changing this
    // number too.
    QString out_last_id() const { return messageIdOf(22); }

    QString documents_;
};

// Walks the same rows four times: English then Arabic in light, then both in dark. Each finding is
// prefixed with its run, such as "arabic_dark", and the check comes after all four, so one failure
// lists everything.
TEST_F(MediaBubbleGrabsTest, EveryBubbleStateReadsInBothLanguagesLightAndDark)
{
    QStringList findings;
    for (const bool dark : {false, true}) {
        for (const bool arabic : {false, true}) {
            const QString at = QString::fromLatin1(arabic ? "arabic" : "english") + (dark ? QStringLiteral("_dark") : QString());
            for (const QString& f : walkList(arabic, dark, QStringLiteral("media_bubbles_") + at)) findings << at + QStringLiteral(": ") + f;
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

// Takes the viewer through a loaded picture, a remote video and a remote picture, then the player
// before and after it is ready. Only the two waits can fail it; the looks are left to the grabs.
TEST_F(MediaBubbleGrabsTest, TheViewerAndThePlayer)
{
    QWidget window;
    window.resize(900, 640);
    window.show();
    FakeMediaServices services;
    std::vector<MediaGalleryItem> items;
    const QDateTime when(QDate(2025, 3, 7), QTime(14, 5, 9));
    items.push_back({"m1", true, QStringLiteral("The school trip"), when, false,
                     picture(QStringLiteral("v1.jpg"), {1600, 900}, QColor(0x43, 0xA0, 0x47), QColor(0xFB, 0x8C, 0x00)), {}});
    items.push_back({"m2", false, QStringLiteral("رحلة المدرسة"), when, false,
                     picture(QStringLiteral("v2.jpg"), {600, 1200}, QColor(0x1E, 0x88, 0xE5), QColor(0x8E, 0x24, 0xAA)), {}});
    items.push_back({"m3", false, {}, when, true, QStringLiteral("https://store.example/v.enc"), {}});
    items.push_back({"m4", true, {}, when, false, QStringLiteral("https://store.example/p.enc"), {}});
    MediaViewer* viewer = MediaViewer::open(&window, items, 1, true, &services, nullptr, [](const QString&) {});
    QSignalSpy painted(viewer, &MediaViewer::pagePainted);
    // Repaints on each poll until a page has been painted and no thumbnail is loading; a grab
    // before that could show an empty page.
    ASSERT_TRUE(QTest::qWaitFor([&] { viewer->repaint(); return !painted.isEmpty() && !viewer->thumbnails()->busy(); }, 5000));
    grabToPng(&window, QStringLiteral("media_viewer_gallery"));
    // Positions count from 0, so 2 is m3, the video whose path is still remote, and 3 below is m4,
    // the remote picture.
    viewer->goTo(2, false);
    grabToPng(&window, QStringLiteral("media_viewer_waiting_video"));
    viewer->goTo(3, false);
    grabToPng(&window, QStringLiteral("media_viewer_not_found"));
    // The viewer is a child of the same window, so it has to go before the player is grabbed
    // there.
    delete viewer;

    // The page lives on the stack although window is its parent. That works because it is declared
    // later and destroyed first, so window never deletes it. services also outlives the page,
    // whose backend factory holds a reference to it.
    VideoPlayerPage page(dir_.filePath(QStringLiteral("clip.mp4")), QStringLiteral("m5"),
                         [&](QWidget* s) { return services.createVideoBackend(s); }, [] { return QString(); }, &window);
    page.resize(window.size());
    page.show();
    // Grabbed before the wait below, to catch the page while its view is not yet ready.
    grabToPng(&window, QStringLiteral("video_player_loading"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.view()->isReady(); }));
    grabToPng(&window, QStringLiteral("video_player_ready"));
}

}  // namespace
