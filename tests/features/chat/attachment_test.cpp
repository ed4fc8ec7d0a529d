// The attachment pages offscreen: the media sends (entries, what the
// service gets, the wait for a first message's chat), the download refresh,
// the media preview, the picture editor, the document preview and the
// picker through Qt's own file dialog; grabs with ORVO_SCREENSHOTS, English
// and Arabic.
#include "app/features/chat/models/document_kinds.h"
#include "app/features/chat/pages/attachment_picker.h"
#include "app/features/chat/pages/attachment_sender.h"
#include "app/features/chat/pages/attachment_sheet.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/document_preview.h"
#include "app/features/chat/pages/download_progress_timer.h"
#include "app/features/chat/pages/media_preview_pictures.h"
#include "app/features/chat/pages/media_preview_screen.h"
#include "app/features/chat/pages/media_preview_views.h"
#include "app/features/chat/pages/picture_editor.h"
#include "app/features/chat/pages/picture_editor_crop_view.h"
#include "app/features/chat/widgets/composer.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"

#include "chat/services/active_chat_manager.h"
#include "chat/services/media_path_resolver.h"
#include "chat/state/pending_messages.h"
#include "chat/state/reply_state.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/fake_screen_services.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QToolButton>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Drives the attachment code offscreen in three layers: the sender alone, the preview and editor
// pages alone, and the picker on a real ChatScreen. A send first puts an entry into
// PendingMessages, then the fake services record the request in mediaSent, so tests wait for the
// request before reading it. Pages answer through signals and callbacks, often from the event
// loop, which is why spies are created before the action they watch. Style sheet, theme, language
// and active chat belong to the whole process, so a test that changes one puts it back at its end
// or in TearDown.
QString pictureFile(const QTemporaryDir& dir, const QString& name, const char* format, QSize size = {320, 240})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x3A, 0x7B, 0xD5));
    for (int y = 0; y < size.height(); y += 20) {
        for (int x = 0; x < size.width(); ++x) image.setPixelColor(x, y, Qt::white);
    }
    const QString path = dir.filePath(name);
    // A null format skips the save: the caller then gets a path with no file behind it.
    EXPECT_TRUE(!format || image.save(path, format)) << name.toStdString();
    return path;
}

// Paints once, so the page and the strip ask for their pictures, and waits for them.
void settlePictures(MediaPreviewScreen& preview)
{
    (void)preview.grab();
    // Without the grab above, pending() could be 0 simply because no picture had been asked for
    // yet.
    ORVO_TRY_VERIFY(preview.pictures().pending() == 0);
}

// Runs an AttachmentSender without a ChatScreen. The callbacks made in make() stand for the screen
// and read chatId_, so a test plays the arrival of a chat by setting chatId_ and then calling
// chatIdChanged.
class AttachmentSendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
        pending_ = services_->viewState().pendingMessages();
        reply_ = services_->viewState().replyState();
    }
    // The sender goes first: it was built on the services and the clock, and its destructor still
    // marks waiting entries as failed, so the pending list has to be alive then. The services go
    // before the database they were built on.
    void TearDown() override
    {
        sender_.reset();
        pending_.reset();
        reply_.reset();
        services_.reset();
    }
    // The reference is good until the next make() or sender_.reset(). The callbacks capture the
    // fixture, so the sender must not outlive it.
    AttachmentSender& make(ChatScreenArgs args)
    {
        AttachmentSender::Screen screen;
        screen.currentChatId = [this] { return chatId_; };
        screen.setCurrentChatId = [this](const QString& id) { chatId_ = id; };
        // Only notes the request as "user/id". No chat comes of it, so the test decides when a
        // chat arrives, or that none does.
        screen.createChatInBackground = [this](const QString& user, const QString& id) { created_ << user + "/" + id; };
        screen.scrollToBottom = [] {};
        screen.nowMs = [this] { return clock_.nowMs(); };
        sender_ = std::make_unique<AttachmentSender>(std::move(args), *services_, pending_, reply_, std::move(screen), clock_);
        return *sender_;
    }
    // The arguments and chatId_ name the same chat, so sends go straight to the service with
    // nothing to wait for.
    AttachmentSender& inChat()
    {
        chatId_ = kFixtureChat;
        return make({QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt, false, std::nullopt});
    }
    // Counts requests since the start of the test, as mediaSent is not cleared: the third send
    // needs settle(3). It returns false on a timeout, so callers wrap it in ASSERT_TRUE before
    // they index into mediaSent.
    bool settle(int count)
    {
        return QTest::qWaitFor([&] { return int(services_->mediaSent.size()) >= count; });
    }
    // The index is not checked; ask only for an entry that a send has already added.
    const Message& entry(int i) const { return pending_->messages()[std::size_t(i)]; }

    // Members are destroyed in reverse order, so the database is closed before dir_ removes the
    // folder it lies in.
    QTemporaryDir dir_;
    FakeStatusClock clock_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
    std::shared_ptr<PendingMessages> pending_;
    std::shared_ptr<ReplyStateNotifier> reply_;
    std::unique_ptr<AttachmentSender> sender_;
    // Empty means that the person has no chat yet, which is what makes a send wait.
    std::optional<QString> chatId_;
    QStringList created_;
};

// Compares what the entry shows with what the service gets. The caption is trimmed only when the
// view-once mark is added: " hi " stays as typed without it and becomes "hi" plus the mark with
// it. No caption is an empty string in the entry and no value in the request.
TEST_F(AttachmentSendTest, ViewOnceAndCaptionsOfPictures)
{
    AttachmentSender& send = inChat();
    const QString marker(QChar(0xE000));
    struct Case {
        std::optional<QString> caption;
        bool viewOnce;
        QString content;
        std::optional<QString> toService;
    } cases[] = {
        {std::nullopt, true, marker, marker},
        {std::nullopt, false, QString(), std::nullopt},
        {QStringLiteral(" hi "), false, QStringLiteral(" hi "), QStringLiteral(" hi ")},
        {QStringLiteral(" hi "), true, QStringLiteral("hi") + marker, QStringLiteral("hi") + marker},
    };
    int i = 0;
    for (const Case& c : cases) {
        send.sendImage(QStringLiteral("/x/p.png"), c.caption, c.viewOnce);
        ASSERT_TRUE(settle(i + 1));
        EXPECT_EQ(entry(i).content, c.content) << i;
        EXPECT_EQ(entry(i).type, QStringLiteral("image"));
        // Expected although the path ends in .png: the type is not taken from the suffix here.
        EXPECT_EQ(entry(i).mediaMimeType, QStringLiteral("image/jpeg"));
        EXPECT_EQ(entry(i).conversationId, kFixtureChat);
        EXPECT_EQ(services_->mediaSent[std::size_t(i)].caption, c.toService) << i;
        // The request carries the entry's own id, so the upload and the entry speak of one message
        // instead of two.
        EXPECT_EQ(services_->mediaSent[std::size_t(i)].options.providedMessageId, entry(i).id);
        ++i;
    }
    // The status changes after the request was recorded, once its answer is back, so it is waited
    // for and not compared straight away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry(3).status == QLatin1String("sent"); }));
}

TEST_F(AttachmentSendTest, ThreeItemsInOrderCaptionOnTheFirstSameViewOnce)
{
    AttachmentSender& send = inChat();
    // The picker gets the sender's methods as callbacks, pictures first and videos second. The
    // third stays empty, as the items below are told apart only as video or not.
    AttachmentPicker picker(nullptr, {[&](const QString& p, const std::optional<QString>& c, bool v) { send.sendImage(p, c, v); },
                                      [&](const QString& p, const std::optional<QString>& c, bool v) { send.sendVideo(p, c, v); },
                                      {}});
    picker.sendItems({{QStringLiteral("/a.jpg"), false}, {QStringLiteral("/b.mp4"), true}, {QStringLiteral("/c.png"), false}},
                     QStringLiteral("cap"), true);
    ASSERT_TRUE(settle(3));
    const QString marker(QChar(0xE000));
    const std::vector<MediaSendRequest>& sent = services_->mediaSent;
    EXPECT_EQ(sent[0].filePath, QStringLiteral("/a.jpg"));
    EXPECT_EQ(sent[1].filePath, QStringLiteral("/b.mp4"));
    EXPECT_EQ(sent[1].type, QStringLiteral("video"));
    EXPECT_EQ(sent[2].filePath, QStringLiteral("/c.png"));
    // The caption belongs to the first item alone: the second gets the bare mark, where repeating
    // the caption would give "cap" plus the mark again.
    EXPECT_EQ(sent[0].caption, QStringLiteral("cap") + marker);
    EXPECT_EQ(sent[1].caption, marker);  // view-once still marks every item
    EXPECT_EQ(entry(1).status, QStringLiteral("sending"));
    EXPECT_EQ(entry(1).mediaMimeType, QStringLiteral("video/mp4"));
}

TEST_F(AttachmentSendTest, VoiceDurationsAndDocuments)
{
    AttachmentSender& send = inChat();
    send.sendVoice(QStringLiteral("/v.wav"), QStringLiteral("1:05"), {0.25, 1});
    send.sendVoice(QStringLiteral("/v.wav"), QStringLiteral("01:05"), {});
    send.sendVoice(QStringLiteral("/v.wav"), QStringLiteral("65"), {});  // malformed: no entry
    send.sendDocument(dir_.filePath(QStringLiteral("missing.pdf")), QStringLiteral("missing.pdf"), QStringLiteral("application/pdf"));
    ASSERT_TRUE(settle(3));
    // Four calls but three entries: "65" has no colon and was dropped, so the document stands at
    // index 2 both here and in mediaSent.
    ASSERT_EQ(pending_->messages().size(), 3u);
    EXPECT_EQ(entry(0).mediaDuration, 65000);
    EXPECT_EQ(entry(0).waveformData, QStringLiteral("0.25,1.0"));
    EXPECT_EQ(entry(0).mediaMimeType, QStringLiteral("audio/m4a"));
    EXPECT_EQ(entry(1).mediaDuration, 65000);
    EXPECT_EQ(services_->mediaSent[0].durationMs, 65000);
    // The file does not exist. Its size then counts as 0 and the send still goes on with its name.
    EXPECT_EQ(entry(2).mediaSize, 0);
    EXPECT_EQ(entry(2).originalFilename, QStringLiteral("missing.pdf"));
    EXPECT_EQ(services_->mediaSent[2].fileSize, 0);
    EXPECT_EQ(services_->mediaSent[2].fileName, QStringLiteral("missing.pdf"));
}

TEST_F(AttachmentSendTest, FailuresAndTheReplyBanner)
{
    AttachmentSender& send = inChat();
    Message quoted = messageRow(1);
    reply_->setReplyingTo(quoted, kFixtureChat, QStringLiteral("Bob"));
    // Makes the fake refuse the upload, so the entry has to end as failed with a reason to show.
    services_->mediaAnswer = false;
    send.sendImage(QStringLiteral("/p.jpg"), std::nullopt, false);
    // The banner is cleared inside sendImage, before the upload is answered. The quoted id must be
    // taken before that, as both the entry and the request still carry it below.
    EXPECT_FALSE(reply_->state().isReplying());  // at once
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(entry(0).replyToMessageId, quoted.id);
    EXPECT_EQ(services_->mediaSent[0].options.replyToMessageId, quoted.id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry(0).status == QLatin1String("failed"); }));
    EXPECT_EQ(entry(0).failureReason, QStringLiteral("Upload failed"));
}

// With no chat id the entry is filed under a temporary "temp_" id and the send is held back. Two
// ends are played: the deadline passes, or the chat arrives in time. The clock moves only by
// advance(), so the deadline can be hit to the millisecond.
TEST_F(AttachmentSendTest, FirstPictureToANewPersonWaitsForItsChat)
{
    AttachmentSender& send = make({QStringLiteral("Bob"), std::nullopt, kBob, std::nullopt, false, std::nullopt});
    send.sendImage(QStringLiteral("/p.jpg"), std::nullopt, false);
    send.sendDocument(QStringLiteral("/d.pdf"), QStringLiteral("d.pdf"), QStringLiteral("application/pdf"));
    ASSERT_EQ(pending_->messages().size(), 2u);
    EXPECT_TRUE(entry(0).conversationId.startsWith(QStringLiteral("temp_") + kBob + QLatin1Char('_')));
    // Both waiting sends asked for the chat, one request each.
    EXPECT_EQ(created_.size(), 2);
    // One millisecond short of 5000: nothing may be sent and nothing may have failed yet.
    clock_.advance(4999);
    EXPECT_TRUE(services_->mediaSent.empty());
    EXPECT_EQ(entry(0).status, QStringLiteral("uploading"));
    clock_.advance(1);  // the 5 s deadline: the chat never came
    EXPECT_EQ(entry(0).status, QStringLiteral("failed"));
    // A picture and a document have separate texts for the same timeout.
    EXPECT_EQ(entry(0).failureReason, QString::fromLatin1(AttachmentSender::imageTimeout));
    EXPECT_EQ(entry(1).failureReason, QString::fromLatin1(AttachmentSender::creationTimeout));
    EXPECT_TRUE(services_->mediaSent.empty());

    // The chat arriving in time: the send goes on into it at once.
    send.sendImage(QStringLiteral("/q.jpg"), std::nullopt, false);
    // Well inside the 5000 ms, which for this third send count from its own start and not from the
    // two that failed.
    clock_.advance(1200);
    // The stored id is set before the notice, so the sender finds the same chat whether it uses
    // the argument or asks the screen again.
    chatId_ = kFixtureChat;
    send.chatIdChanged(kFixtureChat);
    // One is enough: the two sends that timed out never reached the service, so this request is
    // the first in mediaSent.
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(services_->mediaSent[0].conversationId, kFixtureChat);
    EXPECT_EQ(services_->mediaSent[0].options.recipientId, kBob);
}

// Destroying the sender stands for closing the screen. The entry lives on in the shared pending
// list, which the fixture also holds, and would wait for good if the destructor did not fail it.
TEST_F(AttachmentSendTest, AScreenClosedWhileWaitingFailsTheEntry)
{
    AttachmentSender& send = make({QStringLiteral("Bob"), std::nullopt, kBob, std::nullopt, false, std::nullopt});
    send.sendVoice(QStringLiteral("/v.wav"), QStringLiteral("0:03"), {});
    sender_.reset();
    EXPECT_EQ(entry(0).status, QStringLiteral("failed"));
}

// The arguments differ from those of a first message to a person only in the name and the group
// flag. There the send opens a temporary conversation; here it must leave no entry at all.
TEST_F(AttachmentSendTest, NothingWithoutAConversation)
{
    AttachmentSender& send = make({QStringLiteral("Group"), std::nullopt, kBob, std::nullopt, true, std::nullopt});
    send.sendImage(QStringLiteral("/p.jpg"), std::nullopt, false);
    EXPECT_TRUE(pending_->messages().empty());  // a group without its id never goes to a person
}

// Takes the database, the clock, the window and deliver() from ConversationFixture and adds only a
// suite name.
class DownloadTimerTest : public ConversationFixture {};

// Runs the same 20 ticks twice. With no download pending the timer gives up at tick 20; with one
// pending it goes on until that row has completed.
TEST_F(DownloadTimerTest, StopsAtTheTwentiethTickOrKeepsTickingWhileOneIsPending)
{
    chat::MessagingServiceRegistry registry;
    FakeScreenServices services(*db_);
    for (const bool pending : {false, true}) {
        Message row = messageRow(1);
        if (pending) row.downloadStatus = QStringLiteral("pending");
        deliver({row, messageRow(2)});
        // storedRows is what a read by id answers. It and the log of reads are set afresh, because
        // both rounds share one services object and the second must count only its own reads.
        services.storedRows = {row};
        services.idReads.clear();
        DownloadProgressTimer timer(services, clock_, [] { return true; });
        QSignalSpy stopped(&timer, &DownloadProgressTimer::stopped);
        timer.start(kFixtureChat, window_.get());
        // After 19 ticks both rounds still run; the twentieth, sent separately below, is the one
        // that decides.
        for (int i = 0; i < 19; ++i) clock_.advance(DownloadProgressTimer::intervalMs);
        EXPECT_TRUE(timer.isRunning());
        clock_.advance(DownloadProgressTimer::intervalMs);
        EXPECT_EQ(timer.isRunning(), pending) << pending;
        EXPECT_EQ(timer.ticks(), 20);
        if (!pending) {
            ASSERT_EQ(stopped.size(), 1);
            EXPECT_TRUE(services.idReads.isEmpty());  // nothing was read again
            continue;
        }
        // Five ticks past the limit make 25, so the limit is set aside for as long as the row is
        // pending.
        clock_.advance(5 * DownloadProgressTimer::intervalMs);
        EXPECT_EQ(timer.ticks(), 25);
        // Only the downloading row, never the conversation.
        ASSERT_FALSE(services.idReads.isEmpty());
        for (const QStringList& ids : services.idReads) EXPECT_EQ(ids, QStringList{row.id});
        // Its download ends: the refreshed row reaches the window, and a later tick stops.
        services.storedRows[0].downloadStatus = QStringLiteral("completed");
        // A read is answered through the event loop, so the completed row reaches the window after
        // the tick that asked for it, and a later tick sees that nothing is left. The bound of ten
        // turns a timer that will not stop into a failed check and not an endless loop.
        for (int i = 0; i < 10 && timer.isRunning(); ++i) {
            clock_.advance(DownloadProgressTimer::intervalMs);
            QCoreApplication::processEvents();  // the read's answer
        }
        EXPECT_FALSE(timer.isRunning());
        EXPECT_EQ(window_->state().messages[std::size_t(window_->indexOfMessage(row.id))].downloadStatus,
                  QStringLiteral("completed"));
    }
}

// Opens the preview with callbacks that play its surroundings: more_ is what "add more" picks, and
// sent_, caption_, viewOnce_ and sends_ keep what the page hands over.
class MediaPreviewScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The add-more callback answers before it returns, so addMore() is finished when the call
    // ends. Both callbacks capture the fixture, so the page must go before it, as it does when
    // held in a test's local variable.
    std::unique_ptr<MediaPreviewScreen> open(MediaPreviewScreen::Items items)
    {
        auto screen = std::make_unique<MediaPreviewScreen>(
            std::move(items), [this](auto done) { done(more_); },
            [this](const MediaPreviewScreen::Items& items, const std::optional<QString>& caption, bool viewOnce) {
                sent_ = items;
                caption_ = caption;
                viewOnce_ = viewOnce;
                ++sends_;
            });
        screen->resize(480, 720);
        screen->show();
        return screen;
    }
    // isVisibleTo asks whether the button would show if the page did, so the answer does not
    // depend on the page being on screen.
    static bool closeShown(MediaPreviewScreen& s)
    {
        auto* b = s.findChild<QToolButton*>(QStringLiteral("mediaPreviewRemove"));
        return b && b->isVisibleTo(&s);
    }
    static bool editShown(MediaPreviewScreen& s)
    {
        auto* b = s.findChild<QToolButton*>(QStringLiteral("mediaPreviewEdit"));
        return b && b->isVisibleTo(&s);
    }
    QTemporaryDir dir_;
    MediaPreviewScreen::Items more_;
    MediaPreviewScreen::Items sent_;
    std::optional<QString> caption_;
    bool viewOnce_ = false;
    int sends_ = 0;
};

TEST_F(MediaPreviewScreenTest, TitlesCloseButtonsAndEdit)
{
    const QString a = pictureFile(dir_, QStringLiteral("a.png"), "PNG");
    auto one = open({{a, false}});
    EXPECT_EQ(one->title(), QStringLiteral("Send 1 item"));
    EXPECT_FALSE(closeShown(*one));
    EXPECT_TRUE(editShown(*one));
    // The first picture is in the list twice: items are addressed by index, so removing one must
    // not touch its twin.
    auto three = open({{a, false}, {QStringLiteral("/v.mp4"), true}, {a, false}});
    three->setFocusedIndex(1);
    EXPECT_FALSE(editShown(*three));  // a video focused
    three->removeAt(1);
    EXPECT_EQ(three->title(), QStringLiteral("Send 2 items"));
    EXPECT_TRUE(closeShown(*three));
    three->setFocusedIndex(1);
    // Index 1 was the last of two, so the focus would point past the end of the list; it drops to
    // 0.
    three->removeAt(1);  // the last focused: the focus moves to the new last
    EXPECT_EQ(three->focusedIndex(), 0);
    EXPECT_FALSE(closeShown(*three));
    // With one item left removeAt does nothing, so the page cannot become empty.
    three->removeAt(0);  // never the last item
    EXPECT_EQ(three->items().size(), 1u);
}

// Under the program's own style sheet (a light surface behind every
// dialog) the title bar stays black, so its white title and keys show.
TEST_F(MediaPreviewScreenTest, TheTitleBarStaysDarkUnderTheProgramsStyleSheet)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    auto screen = open({{pictureFile(dir_, QStringLiteral("a.png"), "PNG"), false}});
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("mediaPreviewBar"));
    ASSERT_TRUE(bar);
    const QImage shown = bar->grab().toImage();
    // The picture is already taken, so the program's style sheet can go back before the checks;
    // left in place it would reach the tests that follow.
    qApp->setStyleSheet(before);
    ASSERT_FALSE(shown.isNull());
    // Between the title and the edit key: the bar's own background.
    EXPECT_LT(shown.pixelColor(shown.width() * 3 / 4, 2).lightness(), 40);
}

// Under the program's style sheet too: the strip's band stays near-black
// behind and between the tiles (a scroll area fills what it holds), and the
// caption editor, focused, draws no field of its own inside the rounded one.
TEST_F(MediaPreviewScreenTest, TheStripAndCaptionKeepTheirLookUnderTheProgramsStyleSheet)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const QString a = pictureFile(dir_, QStringLiteral("a.png"), "PNG");
    auto screen = open({{a, false}, {a, false}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // The look of the focused editor is what is checked, so the window must be exposed and the
    // focus really there before the grabs.
    screen->caption().setFocus();
    ORVO_TRY_VERIFY(screen->caption().hasFocus());
    auto* strip = screen->findChild<QWidget*>(QStringLiteral("mediaPreviewStrip"));
    auto* band = screen->findChild<QWidget*>(QStringLiteral("mediaPreviewBand"));
    auto* field = screen->findChild<QWidget*>(QStringLiteral("mediaPreviewCaptionField"));
    ASSERT_TRUE(strip && band && field);
    const QImage tiles = band->grab().toImage();
    // The gap between the first two tiles, in the band.
    const QPoint gap = strip->mapTo(band, QPoint(MediaPreviewStrip::tile + MediaPreviewStrip::gap / 2, MediaPreviewStrip::tile / 2));
    const QImage caption = field->grab().toImage();
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("mediaPreviewBottom"));
    ASSERT_TRUE(bar);
    const QImage barShown = bar->grab().toImage();
    // Relative to the editor's parent, and used below as a place in the grab of the field. It is
    // read while the style sheet still applies, because restoring the sheet may lay the page out
    // again.
    const QRect editor = screen->caption().geometry();
    qApp->setStyleSheet(before);
    // A grab is made in device pixels: at a ratio of 2 the point x = 4 is column 8. Each grab is
    // therefore read with its own ratio.
    const qreal ratio = tiles.devicePixelRatio();
    EXPECT_LT(tiles.pixelColor(int(gap.x() * ratio), int(gap.y() * ratio)).lightness(), 40);
    // Just inside the editor's edge: the rounded field's own colour.
    const qreal fieldRatio = caption.devicePixelRatio();
    // Taken 4 pixels in at half height, away from the round corners, as the colour that the pixels
    // along the editor's edge must match exactly.
    const QColor ground = caption.pixelColor(int(4 * fieldRatio), caption.height() / 2);
    for (const QPoint p : {QPoint(editor.left() + 1, editor.center().y()), QPoint(editor.center().x(), editor.top() + 1)})
        EXPECT_EQ(caption.pixelColor(int(p.x() * fieldRatio), int(p.y() * fieldRatio)), ground) << p.x() << "," << p.y();
    // The field's corners are rounded: its top left corner shows the bar behind it.
    const QPoint corner = field->mapTo(bar, QPoint(1, 1));
    EXPECT_NE(barShown.pixelColor(int(corner.x() * barShown.devicePixelRatio()), int(corner.y() * barShown.devicePixelRatio())),
              ground);
}

TEST_F(MediaPreviewScreenTest, AddMoreAppendsAndKeepsTheFocus)
{
    auto screen = open({{QStringLiteral("/1.jpg"), false}, {QStringLiteral("/2.jpg"), false}});
    screen->setFocusedIndex(1);
    // An empty answer stands for a picker that was closed without a choice.
    more_ = {};
    screen->addMore();
    EXPECT_EQ(screen->items().size(), 2u);  // nothing picked: nothing changes
    more_ = {{QStringLiteral("/3.mp4"), true}};
    screen->addMore();
    ASSERT_EQ(screen->items().size(), 3u);
    EXPECT_EQ(screen->items()[2].path, QStringLiteral("/3.mp4"));
    EXPECT_EQ(screen->focusedIndex(), 1);
}

TEST_F(MediaPreviewScreenTest, AnEditReplacesTheFocusedPictureAndLeavingKeepsIt)
{
    auto screen = open({{QStringLiteral("/1.png"), false}, {QStringLiteral("/2.png"), false}});
    std::function<void(std::optional<QString>)> answer;
    QString opened;
    // Takes the place of the real editor and keeps its answer callback, so the test decides when
    // the editor ends and with what.
    screen->setEditor([&](const QString& path, std::function<void(std::optional<QString>)> done) {
        opened = path;
        answer = std::move(done);
    });
    screen->setFocusedIndex(1);
    screen->editFocused();
    EXPECT_EQ(opened, QStringLiteral("/2.png"));
    answer(std::nullopt);  // left without saving
    EXPECT_EQ(screen->items()[1].path, QStringLiteral("/2.png"));
    // Leaving without saving must not lock the page: a second edit opens again and brings a new
    // callback, which replaces the one used above.
    screen->editFocused();
    answer(QStringLiteral("/tmp/edited_1.png"));
    // The whole item is compared, so the edited file has to stay a picture as well as take the new
    // path.
    EXPECT_EQ(screen->items()[1], (MediaPreviewItem{QStringLiteral("/tmp/edited_1.png"), false}));
    EXPECT_EQ(screen->items()[0].path, QStringLiteral("/1.png"));
}

TEST_F(MediaPreviewScreenTest, SendClosesFirstThenHandsOver)
{
    auto screen = open({{QStringLiteral("/1.jpg"), false}});
    // Spaces only: the caption has to reach the callback as no value and not as blanks.
    screen->caption().setPlainText(QStringLiteral("   "));
    screen->toggleViewOnce();
    auto* once = screen->findChild<QToolButton*>(QStringLiteral("mediaPreviewViewOnce"));
    EXPECT_EQ(once->toolTip(), QStringLiteral("View once (on)"));
    screen->toggleViewOnce();
    EXPECT_EQ(once->toolTip(), QStringLiteral("View once (off)"));
    // Hides the page at once and leaves the handing over to the event loop. The zero below holds
    // because no event has run in between; the waiting check then lets it run.
    screen->send();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(sends_, 0);  // not while the page is shown
    ORVO_TRY_COMPARE(sends_, 1);
    EXPECT_EQ(caption_, std::nullopt);
    EXPECT_FALSE(viewOnce_);
}

// Switched on, the view-once mark's ring and "x1" read on its filled
// circle in every theme (on the dark theme a deep primary on the dark
// container once read about 1.9:1, as if switched off).
TEST_F(MediaPreviewScreenTest, TheViewOnceMarkSwitchedOnReadsOnItsFillInEveryTheme)
{
    const ThemeData before = AppTheme::current();
    const std::pair<const char*, ThemeData> themes[] = {
        {"light", AppTheme::lightTheme()}, {"ocean blue", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    for (const auto& [name, theme] : themes) {
        SCOPED_TRACE(name);
        // Set before the page is opened, so that its mark is drawn in the colours of this theme.
        AppTheme::setCurrent(theme);
        auto screen = open({{QStringLiteral("/1.jpg"), false}});
        screen->toggleViewOnce();
        auto* once = screen->findChild<QToolButton*>(QStringLiteral("mediaPreviewViewOnce"));
        ASSERT_TRUE(once);
        // Asked for at ratio 1.0, so the coordinates below are pixels of a 24 × 24 picture on any
        // screen.
        const QImage mark = once->icon().pixmap(QSize(24, 24), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(mark.size(), QSize(24, 24));
        const QRgb fill = mark.pixel(12, 5);  // inside the ring, above the text
        // The strongest contrast in the box counts. Letter edges are smoothed into the fill and
        // read weaker, so an average or a single pixel would say little about the text's own
        // colour.
        double text = 0;
        for (int y = 8; y < 17; ++y)
            for (int x = 6; x < 18; ++x) text = std::max(text, contrastRatio(mark.pixel(x, y), fill));
        // 4.5 to 1 for text and 3 to 1 for graphics are the minimum contrasts of WCAG level AA.
        EXPECT_GE(text, 4.5) << "x1 on the fill";
        EXPECT_GE(contrastRatio(mark.pixel(1, 12), fill), 3.0) << "ring on the fill";
    }
    AppTheme::setCurrent(before);
}

TEST_F(MediaPreviewScreenTest, PicturesDecodeOffTheUiThreadAndBrokenOnesShowTheError)
{
    const QString good = pictureFile(dir_, QStringLiteral("g.jpg"), "JPEG", QSize(2000, 1500));
    QFile broken(dir_.filePath(QStringLiteral("b.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A picture's name on content that is none: only the decoding can find out, so the failure
    // must come back as a state of its own.
    broken.write("not a picture");
    broken.close();
    auto screen = open({{good, false}, {broken.fileName(), false}});
    MediaPreviewPictures& pictures = screen->pictures();
    // The strip's tile: its picture inside the tile's edge, corners cut there.
    const QSize box(MediaPreviewStrip::picture, MediaPreviewStrip::picture);
    const int corner = MediaPreviewStrip::corner;
    // Both halves are needed: nothing is pending before the first paint either, and only the state
    // tells that the tile was really decoded.
    ORVO_TRY_VERIFY(pictures.pending() == 0 && pictures.state(good, box, MediaPreviewDecoder::Fit::cover, corner) ==
                                               MediaPreviewPictures::State::ready);
    const QImage* tile = pictures.picture(good, box, MediaPreviewDecoder::Fit::cover, corner);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->size(), box);  // decoded at the tile's size, not 2000 × 1500
    // Fully clear at the very corner and solid in the middle, so the rounding is cut into the
    // picture itself.
    EXPECT_EQ(qAlpha(tile->pixel(0, 0)), 0);                     // a cut corner
    EXPECT_EQ(qAlpha(tile->pixel(box.width() / 2, box.height() / 2)), 255);
    EXPECT_EQ(pictures.state(broken.fileName(), box, MediaPreviewDecoder::Fit::cover, corner),
              MediaPreviewPictures::State::failed);
    grabToPng(screen.get(), QStringLiteral("media_preview_two"));
}

TEST(PictureEditorTable, OutputFormatsNamesAndTheSourceUnchanged)
{
    QTemporaryDir dir;
    QTemporaryDir out;
    // format is how the source is saved, writtenAs what the output's content must be, suffix how
    // its name must end. The last two are separate: the WEBP source gives PNG content under a
    // .webp name, and a source without a suffix gets one from its content.
    struct Case {
        const char* name;
        const char* format;
        const char* writtenAs;
        const char* suffix;
    } cases[] = {
        {"a.jpg", "JPEG", "jpeg", ".jpg"},
        {"b.png", "PNG", "png", ".png"},
        {"c.webp", "WEBP", "png", ".webp"},
        {"noext", "JPEG", "jpeg", ".jpg"},
        {"d.bmp", "BMP", "bmp", ".bmp"},
    };
    qint64 ms = 1'766'000'000'000;
    for (const Case& c : cases) {
        // WEBP support is an optional plugin of Qt, so a row whose format this machine cannot read
        // is left out.
        if (!QImageReader::supportedImageFormats().contains(QByteArray(c.format).toLower())) continue;
        const QString source = pictureFile(dir, QString::fromLatin1(c.name), c.format);
        // The source's bytes before the crop, compared afterwards: an edit may only write a new
        // file.
        const QByteArray before = [&] {
            QFile f(source);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // The time stamp goes into the name as "edited_<ms>", and counting it up gives each row
        // its own.
        const PictureEditorOutput made = PictureEditor::cropAndWrite(source, QRect(10, 10, 100, 100), out.path(), ++ms);
        ASSERT_FALSE(made.path.isEmpty()) << c.name << made.writeError.toStdString();
        EXPECT_EQ(QFileInfo(made.path).fileName(), QStringLiteral("edited_%1").arg(ms) + QLatin1String(c.suffix)) << c.name;
        // Looks at the content and not at the suffix, so it tells PNG data under a .webp name.
        EXPECT_EQ(QImageReader::imageFormat(made.path), QByteArray(c.writtenAs)) << c.name;
        EXPECT_EQ(QImage(made.path).size(), QSize(100, 100));
        QFile after(source);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << c.name;
    }
    // Two saves in one millisecond: two files.
    const QString source = pictureFile(dir, QStringLiteral("e.png"), "PNG");
    // Both calls pass the stamp 7, so the plain name is taken when the second one writes and it
    // has to find another.
    const PictureEditorOutput first = PictureEditor::cropAndWrite(source, QRect(0, 0, 50, 50), out.path(), 7);
    const PictureEditorOutput second = PictureEditor::cropAndWrite(source, QRect(0, 0, 50, 50), out.path(), 7);
    EXPECT_NE(first.path, second.path);
    // A crop the limit cannot hold.
    const PictureEditorOutput refused = PictureEditor::cropAndWrite(source, QRect(0, 0, 50, 50), out.path(), 9, 1024);
    EXPECT_TRUE(refused.cropFailed);
    EXPECT_TRUE(refused.path.isEmpty());
}

TEST(PictureEditorPage, DoneWaitsForThePictureAndSquareKeepsIt)
{
    QTemporaryDir dir;
    const QString source = pictureFile(dir, QStringLiteral("s.png"), "PNG", QSize(400, 200));
    PictureEditor editor(source);
    editor.resize(480, 640);
    editor.show();
    auto* done = editor.findChild<QToolButton*>(QStringLiteral("pictureEditorDone"));
    // The picture is still being loaded, and until it is there "Done" would have nothing to crop.
    EXPECT_FALSE(done->isEnabled());
    QSignalSpy loaded(&editor, &PictureEditor::loaded);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(done->isEnabled());
    EXPECT_EQ(editor.cropView().cropRect(), QRect(0, 0, 400, 200));
    editor.toggleSquare();
    auto* frame = editor.findChild<QToolButton*>(QStringLiteral("pictureEditorFrame"));
    EXPECT_EQ(frame->toolTip(), QStringLiteral("Free aspect"));
    // The largest square in 400 × 200 has a side of 200, centred: (400 - 200) / 2 = 100 from the
    // left.
    EXPECT_EQ(editor.cropView().cropRect(), QRect(100, 0, 200, 200));
    grabToPng(&editor, QStringLiteral("picture_editor_square"));
    QSignalSpy ended(&editor, &PictureEditor::saveEnded);
    editor.save();
    // Saving goes on after save() returns. The frame button is off meanwhile, so the crop cannot
    // change under it.
    EXPECT_FALSE(frame->isEnabled());  // while it saves
    ASSERT_TRUE(ended.wait(5000));
    ASSERT_TRUE(editor.result());
    EXPECT_EQ(QImage(*editor.result()).size(), QSize(200, 200));
    // The editor chose where to write this file, so the test removes it by hand.
    QFile::remove(*editor.result());
    // A source that cannot be read keeps "Done" off.
    PictureEditor unreadable(dir.filePath(QStringLiteral("none.png")));
    QSignalSpy gaveUp(&unreadable, &PictureEditor::unreadable);
    unreadable.show();
    ASSERT_TRUE(gaveUp.wait(5000));
    EXPECT_FALSE(unreadable.findChild<QToolButton*>(QStringLiteral("pictureEditorDone"))->isEnabled());
    EXPECT_TRUE(unreadable.findChild<QProgressBar*>(QStringLiteral("pictureEditorLoading"))->isVisible());
}

TEST(PictureEditorPage, CropViewHandlesResizeAndMoveWithinThePicture)
{
    QImage shown(400, 200, QImage::Format_RGB32);
    shown.fill(Qt::gray);
    PictureEditorCropView view;
    view.resize(432, 232);  // the picture drawn at scale 1 inside 16-pixel margins
    // A picture of 400 × 200 stands for a source of 800 × 400, so one view pixel is two source
    // pixels.
    view.setPicture(shown, QSize(800, 400));
    view.show();
    const QRectF frame = view.frameInView();
    // The bottom-right handle dragged 100 view pixels in: 200 source pixels less each way.
    QTest::mousePress(&view, Qt::LeftButton, {}, frame.bottomRight().toPoint());
    QTest::mouseMove(&view, (frame.bottomRight() - QPointF(100, 50)).toPoint());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, (frame.bottomRight() - QPointF(100, 50)).toPoint());
    // Dragged by 100 × 50 in the view, which is 200 × 100 in the source: 800 - 200 = 600 and 400 -
    // 100 = 300.
    EXPECT_EQ(view.cropRect(), QRect(0, 0, 600, 300));
    // Dragged from inside, it moves but never leaves the picture.
    const QPoint inside = view.frameInView().center().toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, inside);
    QTest::mouseMove(&view, inside + QPoint(300, 300));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, inside + QPoint(300, 300));
    // 300 view pixels would be 600 in the source, but the frame stops at the edges: 800 - 600 =
    // 200 and 400 - 300 = 100. Its size stays the same.
    EXPECT_EQ(view.cropRect(), QRect(200, 100, 600, 300));
    // Square: the frame keeps 1:1 as a corner moves.
    view.setSquare(true);
    EXPECT_EQ(view.cropRect().width(), view.cropRect().height());
    const QRectF square = view.frameInView();
    QTest::mousePress(&view, Qt::LeftButton, {}, square.topLeft().toPoint());
    // Unequal on purpose: with a free frame, 40 across and 10 down would give two different sides.
    QTest::mouseMove(&view, (square.topLeft() + QPointF(40, 10)).toPoint());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, (square.topLeft() + QPointF(40, 10)).toPoint());
    EXPECT_EQ(view.cropRect().width(), view.cropRect().height());
    EXPECT_LT(view.cropRect().width(), 300);
    EXPECT_TRUE(QRect(0, 0, 800, 400).contains(view.cropRect()));
}

// The page works from what it is given, without opening the file: 1536 bytes are passed in and
// read as 1.5 KB. Sending hides the page first and calls back from the event loop, as the media
// preview does; going back calls nothing.
TEST(DocumentPreviewPage, KindsSizeAndSendAfterClosing)
{
    int sends = 0;
    QString name;
    DocumentPreviewScreen page(QStringLiteral("/home/a/Reports/REPORT.PDF"), QStringLiteral("REPORT.PDF"),
                               QStringLiteral("application/pdf"), 1536,
                               [&](const QString&, const QString& n, const QString&) {
                                   ++sends;
                                   name = n;
                               });
    page.resize(420, 640);
    page.show();
    EXPECT_EQ(page.detailText(), QStringLiteral("PDF Document \u2022 1.5 KB"));
    EXPECT_EQ(page.tileColor(), DocumentKinds::red700);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("documentPreviewFolder"))->text(), QStringLiteral("/home/a/Reports"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();  // the layout settles
    grabToPng(&page, QStringLiteral("document_preview_pdf"));
    page.sendDocument();
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(sends, 0);
    ORVO_TRY_COMPARE(sends, 1);
    EXPECT_EQ(name, QStringLiteral("REPORT.PDF"));
    int none = 0;
    DocumentPreviewScreen back(QStringLiteral("/d/data.bin"), QStringLiteral("data.bin"),
                               QStringLiteral("application/octet-stream"), 0, [&](auto&&...) { ++none; });
    back.show();
    EXPECT_EQ(back.tileColor(), DocumentKinds::blue600);
    // The way out without sending: the callback that counts in none must not run.
    back.findChild<QToolButton*>(QStringLiteral("documentPreviewBack"))->click();
    // A send would be handed over from the event loop: let it run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(none, 0);
}

// Opened over a window, a preview stands frame on frame with it: Qt centred
// it, and on the real window its title bar stood 40 px above the window's.
TEST(DocumentPreviewPage, APreviewCoversItsWindowFrameOnFrame)
{
    QWidget window;
    window.setGeometry(120, 60, 700, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DocumentPreviewScreen document(QStringLiteral("/d/notes.txt"), QStringLiteral("notes.txt"), QStringLiteral("text/plain"), 10,
                                   [](auto&&...) {}, &window);
    MediaPreviewScreen media({{QStringLiteral("/v.mp4"), true}}, [](auto done) { done({}); }, [](auto&&...) {}, &window);
    // Both previews are held to the same rule through their common base. The position is checked
    // before showing, the whole frame afterwards.
    for (QDialog* preview : {static_cast<QDialog*>(&document), static_cast<QDialog*>(&media)}) {
        // Placed by the preview itself, not left to the centring that, with
        // the window manager's frame, put it 40 px higher.
        EXPECT_TRUE(preview->testAttribute(Qt::WA_Moved));
        // For a window pos() includes the frame, so it is compared with the frame's corner and not
        // with that of the contents.
        EXPECT_EQ(preview->pos(), window.frameGeometry().topLeft());
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        EXPECT_EQ(preview->frameGeometry(), window.frameGeometry()) << preview->objectName().toStdString();
        preview->hide();
    }
}

// In either language: the kind is named in it, and the send button's icon
// and words stay together in its middle, left to right and right to left.
TEST(DocumentPreviewPage, TheKindAndTheSendButtonInEitherLanguage)
{
    for (const bool arabic : {false, true}) {
        useLanguage(arabic);
        DocumentPreviewScreen page(QStringLiteral("/d/notes.txt"), QStringLiteral("notes.txt"), QStringLiteral("text/plain"), 10,
                                   [](auto&&...) {});
        page.resize(420, 640);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        auto* send = page.findChild<QPushButton*>(QStringLiteral("documentPreviewSend"));
        ASSERT_TRUE(send);
        EXPECT_EQ(send->accessibleName(), arabic ? QStringLiteral("إرسال مستند") : QStringLiteral("Send Document"));
        EXPECT_EQ(page.detailText(), arabic ? QStringLiteral("مستند \u2022 10 B") : QStringLiteral("Document \u2022 10 B"));
        grabToPng(&page, arabic ? QStringLiteral("document_preview_in_arabic") : QStringLiteral("document_preview_in_english"));
        const QImage shown = send->grab().toImage();
        // An eighth in from the side, at half height: the button's own fill, clear of contents
        // that stand in the middle.
        const QRgb ground = shown.pixel(shown.width() / 8, shown.height() / 2);
        int left = shown.width(), right = -1;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // Opaque, light and different from the fill: the icon and the letters. Only their
                // leftmost and rightmost columns are kept.
                if (c.alpha() == 255 && c.lightness() > 200 && shown.pixel(x, y) != ground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        // With no such pixel right stays at -1, so an empty button fails here and is not measured.
        ASSERT_GE(right, left) << arabic;
        // An icon pushed to the button's edge, away from its words, would stretch this span past
        // half the width.
        EXPECT_LT(right - left, shown.width() / 2) << arabic << ": icon and words apart";
        // The middle of the span may be off by a sixteenth of the width, 20 pixels on a button of
        // 320.
        EXPECT_NEAR((left + right) / 2, shown.width() / 2, shown.width() / 16) << arabic;
    }
    useLanguage(false);
}

// The picker on a real conversation screen, through Qt's own file dialog.
class AttachmentPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The picker's signals carry these pointers, and QSignalSpy keeps arguments as QVariant,
        // so the types have to be registered for next() to read them back.
        qRegisterMetaType<QDialog*>();
        qRegisterMetaType<QFileDialog*>();
        qRegisterMetaType<MediaPreviewScreen*>();
        qRegisterMetaType<DocumentPreviewScreen*>();
        // One instance for the whole process: it is cleared here and in TearDown so that no test
        // sees the chat of another.
        ActiveChatManager::instance().clear();
        MediaPathResolver::initialize(dir_.path(), dir_.path());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        services_ = std::make_unique<FakeScreenServices>(*db_);
        screen_ = std::make_unique<ChatScreen>(ChatScreenArgs{QStringLiteral("Bob"), kFixtureChat, kBob, std::nullopt, false,
                                                              std::nullopt},
                                               *services_);
        screen_->resize(480, 720);
        screen_->show();
    }
    // The screen was built on the services, so it goes first. The layout direction is reset here,
    // which covers a test that turned it and ended early.
    void TearDown() override
    {
        screen_.reset();
        services_.reset();
        ActiveChatManager::instance().clear();
        MediaPathResolver::reset();
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    AttachmentPicker& picker() { return screen_->attachmentPicker(); }
    // Types the names into the dialog's field and accepts, as a user does.
    static void choose(QFileDialog* dialog, const QStringList& paths)
    {
        QStringList quoted;
        // With several files Qt's dialog expects each name in quotes, parted by spaces: "a.jpg"
        // "b.png".
        for (const QString& p : paths) quoted << QLatin1Char('"') + QFileInfo(p).fileName() + QLatin1Char('"');
        // Only bare names are typed, so they are looked up in this folder. All paths must lie in
        // the folder of the first, and the list must not be empty.
        dialog->setDirectory(QFileInfo(paths.first()).absolutePath());
        // The object name of the field in Qt's own dialog. A native dialog has no such child, so
        // this works only with DontUseNativeDialog.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(QLatin1Char(' ')));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    }
    // Takes the oldest signal not yet read, or waits up to three seconds for one, and gives null
    // if none comes. Reading removes it from the spy, so a second call on the same spy gives the
    // next dialog.
    template <class T>
    T* next(const char* signalOwner, QSignalSpy& spy)
    {
        Q_UNUSED(signalOwner);
        if (spy.isEmpty() && !spy.wait(3000)) return nullptr;
        return qvariant_cast<T*>(spy.takeFirst().at(0));
    }

    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeScreenServices> services_;
    std::unique_ptr<ChatScreen> screen_;
};

TEST_F(AttachmentPickerTest, ThreePicturesThroughTheDialogThenSent)
{
    const QString a = pictureFile(dir_, QStringLiteral("a.jpg"), "JPEG");
    const QString b = pictureFile(dir_, QStringLiteral("b.png"), "PNG");
    const QString c = pictureFile(dir_, QStringLiteral("c.jpg"), "JPEG");
    // All three are made before the first click, since a signal sent earlier would be lost to
    // them. The first spy serves both sheets, one after the other.
    QSignalSpy sheets(&picker(), &AttachmentPicker::sheetOpened);
    QSignalSpy dialogs(&picker(), &AttachmentPicker::fileDialogOpened);
    QSignalSpy previews(&picker(), &AttachmentPicker::mediaPreviewOpened);
    screen_->composer().findChild<QToolButton*>(QStringLiteral("attach"))->click();
    auto* sheet = next<QDialog>("sheet", sheets);
    ASSERT_TRUE(sheet);
    grabToPng(sheet, QStringLiteral("attachment_sheet"));
    // The signal carries a plain QDialog, while tap() belongs to the sheet.
    static_cast<AttachmentSheet*>(sheet)->tap(QStringLiteral("attachGallery"));
    auto* gallery = next<QDialog>("gallery", sheets);
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->findChild<QLabel*>(QStringLiteral("attachmentSheetTitle"))->text(), QStringLiteral("Select from gallery"));
    grabToPng(gallery, QStringLiteral("attachment_gallery_sheet"));
    static_cast<AttachmentSheet*>(gallery)->tap(QStringLiteral("galleryAll"));
    auto* dialog = next<QFileDialog>("dialog", dialogs);
    ASSERT_TRUE(dialog);
    // Needed by choose(), which types into a child widget of Qt's own dialog.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // The preview's first-opening work is done while the dialog is up.
    ORVO_TRY_VERIFY(MediaPreviewScreen::isWarm());
    choose(dialog, {a, b, c});
    auto* preview = next<MediaPreviewScreen>("preview", previews);
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->items().size(), 3u);
    preview->caption().setPlainText(QStringLiteral("Our shop"));
    // Without this the grab could show the page before its pictures are in.
    settlePictures(*preview);
    grabToPng(preview, QStringLiteral("media_preview_three"));
    preview->send();
    ORVO_TRY_COMPARE(int(services_->mediaSent.size()), 3);
    EXPECT_EQ(services_->mediaSent[0].caption, QStringLiteral("Our shop"));
    // Three files, one caption: it goes with the first only, and the others carry no value.
    EXPECT_EQ(services_->mediaSent[1].caption, std::nullopt);
    EXPECT_EQ(QFileInfo(services_->mediaSent[2].filePath).fileName(), QStringLiteral("c.jpg"));
    EXPECT_TRUE(QFileInfo::exists(a));  // a picked file is only read
}

TEST_F(AttachmentPickerTest, EveryFileTooLargeShowsTheMessage)
{
    const QString big = dir_.filePath(QStringLiteral("big.jpg"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(12 * 1'048'576));
    f.close();
    QSignalSpy dialogs(&picker(), &AttachmentPicker::fileDialogOpened);
    QSignalSpy previews(&picker(), &AttachmentPicker::mediaPreviewOpened);
    // Two questions in one: the outer optional tells whether the callback has run, the inner one
    // whether anything was picked.
    std::optional<AttachmentPicker::Picked> result;
    picker().pickMediaFromGallery(AttachmentRules::imageExtensions(), [&](AttachmentPicker::Picked p) { result = p; });
    auto* dialog = next<QFileDialog>("dialog", dialogs);
    ASSERT_TRUE(dialog);
    choose(dialog, {big});
    // Waits for the callback itself; the next line then expects its answer to be empty.
    ORVO_TRY_VERIFY(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(previews.isEmpty());
    // The message is looked for by its text in the labels of all top-level windows, because no spy
    // here reports it.
    QLabel* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QLabel* label : top->findChildren<QLabel*>()) {
            if (label->text() == QLatin1String(AttachmentRules::noValidMedia)) shown = label;
        }
    }
    EXPECT_TRUE(shown);
}

// One test for both ways a document can go: over the limit it ends in a box and no preview, below
// it the preview opens and its send reaches the service.
TEST_F(AttachmentPickerTest, DocumentsTooLargeOrPreviewed)
{
    const QString big = dir_.filePath(QStringLiteral("huge.pdf"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(11'000'000));
    f.close();
    QSignalSpy dialogs(&picker(), &AttachmentPicker::fileDialogOpened);
    QSignalSpy tooLarge(&picker(), &AttachmentPicker::documentTooLargeShown);
    QSignalSpy previews(&picker(), &AttachmentPicker::documentPreviewOpened);
    picker().pickDocument();
    auto* dialog = next<QFileDialog>("dialog", dialogs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    choose(dialog, {big});
    auto* box = next<QDialog>("box", tooLarge);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Document Too Large"));
    EXPECT_TRUE(box->findChild<QLabel*>(QStringLiteral("documentTooLargeText"))
                    ->text()
                    .startsWith(QStringLiteral("The selected document (10.5 MB) exceeds the maximum size of 10 MB.")));
    grabToPng(box, QStringLiteral("document_too_large"));
    // Closes the box before the next pick, so the second file dialog does not open over it.
    box->accept();
    EXPECT_TRUE(previews.isEmpty());

    const QString deck = dir_.filePath(QStringLiteral("deck.pptx"));
    QFile d(deck);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    // Six bytes, read back below as "6 B" on the page and as fileSize 6 in the request.
    d.write("slides");
    d.close();
    picker().pickDocument();
    // The first dialog was already taken from the spy, so this is the one of the second pick.
    dialog = next<QFileDialog>("dialog", dialogs);
    ASSERT_TRUE(dialog);
    choose(dialog, {deck});
    auto* page = next<DocumentPreviewScreen>("page", previews);
    ASSERT_TRUE(page);
    // A file picked in the dialog brings no kind with it: the name's .pptx has to give the label,
    // the icon and the MIME type of the request.
    EXPECT_EQ(page->detailText(), QStringLiteral("PowerPoint Presentation \u2022 6 B"));
    EXPECT_EQ(page->tileIcon(), DocumentKinds::iconSlideshow);
    page->sendDocument();
    ORVO_TRY_COMPARE(int(services_->mediaSent.size()), 1);
    EXPECT_EQ(services_->mediaSent[0].mimeType,
              QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"));
    EXPECT_EQ(services_->mediaSent[0].fileSize, 6);
}

// The dialog opens even without a camera, says so and leaves only Cancel to press. On a machine
// with a video input this is skipped and PhotoFromTheCameraOpensThePreview runs in its place.
TEST_F(AttachmentPickerTest, CameraIsNotAvailable)
{
    if (AttachmentPicker::canCapture()) GTEST_SKIP() << "this machine has a video input; the dialog offers capture";
    QSignalSpy cameras(&picker(), &AttachmentPicker::cameraDialogOpened);
    picker().showCameraScreen();
    auto* dialog = next<QDialog>("camera", cameras);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Camera"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("cameraDialogText"))->text(),
              QStringLiteral("No camera available on this device."));
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("cameraPhoto"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("cameraVideo"))->isEnabled());
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("cameraCancel"))->isEnabled());
    grabToPng(dialog, QStringLiteral("camera_dialog"));
    dialog->reject();
}

// The refusals of the picker and the camera dialog in the page's language.
TEST_F(AttachmentPickerTest, RefusalsAndTheCameraNoteAreArabic)
{
    // Switched after SetUp has built the screen: the texts checked below are made later, when the
    // size text, the box and the camera dialog are asked for.
    useLanguage(true);
    EXPECT_EQ(AttachmentRules::documentTooLargeText(11'000'000),
              QStringLiteral("حجم المستند المحدد (10.5 ميغابايت) يتجاوز الحد الأقصى البالغ 10 ميغابايت.\n\nاختر ملفًا أصغر."));
    const QString big = dir_.filePath(QStringLiteral("huge.pdf"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(11'000'000));
    f.close();
    QSignalSpy dialogs(&picker(), &AttachmentPicker::fileDialogOpened);
    QSignalSpy tooLarge(&picker(), &AttachmentPicker::documentTooLargeShown);
    picker().pickDocument();
    auto* dialog = next<QFileDialog>("dialog", dialogs);
    ASSERT_TRUE(dialog);
    choose(dialog, {big});
    auto* box = next<QDialog>("box", tooLarge);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("المستند كبير جدًا"));
    box->accept();
    // A plain condition and not a skip, so the checks above count on machines with a camera too.
    if (!AttachmentPicker::canCapture()) {
        QSignalSpy cameras(&picker(), &AttachmentPicker::cameraDialogOpened);
        picker().showCameraScreen();
        auto* camera = next<QDialog>("camera", cameras);
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->findChild<QLabel*>(QStringLiteral("cameraDialogText"))->text(),
                  QStringLiteral("لا تتوفر كاميرا على هذا الجهاز."));
        camera->reject();
    }
    // TearDown resets only the layout direction, so the language itself has to be put back here.
    useLanguage(false);
}

// With a video input (a webcam, or a v4l2 loopback device fed by a test
// pattern): Photo takes a JPEG through Qt Multimedia and the media preview
// opens with it.
TEST_F(AttachmentPickerTest, PhotoFromTheCameraOpensThePreview)
{
    if (!AttachmentPicker::canCapture())
        GTEST_SKIP() << "no video input on this machine (no /dev/video* device): nothing to capture from";
    QSignalSpy cameras(&picker(), &AttachmentPicker::cameraDialogOpened);
    QSignalSpy captures(&picker(), &AttachmentPicker::cameraCaptureOpened);
    QSignalSpy previews(&picker(), &AttachmentPicker::mediaPreviewOpened);
    picker().showCameraScreen();
    auto* dialog = next<QDialog>("camera", cameras);
    ASSERT_TRUE(dialog);
    auto* photo = dialog->findChild<QPushButton*>(QStringLiteral("cameraPhoto"));
    ASSERT_TRUE(photo && photo->isEnabled());
    photo->click();
    auto* capture = next<QDialog>("capture", captures);
    ASSERT_TRUE(capture);
    auto* take = capture->findChild<QPushButton*>(QStringLiteral("cameraCapture"));
    ASSERT_TRUE(take);
    // The button comes on only once the camera runs, and a real device can take a while to start.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(take->isEnabled(), 30000);
    grabToPng(capture, QStringLiteral("camera_capture"));
    take->click();
    // Waits by itself because next() gives up after three seconds, which may be too short for
    // taking and writing a photo.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!previews.isEmpty(), 30000);
    auto* preview = next<MediaPreviewScreen>("preview", previews);
    ASSERT_TRUE(preview);
    // Reads the file that was taken, so the check covers what the camera wrote and not just its
    // name.
    QImageReader taken(preview->items().front().path);
    EXPECT_EQ(taken.format(), QByteArray("jpeg"));
    EXPECT_FALSE(preview->items().front().isVideo);
    preview->close();
}

TEST_F(AttachmentPickerTest, ArabicGrabs)
{
    // Turns only the direction; the language stays as it was, so the pages are mirrored while
    // their own texts do not change.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QString a = pictureFile(dir_, QStringLiteral("\u0635\u0648\u0631\u0629.jpg"), "JPEG");
    QSignalSpy previews(&picker(), &AttachmentPicker::mediaPreviewOpened);
    QSignalSpy sheets(&picker(), &AttachmentPicker::sheetOpened);
    picker().showAttachmentOptions();
    auto* sheet = next<QDialog>("sheet", sheets);
    ASSERT_TRUE(sheet);
    grabToPng(sheet, QStringLiteral("attachment_sheet_arabic"));
    sheet->reject();
    // Goes straight to the preview, past the file dialog. The video's path has no file behind it,
    // so its tile is shown without one.
    picker().navigateToMediaPreview({{a, false}, {QStringLiteral("/v.mp4"), true}});
    auto* preview = next<MediaPreviewScreen>("preview", previews);
    ASSERT_TRUE(preview);
    preview->caption().setPlainText(QStringLiteral("\u0645\u062A\u062C\u0631\u0646\u0627"));
    preview->toggleViewOnce();
    settlePictures(*preview);
    grabToPng(preview, QStringLiteral("media_preview_arabic"));
    preview->reject();
    QSignalSpy docs(&picker(), &AttachmentPicker::documentPreviewOpened);
    // Folder, name and size are given as plain values; the page shows them without a file at this
    // path.
    picker().navigateToDocumentPreview(QStringLiteral("/home/a/\u062A\u0642\u0627\u0631\u064A\u0631/\u062A\u0642\u0631\u064A\u0631.pdf"),
                                       QStringLiteral("\u062A\u0642\u0631\u064A\u0631.pdf"), QStringLiteral("application/pdf"),
                                       250'000);
    auto* page = next<DocumentPreviewScreen>("doc", docs);
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    QCoreApplication::processEvents();
    grabToPng(page, QStringLiteral("document_preview_arabic"));
    page->reject();
}

// Beside a chat list, as the messages page shows it: both sheets stand on the
// conversation's bottom edge, centred on it, never across the divider (the
// dialog's own placement centred them on the whole window). Under the
// program's style sheet too, where a sheet took another height after it
// was placed and its bottom stood 40 px above the conversation's.
TEST_F(AttachmentPickerTest, TheSheetsStandOnTheConversationNotAcrossTheChatList)
{
    const QString plain = qApp->styleSheet();
    const struct {
        bool arabic, programsSheet;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto [arabic, programsSheet] : cases) {
        SCOPED_TRACE(programsSheet ? "under the program's style sheet" : "plain");
        qApp->setStyleSheet(programsSheet ? ThemeStyleSheet::build(AppTheme::current()) : plain);
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* list = new QListWidget(&window);
        list->setFixedWidth(560);
        row->addWidget(list);
        row->addWidget(screen_.get(), 1);
        window.resize(1280, 720);
        window.show();
        // The list takes 560 of 1280 pixels and leaves 720. Until the layout has run the screen
        // has another width, and the pane measured next would be wrong.
        ORVO_TRY_VERIFY(screen_->isVisible() && screen_->width() == 720);
        // In global coordinates, like the geometry of the sheets, which are windows. It is read
        // from the screen because right to left the row is mirrored and the pane starts at the
        // other side.
        const QRect pane(screen_->mapToGlobal(QPoint(0, 0)), screen_->size());
        QSignalSpy sheets(&picker(), &AttachmentPicker::sheetOpened);
        picker().showAttachmentOptions();
        auto* attach = next<QDialog>("sheet", sheets);
        ASSERT_TRUE(attach) << arabic;
        // Opened while the first sheet is still there, so both are measured against the same pane.
        picker().showGalleryOptions();
        auto* gallery = next<QDialog>("gallery", sheets);
        ASSERT_TRUE(gallery) << arabic;
        for (QDialog* sheet : {attach, gallery}) {
            ORVO_TRY_VERIFY(sheet->isVisible());
            const QRect shown = sheet->geometry();
            EXPECT_TRUE(pane.contains(shown)) << arabic << " " << qPrintable(sheet->objectName());
            EXPECT_EQ(shown.bottom(), pane.bottom()) << arabic;
            // One pixel of play, as the centre of an even width is rounded to a whole pixel.
            EXPECT_NEAR(shown.center().x(), pane.center().x(), 1) << arabic;
            EXPECT_EQ(shown.width(), AttachmentSheet::maxWidth) << arabic;
            // Contents that take another height once it shows keep its
            // bottom on the conversation's: it grew downwards before.
            if (programsSheet) {
                auto* tile = sheet->findChild<QToolButton*>();
                ASSERT_TRUE(tile);
                // Raises the height the contents ask for by 40 pixels, so the sheet has to grow
                // while it is shown.
                tile->setMinimumHeight(tile->height() + 40);
                // The growth is waited for first. The bottom edge was right before it, so checking
                // that alone could pass before anything had moved.
                ORVO_TRY_VERIFY(sheet->height() > shown.height());
                ORVO_TRY_VERIFY(sheet->geometry().bottom() == pane.bottom());
            }
            // A bottom sheet's two upper corners are round; it stands square on the bottom edge.
            const QRegion shape = sheet->mask();
            const int w = sheet->width(), h = sheet->height();
            for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0)})
                EXPECT_FALSE(shape.contains(corner)) << "a square upper corner at " << corner.x();
            for (const QPoint inside : {QPoint(w / 2, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(0, h / 2)})
                EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
            // Its edge shows over the conversation: the top and side lines
            // differ from the sheet's own background just inside them.
            const QImage drawn = sheet->grab().toImage();
            // Four pixels below the top edge, in the middle: past the line along the edge and on
            // the sheet's background.
            const QPoint inside(drawn.width() / 2, 4);
            for (const QPoint edge : {QPoint(drawn.width() / 2, 0), QPoint(0, drawn.height() / 2),
                                      QPoint(drawn.width() - 1, drawn.height() / 2)})
                EXPECT_NE(drawn.pixelColor(edge), drawn.pixelColor(inside)) << arabic << " " << edge.x() << "," << edge.y();
        }
        gallery->reject();
        attach->reject();
        // Adding the screen to the row made it a child of the window. It has to be released before
        // the window goes out of scope, or the window would delete it while screen_ still owns it
        // and the next round needs it.
        row->removeWidget(screen_.get());
        screen_->setParent(nullptr);
    }
    // Back to the sheet found at the start, since it applies to the whole program and not just to
    // this window.
    qApp->setStyleSheet(plain);
}

}  // namespace
