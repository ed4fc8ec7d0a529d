// The full-screen viewer and the player offscreen (the player's backend
// faked): index clamping, titles, arrows and delete by item, deleting in the
// gallery (a failed delete keeps the item), zoom and drag, saving pictures
// and videos into Downloads, the waiting state of a remote video, the
// player's keys and its "Save to local".
#include "app/features/chat/pages/media_viewer.h"
#include "app/features/chat/pages/video_player.h"
#include "app/features/chat/widgets/media_bubble_files.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "chat/media_module/media_module.h"

#include "tests/features/chat/conversation_fixture.h"
#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/fake_media_services.h"
#include "tests/features/chat/shown_texts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace orvo;
using namespace orvo::test;

namespace {

// Delivers a bare key press straight to the widget with sendEvent, so it is handled before the
// call returns and needs neither focus nor an active window. No release follows, which is enough
// for handlers that act on the press.
void press(QWidget* widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Gives an empty text while no notice is current, so a test may start polling for a message before
// its card has appeared.
QString noticeText()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

class MediaViewerTest : public ConversationFixture {
protected:
    // The base SetUp has to come first: the window and the Downloads path build on what the
    // fixture prepares, such as dir_. The window is shown because a child widget counts as visible
    // only while its parent is.
    void SetUp() override
    {
        ConversationFixture::SetUp();
        window_.resize(900, 700);
        window_.show();
        // Sets only a path and does not create the folder. Keeping it under dir_ makes the file
        // names in the save test depend on what that test itself has saved.
        services_.downloads = dir_.filePath(QStringLiteral("Downloads"));
    }
    // Writes a real 320 x 200 JPEG and returns its path. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value. Calling it again with the same name
    // overwrites the file.
    QString picture(const QString& name)
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // Ids and captions count from 1 but files from 0: items(2) gives m1, "caption 1", p0.jpg and
    // m2, "caption 2", p1.jpg. They all carry the same time, and the save test relies on that to
    // make two file names collide.
    std::vector<MediaGalleryItem> items(int n, bool mine = true)
    {
        std::vector<MediaGalleryItem> out;
        for (int i = 0; i < n; ++i) {
            out.push_back({QStringLiteral("m%1").arg(i + 1), mine, QStringLiteral("caption %1").arg(i + 1),
                           QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)), false, picture(QStringLiteral("p%1.jpg").arg(i)),
                           {}});
        }
        return out;
    }
    // Hands the viewer pointers to fixture members and a callback that captures this, so a viewer
    // must not be used once the fixture's members are gone. It returns nullptr for an empty list;
    // otherwise the test deletes the viewer, or waits for it to go by itself.
    MediaViewer* open(std::vector<MediaGalleryItem> list, int index, bool gallery = true)
    {
        return MediaViewer::open(&window_, std::move(list), index, gallery, &services_, &actions_,
                                 [this](const QString& id) { forwarded_ << id; });
    }

    // Declared first and therefore destroyed last. A viewer left to be cleaned up by this parent
    // would outlive services_ and actions_, so tests get rid of theirs before they return.
    QWidget window_;
    FakeMediaServices services_;
    // Dereferences db_ while the fixture is being constructed, before SetUp runs, so the base
    // class must have set db_ by then.
    FailingDeleteActions actions_{*db_};
    QStringList forwarded_;
};

TEST_F(MediaViewerTest, IndexClampsAndTheBarFollowsTheItem)
{
    struct Case {
        int count;
        int index;
        QString title;
        bool left;
        bool right;
    };
    // With five items, -1 becomes index 0 and reads "1 / 5" without a left arrow, while 99 becomes
    // index 4 and reads "5 / 5" without a right one. A single item has neither arrow.
    for (const Case& c : std::vector<Case>{{5, -1, "1 / 5", false, true},
                                           {5, 99, "5 / 5", true, false},
                                           {5, 2, "3 / 5", true, true},
                                           {1, 0, "1 / 1", false, false}}) {
        MediaViewer* viewer = open(items(c.count), c.index);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->titleText(), c.title);
        EXPECT_EQ(viewer->hasLeftArrow(), c.left) << c.index;
        EXPECT_EQ(viewer->hasRightArrow(), c.right) << c.index;
        delete viewer;
    }
    EXPECT_EQ(open({}, 0), nullptr) << "an empty list opens nothing";

    // Delete only on the user's own items, page by page.
    std::vector<MediaGalleryItem> mixed = items(2);
    mixed[1].isMine = false;
    MediaViewer* viewer = open(mixed, 0);
    EXPECT_TRUE(viewer->offersDelete());
    EXPECT_EQ(viewer->captionText(), "caption 1");
    // With false as second argument the page has changed by the time goTo returns, so the next
    // checks need no waiting. Turning with true is followed by a wait on turning() elsewhere.
    viewer->goTo(1, false);
    EXPECT_FALSE(viewer->offersDelete());
    viewer->forwardCurrent();
    EXPECT_EQ(forwarded_, QStringList{"m2"});
    delete viewer;

    // Single mode: the caption is the title, no strip of positions.
    MediaViewer* single = open(items(1), 0, false);
    EXPECT_EQ(single->titleText(), "caption 1");
    EXPECT_FALSE(single->hasRightArrow());
    delete single;
}

// A caption is the sender's words and a question names the sender's file:
// text that looks like markup reads as typed, in the gallery, alone and in
// the program's own question (whose buttons speak the page's language).
TEST_F(MediaViewerTest, CaptionsAndQuestionsReadAsTyped)
{
    const QString caption = QStringLiteral("<b>big</b> <img src=\"x.png\">");
    for (const bool gallery : {true, false}) {
        SCOPED_TRACE(gallery);
        std::vector<MediaGalleryItem> list = items(1);
        list[0].caption = caption;
        MediaViewer* viewer = open(list, 0, gallery);
        ASSERT_NE(viewer, nullptr);
        // The gallery's caption line may be elided at its end.
        const QStringList shown = shownLabelTexts(*viewer);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.startsWith(QLatin1String("<b>big</b> <img")); }))
            << shown.join(QLatin1Char('|')).toStdString();
        delete viewer;
    }

    struct Case {
        bool arabic;
        QString cancel;
    };
    for (const Case& c : {Case{false, QStringLiteral("Cancel")}, Case{true, QString::fromUtf8("\u0625\u0644\u063a\u0627\u0621")}}) {
        SCOPED_TRACE(c.arabic);
        useLanguage(c.arabic);
        const QString text = QStringLiteral("\"<h1>run</h1>.sh\" can run programs on this computer.");
        // Stays empty until the callback runs, which keeps "not answered yet" apart from "answered
        // no".
        std::optional<bool> answer;
        // Naming the base class skips virtual dispatch, so the program's own question box opens
        // here instead of the fake's canned answer. The call returns with the box still open,
        // which is why it can be found under the window next.
        services_.MediaBubbleServices::ask(&window_, {QStringLiteral("Open this file?"), text, QStringLiteral("Open"), true},
                                           [&](bool yes) { answer = yes; });
        QMessageBox* box = window_.findChild<QMessageBox*>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(shownLabelTexts(*box).contains(text)) << shownLabelTexts(*box).join(QLatin1Char('|')).toStdString();
        QStringList buttons;
        for (const QAbstractButton* b : box->buttons()) buttons << b->text();
        EXPECT_TRUE(buttons.contains(c.cancel)) << buttons.join(QLatin1Char('|')).toStdString();
        // Dismisses the box without pressing any button. The callback must still arrive, with
        // false, or a caller would wait for ever.
        box->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        EXPECT_FALSE(*answer);
        // Carries out pending deleteLater calls now. Otherwise findChild in the second pass could
        // pick up the first language's box while it waits for its deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    useLanguage(false);
}

// Back points to where the line starts (right on an Arabic page) with the
// title and caption beside it, and the
// page arrows, at fixed sides, point outwards on both pages (an Arabic page
// once mirrored the right one to point back at its own edge).
TEST_F(MediaViewerTest, BackAndThePageArrowsPointTheWayOnBothPages)
{
    // Which way an arrow points: its head carries more ink than its tail.
    const auto pointsRight = [](QWidget* w) {
        // Converting to RGB32 makes pixels comparable by plain equality. Pixels that differ from
        // the corner are counted per half: in a 44 px wide image, columns 0 to 21 count as left
        // and 22 to 43 as right.
        const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb ground = image.pixel(0, 0);
        qint64 left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != ground) (x < image.width() / 2 ? left : right) += 1;
        EXPECT_GT(left + right, 0) << "nothing painted on " << w->objectName().toStdString();
        return right > left;
    };
    // Indexed by page (0 English, 1 Arabic) and then by button (0 previous, 1 next). It lives
    // outside the loop because the pages are compared after both viewers are gone.
    QImage arrows[2][2];
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "Arabic page" : "English page");
        useLanguage(rtl);
        // The middle item of three, so that both page arrows are there to be looked at.
        MediaViewer* viewer = open(items(3), 1);
        ASSERT_NE(viewer, nullptr);
        auto* back = viewer->findChild<QToolButton*>(QStringLiteral("back"));
        auto* previous = viewer->findChild<QToolButton*>(QStringLiteral("previousPage"));
        auto* next = viewer->findChild<QToolButton*>(QStringLiteral("nextPage"));
        ASSERT_TRUE(back && previous && next);
        EXPECT_EQ(pointsRight(back), rtl) << "back points away from the line's start";
        // "2 / 3" and the caption start beside back, whatever their own script.
        for (QLabel* label : viewer->findChildren<QLabel*>()) {
            if (label->text() != QLatin1String("2 / 3") && label->text() != QLatin1String("caption 2")) continue;
            EXPECT_TRUE(hugsTheLineStart(*label, rtl)) << label->text().toStdString();
        }
        EXPECT_LT(previous->x(), next->x());
        // A 30 px chevron in its 44 px circle (the typed one stood 11 px tall; the glyph is half its box).
        for (QToolButton* arrow : {previous, next}) {
            const QImage drawn = arrow->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The start values make an arrow without bright pixels fail: bottom - top + 1 is then
            // minus the image height. Bright pixels from row 15 to row 28 give 28 - 15 + 1 = 14,
            // which just passes.
            int top = drawn.height(), bottom = -1;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (QColor(drawn.pixel(x, y)).lightness() > 200) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            EXPECT_GE(bottom - top + 1, 14) << arrow->objectName().toStdString() << ": the chevron's height";
        }
        arrows[rtl][0] = previous->grab().toImage();
        arrows[rtl][1] = next->grab().toImage();
        delete viewer;
    }
    useLanguage(false);
    EXPECT_TRUE(arrows[0][0] == arrows[1][0]) << "the left arrow is drawn mirrored on the Arabic page";
    EXPECT_TRUE(arrows[0][1] == arrows[1][1]) << "the right arrow is drawn mirrored on the Arabic page";
    // Keeps the two equalities above from passing for nothing: if both buttons were blank or drew
    // the same glyph, these images would be equal too.
    EXPECT_FALSE(arrows[0][0] == arrows[0][1]);
}

TEST_F(MediaViewerTest, DeletingInTheGalleryAndAFailedDelete)
{
    MediaViewer* viewer = open(items(5), 2);
    QSignalSpy deleted(viewer, &MediaViewer::deleted);
    // m3 is the item at index 2, the one the viewer was opened on. The question is still asked and
    // recorded, and the failure comes only after the yes.
    actions_.failing = {QStringLiteral("m3")};
    viewer->deleteCurrent();
    EXPECT_EQ(services_.questions, QStringList{"Delete image"});
    ASSERT_TRUE(QTest::qWaitFor([] { return noticeText() == QLatin1String("Failed to delete"); }));
    EXPECT_EQ(viewer->titleText(), "3 / 5") << "the item stays when its delete failed";
    EXPECT_EQ(viewer->current().messageId, "m3");
    EXPECT_TRUE(deleted.isEmpty());

    actions_.failing.clear();
    viewer->deleteCurrent();
    ASSERT_TRUE(deleted.wait(2000));
    // Removing m3 leaves m1, m2, m4 and m5. The index stays 2, which is now m4, hence "3 / 4".
    EXPECT_EQ(viewer->titleText(), "3 / 4");
    EXPECT_EQ(viewer->current().messageId, "m4") << "the item that followed";

    services_.answerYes = false;
    viewer->deleteCurrent();
    EXPECT_EQ(viewer->count(), 4) << "Cancel deletes nothing";
    delete viewer;

    services_.answerYes = true;
    // A guarded pointer, because this viewer destroys itself after closing and the test must not
    // delete it. The pointer turns null at that moment, which the last line waits for.
    QPointer<MediaViewer> last = open(items(1), 0);
    QSignalSpy closed(last.data(), &MediaViewer::closed);
    last->deleteCurrent();
    ASSERT_TRUE(closed.wait(2000)) << "deleting the last item closes the viewer";
    EXPECT_TRUE(QTest::qWaitFor([&] { return last.isNull(); }));
}

TEST_F(MediaViewerTest, ZoomedDragsPanAndNormalDragsTurnThePage)
{
    MediaViewer* viewer = open(items(3), 0);
    viewer->setZoom(1.5);
    EXPECT_TRUE(viewer->isZoomed());
    // The same drag of 120 px to the left is made twice: at zoom 1.5 it moves the picture and
    // keeps index 0, at zoom 1 it goes on to index 1. Returning to zoom 1 must also reset the pan
    // to zero.
    viewer->drag(-120, 0);
    EXPECT_EQ(viewer->currentIndex(), 0);
    EXPECT_LT(viewer->pan().x(), 0);
    viewer->setZoom(1);
    EXPECT_FALSE(viewer->isZoomed());
    EXPECT_EQ(viewer->pan(), QPointF());
    viewer->drag(-120, 0);
    EXPECT_EQ(viewer->currentIndex(), 1);
    viewer->drag(30, 0);
    EXPECT_EQ(viewer->currentIndex(), 1) << "a short drag is no turn";
    // A zoom beyond the limit is cut to 4, not refused. The viewer is still zoomed when the Right
    // key follows, so this also shows that the key turns the page where a drag would pan.
    viewer->setZoom(9);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 4);
    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->currentIndex(), 2);
    delete viewer;
}

// Where the page drew a picture: the box of its blue pixels.
QRect blueBox(const QImage& grab)
{
    // Starts as a null rectangle, and uniting with a null one yields the other, so the first
    // matching pixel sets the box. The test's fill matches with blue 192 against red 21; greys
    // never do, as their red equals their blue. Without a match the result stays null.
    QRect box;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (const QColor c = grab.pixelColor(x, y); c.blue() > 40 && c.blue() > 2 * c.red()) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(MediaViewerTest, APictureFitsCentredInThePageAboveTheStrip)
{
    struct Case {
        QSize window;
        QSize picture;
    };
    // The shapes make different sides the limiting one: 320 x 1000 is held by the page's height,
    // while 1600 x 400 in a 600 px wide window is held by the width and can be at most 600 x 150.
    for (const Case& c : std::vector<Case>{{{1280, 760}, {800, 600}}, {{900, 700}, {320, 1000}}, {{600, 900}, {1600, 400}}}) {
        window_.resize(c.window);
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(QColor(0x15, 0x65, 0xc0));
        std::vector<MediaGalleryItem> list = items(2);
        list[0].mediaPath = dir_.filePath(QStringLiteral("blue.png"));
        ASSERT_TRUE(image.save(list[0].mediaPath));
        // Turned to from the second page, as the strip and the arrows do.
        MediaViewer* viewer = open(list, 1);
        auto* page = viewer->findChild<QWidget*>(QStringLiteral("mediaPage"));
        ASSERT_NE(page, nullptr);
        // The spy is connected before the turn so that no paint is missed. The wait needs both
        // conditions, since a paint in the middle of the turn would show the picture away from its
        // final place.
        QSignalSpy painted(viewer, &MediaViewer::pagePainted);
        viewer->goTo(0, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.isEmpty() && !viewer->turning(); }));
        const QRect drawn = blueBox(page->grab().toImage());
        const QRectF room = viewer->pageRect();
        const QString what = QStringLiteral("%1x%2 in %3x%4").arg(c.picture.width()).arg(c.picture.height())
                                 .arg(c.window.width()).arg(c.window.height());
        EXPECT_EQ(room.height(), page->height() - 72) << "the page ends above the strip";
        // pageRect has fractional coordinates while the drawn box is made of whole pixels, so one
        // pixel of slack is allowed on each side.
        EXPECT_TRUE(room.adjusted(-1, -1, 1, 1).contains(QRectF(drawn))) << what.toStdString();
        EXPECT_NEAR(QRectF(drawn).center().x(), room.center().x(), 1.5) << what.toStdString();
        EXPECT_NEAR(QRectF(drawn).center().y(), room.center().y(), 1.5) << what.toStdString();
        // Fitted: one side spans the page.
        EXPECT_TRUE(std::abs(drawn.width() - room.width()) <= 2 || std::abs(drawn.height() - room.height()) <= 2)
            << what.toStdString();
        delete viewer;
    }
}

TEST_F(MediaViewerTest, SavingPicturesNeverReplacesAndVideosWaitForTheirFile)
{
    MediaViewer* viewer = open(items(2), 0);
    QSignalSpy saved(viewer, &MediaViewer::saved);
    viewer->saveCurrent();
    ASSERT_TRUE(saved.wait(3000));
    viewer->goTo(1, false);
    viewer->saveCurrent();  // sent in the same second
    ASSERT_TRUE(saved.wait(3000));
    const QString first = saved.at(0).at(0).toString(), second = saved.at(1).at(0).toString();
    EXPECT_EQ(QFileInfo(first).fileName(), "orvo_image_2025-03-07_14-05-09.jpg");
    // Both items carry the same time, so the second save finds its name taken and gets "_1". The
    // first file must stay as it was, with the message's time as its modification time.
    EXPECT_EQ(QFileInfo(second).fileName(), "orvo_image_2025-03-07_14-05-09_1.jpg");
    EXPECT_EQ(QFileInfo(first).lastModified(), QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));
    EXPECT_EQ(noticeText(), "Image saved to Downloads/orvo_image_2025-03-07_14-05-09_1.jpg");
    delete viewer;

    std::vector<MediaGalleryItem> videos = items(2);
    for (auto& v : videos) v.isVideo = true;
    // Two ways for a video to lack its file: a remote address, refused at once with a notice, and
    // a local path where nothing exists, which fails only when the copy is tried. That is why the
    // second notice is waited for and the first is not.
    videos[0].mediaPath = QStringLiteral("https://store.example/v.enc");
    videos[1].mediaPath = dir_.filePath(QStringLiteral("missing.mp4"));
    viewer = open(videos, 0);
    EXPECT_EQ(viewer->waitingText(), "Waiting for the video to download...") << "the remote path is the encrypted object";
    EXPECT_EQ(viewer->videoView(), nullptr);
    EXPECT_TRUE(services_.opened.isEmpty());
    viewer->saveCurrent();
    EXPECT_EQ(noticeText(), "Download the video first to save it locally");
    viewer->goTo(1, false);
    viewer->saveCurrent();
    ASSERT_TRUE(QTest::qWaitFor([] { return noticeText() == QLatin1String("Failed to save video"); }, 3000));
    EXPECT_TRUE(viewer->isVisible()) << "the viewer stays open";
    delete viewer;
}

// Every copy to Downloads waits under a modal dialog that closes with the
// answer; a picture that cannot be read is told apart from a failed write.
TEST_F(MediaViewerTest, SavesWaitUnderAModalDialogUntilTheCopyAnswers)
{
    const auto waitShown = [](QWidget* owner) {
        auto* wait = owner->findChild<QDialog*>(QStringLiteral("savingDialog"));
        return wait && wait->isVisible() && wait->isModal();
    };
    // Requires the dialog to be destroyed and not just hidden, because findChild also returns
    // hidden children.
    const auto waitGone = [](QWidget* owner) { return owner->findChild<QDialog*>(QStringLiteral("savingDialog")) == nullptr; };

    std::vector<MediaGalleryItem> list = items(2);
    list[1].mediaPath = dir_.filePath(QStringLiteral("gone.jpg"));
    MediaViewer* viewer = open(list, 0);
    QSignalSpy saved(viewer, &MediaViewer::saved);
    viewer->saveCurrent();
    // Checked before the event loop runs again, so the dialog has to be up by the time saveCurrent
    // returns.
    EXPECT_TRUE(waitShown(viewer));
    QTest::keyClick(viewer->findChild<QDialog*>(QStringLiteral("savingDialog")), Qt::Key_Escape);
    EXPECT_TRUE(waitShown(viewer)) << "Escape does not close the wait";
    ASSERT_TRUE(saved.wait(3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return waitGone(viewer); }, 3000));
    viewer->goTo(1, false);
    viewer->saveCurrent();
    EXPECT_TRUE(waitShown(viewer));
    ASSERT_TRUE(QTest::qWaitFor([] { return noticeText() == QLatin1String("Failed to save image to gallery"); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return waitGone(viewer); }, 3000));
    delete viewer;

    const QString clip = dir_.filePath(QStringLiteral("clip.mp4"));
    {
        // The inner scope closes the file, which flushes its text to disk before the page copies
        // it. Any content will do, as the backend is faked and saving does not need a playable
        // clip.
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really a video");
    }
    auto* page = new VideoPlayerPage(clip, QStringLiteral("m9"),
                                     [this](QWidget* s) { return services_.createVideoBackend(s); },
                                     [this] { return services_.downloads; }, &window_);
    page->show();
    QSignalSpy pageSaved(page, &VideoPlayerPage::saved);
    page->saveToLocal();
    ASSERT_TRUE(waitShown(page));
    auto* text = page->findChild<QLabel*>(QStringLiteral("savingDialogText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Saving video..."));
    ASSERT_TRUE(pageSaved.wait(3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return waitGone(page); }, 3000));
    delete page;
}

TEST_F(MediaViewerTest, AVideoPagePlaysItsFileByPathAndStartsAfreshWhenTurnedTo)
{
    std::vector<MediaGalleryItem> list = items(2);
    list[1].isVideo = true;
    // The space and the "#" would be changed or cut off if the path went through a URL, where "#"
    // starts a fragment. Comparing with the untouched path therefore proves that the file name
    // itself was passed.
    list[1].mediaPath = dir_.filePath(QStringLiteral("clip 1#.mp4"));
    MediaViewer* viewer = open(list, 1);
    ASSERT_NE(viewer->videoView(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->videoView()->isReady(); }));
    EXPECT_EQ(services_.opened, QStringList{list[1].mediaPath}) << "a path, not a file:/// URL";
    // The player's window takes its surface's size when it starts: the page's
    // width by then, and all of the page's height but the controls.
    EXPECT_EQ(services_.surfaceAtStart.width(), int(viewer->pageRect().width()));
    EXPECT_GT(services_.surfaceAtStart.height(), int(viewer->pageRect().height()) - 120);
    viewer->goTo(0, false);
    EXPECT_EQ(viewer->videoView(), nullptr) << "a page off screen releases its player";
    viewer->goTo(1, false);
    // Returning to the page makes a new player that opens the file again, so the list of opened
    // paths grows to two.
    EXPECT_TRUE(QTest::qWaitFor([&] { return services_.opened.size() == 2; }));
    delete viewer;
}

TEST_F(MediaViewerTest, ThePlayersKeysAndSaveToLocal)
{
    const QString clip = dir_.filePath(QStringLiteral("clip.mp4"));
    {
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really a video");
    }
    auto* page = new VideoPlayerPage(clip, QStringLiteral("m9"),
                                     [this](QWidget* s) { return services_.createVideoBackend(s); },
                                     [this] { return services_.downloads; }, &window_);
    page->resize(window_.size());
    page->show();
    VideoPlayerView* view = page->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isReady(); }));
    // A borrowed pointer to the backend the page's view created, not to be used after the page is
    // deleted.
    FakeVideoBackend* b = services_.lastBackend;
    struct Key {
        Qt::Key key;
        std::function<bool()> holds;
    };
    // The order matters, since each row starts from the state the previous one left: the first
    // Space pauses and the second resumes, and Down reaches 95 because Up has just left the volume
    // at 100.
    const std::vector<Key> keys = {
        {Qt::Key_Space, [&] { return b->paused(); }},
        {Qt::Key_Space, [&] { return !b->paused(); }},
        {Qt::Key_MediaPause, [&] { return b->paused(); }},
        {Qt::Key_MediaPlay, [&] { return !b->paused(); }},
        {Qt::Key_Left, [&] { return b->seeks.last() == -2; }},
        {Qt::Key_Right, [&] { return b->seeks.last() == 2; }},
        {Qt::Key_J, [&] { return b->seeks.last() == -10; }},
        {Qt::Key_I, [&] { return b->seeks.last() == 10; }},
        {Qt::Key_Up, [&] { return b->volume() == 100; }},
        {Qt::Key_Down, [&] { return b->volume() == 95; }},
    };
    for (const Key& k : keys) {
        press(view, k.key);
        EXPECT_TRUE(k.holds()) << k.key;
    }
    // Thirty steps of 5 from 95 would end far below zero, so a result of 0 shows that the volume
    // stops at its floor.
    for (int i = 0; i < 30; ++i) press(view, Qt::Key_Down);
    EXPECT_EQ(b->volume(), 0);
    QSignalSpy saved(page, &VideoPlayerPage::saved);
    page->saveToLocal();
    ASSERT_TRUE(saved.wait(3000));
    const QString name = QFileInfo(saved.at(0).at(0).toString()).fileName();
    EXPECT_TRUE(name.startsWith(QLatin1String("orvo_video_m9_")) && name.endsWith(QLatin1String(".mp4"))) << name.toStdString();
    EXPECT_EQ(noticeText(), "Video saved to Downloads folder");
    // Removed only after the first copy has finished. The page still holds the path, so the second
    // attempt must notice that the file is gone and say so.
    QFile::remove(clip);
    page->saveToLocal();
    ASSERT_TRUE(QTest::qWaitFor([] { return noticeText() == QLatin1String("Failed to save video: Video file not found"); }));
    delete page;
}

// The real libmpv backend on a clip made by ffmpeg's test source, its video
// to mpv's null output: a file name that would mislead a URL opens by path.
TEST(MpvVideoBackendTest, PlaysALocalClipByItsPath)
{
    // Declared before the players, so it is destroyed after them and the clip's folder is not
    // removed while a player still exists.
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip #1 ?.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25",
                                            "-pix_fmt", "yuv420p", clip});
    // A machine without ffmpeg skips the test instead of failing it: waitForFinished also returns
    // false when the program could not be started.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) GTEST_SKIP() << "no ffmpeg to make the clip";
    std::unique_ptr<VideoPlayerBackend> player = makeMpvVideoBackend(nullptr, QStringLiteral("null"));
    QSignalSpy started(player.get(), &VideoPlayerBackend::started);
    QSignalSpy failed(player.get(), &VideoPlayerBackend::failed);
    player->open(clip);
    ASSERT_TRUE(started.wait(10000)) << (failed.isEmpty() ? "" : failed.at(0).at(0).toString().toStdString());
    // The length may become known later than the started signal, so it is polled. Pause and volume
    // are polled below for the same reason: the player's state need not have changed when the
    // setter returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->duration() > 2.9; }, 5000));
    EXPECT_NEAR(player->duration(), 3, 0.1);
    player->setPaused(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->paused(); }, 3000));
    player->setVolume(55);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->volume() == 55; }, 3000));

    std::unique_ptr<VideoPlayerBackend> missing = makeMpvVideoBackend(nullptr, QStringLiteral("null"));
    QSignalSpy missingFailed(missing.get(), &VideoPlayerBackend::failed);
    missing->open(dir.filePath(QStringLiteral("gone.mp4")));
    EXPECT_TRUE(missingFailed.wait(10000));
}

// Without the media module the player says why in its view, and nothing
// crashes: what a damaged installation shows instead of the clip.
TEST(MpvVideoBackendTest, WithoutTheMediaModuleTheViewSaysWhy)
{
    const orvo::media::LoadedMediaModule absent{nullptr, QStringLiteral("the media module is missing (looked for /x)")};
    // The factory captures absent by reference, so absent is declared before the view and outlives
    // it. The spy is connected before show() so that an early failure is not missed.
    VideoPlayerView view(QStringLiteral("/nowhere/clip.mp4"),
                         [&absent](QWidget* surface) { return makeMpvVideoBackend(absent, surface, QStringLiteral("null")); });
    QSignalSpy failed(&view, &VideoPlayerView::loadFailed);
    view.show();
    ASSERT_TRUE(failed.wait(10000));
    // The message is built in layers: the module's reason, then the backend's "Video playback is
    // not available: " in front, and in the view's own text "Failed to load video: " before both.
    const QString why = QStringLiteral("Video playback is not available: the media module is missing (looked for /x)");
    EXPECT_EQ(failed.at(0).at(0).toString(), why);
    EXPECT_EQ(view.statusText(), QStringLiteral("Failed to load video: ") + why);
    EXPECT_FALSE(view.isReady());
    // The controls do nothing harmful on a player without an engine.
    view.backend()->setPaused(true);
    view.backend()->seekBy(2);
    view.backend()->setVolume(50);
    EXPECT_EQ(view.backend()->duration(), 0);
}

}  // namespace
