// Voice bubbles in the conversation list over the real shared playback and
// voice player (libmpv, null audio output) on generated notes: seeking only
// the loaded note, the one speed, retries and cancels by transfer state, the
// narrow bubble, the next note of a chain; and, with a player whose position
// the test steps, that a position update repaints only the playing row and
// only after a step over 0.01. Offscreen.
#include "app/features/chat/next_voice_provider.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/features/chat/widgets/voice_waveform.h"
#include "app/features/chat/widgets/message_bubble_metrics.h"
#include "app/features/chat/widgets/voice_bubble.h"
#include "app/features/chat/widgets/voice_bubble_controller.h"
#include "app/features/chat/widgets/voice_note_recorder.h"
#include "app/features/chat/widgets/voice_note_transfers.h"
#include "chat/services/media_path_resolver.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/voice/audio_playback.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_waveform_cache.h"
#include "tests/chat/voice/voice_note_fixture.h"
#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/conversation_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using namespace orvo::test;

namespace {

// Checks voice notes in a conversation list by clicking on computed points and reading back the
// playback state, the layout, the repaint count or the recorded transfer calls. The fixture's
// SetUp builds the chain: the manager makes the player, the playback sits over the manager, and
// the controller links both, with the transfers, to the list. voice() writes a sound file and a
// matching message, deliver() hands messages to the model, and at() turns a part of a bubble into
// a point for tap(). A test that sets steppedMs_ before its first tap gets a player whose position
// moves on command.
class RecordingTransfers final : public VoiceNoteTransfers {
public:
    void sendVoice(const VoiceNoteSend& send) override
    {
        // Calls are noted as name and id in one list, so a test can compare which calls were made
        // and in what order. A request without a message id is noted as send:new.
        calls << QStringLiteral("send:") + send.messageId.value_or(QStringLiteral("new"));
        sends.push_back(send);
    }
    void cancelUpload(const QString& id) override { calls << QStringLiteral("cancelUpload:") + id; }
    void clearCancelledFlag(const QString& id) override { calls << QStringLiteral("clearCancelled:") + id; }
    bool markUploadPending(const QString& id) override
    {
        // Both methods here that return a bool answer true, so the tests follow the path on which
        // the transfer accepts the request.
        calls << QStringLiteral("pending:") + id;
        return true;
    }
    void cancelDownload(const QString& id) override { calls << QStringLiteral("cancelDownload:") + id; }
    bool retryDownload(const QString& id) override
    {
        calls << QStringLiteral("retryDownload:") + id;
        return true;
    }
    QStringList calls;
    // The full requests behind the send entries, kept so that the length, conversation and levels
    // can be checked too.
    std::vector<VoiceNoteSend> sends;
};

// A player whose position moves only when the test says.
class SteppedPlayer final : public chat::AudioPlayer {
public:
    explicit SteppedPlayer(qint64 durationMs) : duration_(durationMs) {}
    void load(const QString&, LoadDone done) override
    {
        // The zero timer reports success from the event loop and not from inside load(). With the
        // player as its context, the callback is dropped if the player is destroyed first.
        QTimer::singleShot(0, this, [this, done] { done({true, duration_, {}}); });
    }
    std::optional<QString> setSpeed(double) override { return std::nullopt; }
    std::optional<QString> seek(qint64 ms) override
    {
        // No position is stored: a seek exists only as the signal that listeners receive.
        emit positionChanged(ms);
        return std::nullopt;
    }
    std::optional<QString> play() override
    {
        // The flag changes before the signal goes out, so a listener that asks playing() from
        // inside its slot gets the new answer.
        playing_ = true;
        emit playerStateChanged(true, chat::AudioProcessingState::ready);
        return std::nullopt;
    }
    std::optional<QString> pause() override
    {
        playing_ = false;
        emit playerStateChanged(false, chat::AudioProcessingState::ready);
        return std::nullopt;
    }
    std::optional<QString> stop() override
    {
        // Unlike pause(), a stop sends no signal; only playing() tells of it.
        playing_ = false;
        return std::nullopt;
    }
    bool playing() const override { return playing_; }
    chat::AudioProcessingState processingState() const override { return chat::AudioProcessingState::ready; }
    // Moves the position without any time passing: at(120) reports 120 ms to the playback at once.
    void at(qint64 ms) { emit positionChanged(ms); }

private:
    qint64 duration_;
    bool playing_ = false;
};

// The regions the list's viewport repaints.
class PaintRecorder final : public QObject {
public:
    std::vector<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The event is only noted. Returning false passes it on, so the viewport still paints as
        // usual.
        if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

enum class Part { control, waveform, speed, send };

class VoiceBubbleListTest : public ConversationFixture {
protected:
    void SetUp() override
    {
        ConversationFixture::SetUp();
        // The preferences live in a file in the fixture's folder, so the user's own settings are
        // neither read nor written.
        prefs_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        chat::VoiceMessageManager::Dependencies deps;
        // steppedMs_ is read when the manager asks for a player and not when this function is
        // stored. A test can therefore still choose the stepped player in its own body, after
        // SetUp has run.
        deps.makePlayer = [this]() -> std::unique_ptr<chat::AudioPlayer> {
            if (steppedMs_ > 0) {
                auto player = std::make_unique<SteppedPlayer>(steppedMs_);
                stepped_ = player.get();
                return player;
            }
            auto player = std::make_unique<SeekCountingPlayer>();
            counting_ = player.get();
            return player;
        };
        deps.preferences = prefs_.get();
        // The order follows the references: the playback and the speed need the manager, and the
        // controller needs all three and the list. TearDown takes them apart the other way round.
        manager_ = std::make_unique<chat::VoiceMessageManager>(std::move(deps));
        playback_ = std::make_unique<chat::AudioPlayback>(*manager_, nullptr, registry_);
        speed_ = std::make_unique<chat::CurrentPlaybackSpeed>(*manager_, registry_);
        list_ = std::make_unique<ConversationListView>();
        list_->setModel(&model_);
        list_->resize(420, 700);
        controller_ = std::make_unique<VoiceBubbleController>(
            VoiceNoteParts{playback_.get(), speed_.get(), manager_.get(), &cache_, &transfers_}, *list_,
            [this](const QString& id) -> const chat::Message* {
                // The message is looked up by id at each request, so the controller sees the row
                // as the model holds it now. Null means that the id is not among the model's
                // messages.
                for (const chat::Message* m : model_.messages()) {
                    if (m->id == id) return m;
                }
                return nullptr;
            });
        BubbleOptions options;
        // A fixed clock keeps whatever depends on the current time the same in each run, the
        // screenshots included.
        options.now = QDateTime::fromSecsSinceEpoch(1'710'100'000);
        options.voice = controller_.get();
        list_->setOptions(options);
        list_->show();
        // Clicks and grabs need a viewport that is laid out and on show. A fatal failure in SetUp
        // makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list_.get()));
    }
    void TearDown() override
    {
        // The controller goes first because it refers to the list, the speed, the playback and the
        // manager; the manager goes last because the playback and the speed refer to it.
        controller_.reset();
        list_.reset();
        speed_.reset();
        playback_.reset();
        manager_.reset();
        // Objects given to deleteLater() wait for an event loop, and none runs here. Sending their
        // events now deletes them before the base fixture is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConversationFixture::TearDown();
    }

    chat::Message voice(int n, const QString& sender, qint64 ms, const std::function<void(chat::Message&)>& edit = {})
    {
        chat::Message m = messageRow(n, QStringLiteral("voice"), -1, sender);
        m.content = QString();
        const QString path = dir_.filePath(QStringLiteral("note%1.wav").arg(n));
        // The file holds a real tone of the stated length, so a player that decodes it agrees with
        // mediaDuration.
        writeFile(path, toneWav(ms));
        m.mediaPath = path;
        m.mediaDuration = ms;
        m.waveformData = QStringLiteral("[0.2,0.5,0.9,0.4]");
        // Own notes count as uploaded and others as downloaded, so by default a tap on the control
        // plays. The edit runs after this and can change any field, for example uploadStatus to
        // failed.
        if (sender == kAlice) m.uploadStatus = QStringLiteral("completed");
        else m.downloadStatus = QStringLiteral("completed");
        if (edit) edit(m);
        return m;
    }
    [[nodiscard]] int rowOf(const QString& id) const
    {
        for (int r = 0; r < model_.rowCount(); ++r) {
            // A row is found by the newest message of its entry; -1 means that no row has this one
            // as its newest.
            if (model_.entry(r).newest().id == id) return r;
        }
        return -1;
    }
    // The reference belongs to the list's current layout, so the tests call this again after a
    // delivery or a resize and do not keep the result.
    [[nodiscard]] const VoiceBubble& bubble(int n) const { return *list_->rowLayout(rowOf(messageIdOf(n))).voice(); }
    // A point of a bubble's part in the viewport, `fx` of the way across it.
    QPoint at(int n, Part part, double fx = 0.5) const
    {
        const VoiceBubble& v = bubble(n);
        const QRectF shown = list_->bubbleRectOf(messageIdOf(n));
        // The layout has its own coordinates, so the difference of the two top-left corners moves
        // a part to where it is seen. If the bubble is shown at y 300 and laid out at y 4, each
        // part moves down by 296.
        const QPointF shift = shown.topLeft() - v.rect().topLeft();
        const QRectF r = (part == Part::control    ? v.controlRect()
                          : part == Part::waveform ? v.waveformRect()
                          : part == Part::speed    ? v.speedRect()
                                                   : v.sendRect())
                             .translated(shift);
        // fx runs along the width while the height is the middle of the part. With a left edge of
        // 100, a width of 200 and fx 0.75, the point lies at x 250.
        return QPointF(r.left() + r.width() * fx, r.center().y()).toPoint();
    }
    void tap(QPoint p) { QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, p); }
    [[nodiscard]] double fractionAt(int n, QPoint p) const
    {
        // The way back from at(): the clicked x is moved into the layout's coordinates before the
        // bubble turns it into a fraction. Starting from the rounded point gives the fraction that
        // this very click stands for.
        const QRectF shown = list_->bubbleRectOf(messageIdOf(n));
        return bubble(n).seekFraction(p.x() - shown.left() + bubble(n).rect().left());
    }
    bool waitPlaying(int n, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                // The status alone is not enough. The tests work out seeks and progress from the
                // duration, so the wait also asks for one above zero.
                const chat::AudioPlaybackState& s = playback_->state();
                return s.messageId == messageIdOf(n) && s.status == chat::AudioPlaybackStatus::playing &&
                       s.durationMs > 0;
            },
            timeoutMs);
    }

    std::unique_ptr<QSettings> prefs_;
    // Above zero it chooses the stepped player and is that player's length in milliseconds; 0
    // leaves the decoding player in place.
    qint64 steppedMs_ = 0;
    // Borrowed handles to the player, which the manager owns. One of the two is set once a player
    // has been made, and it turns null when that player is destroyed.
    QPointer<SteppedPlayer> stepped_;
    QPointer<SeekCountingPlayer> counting_;
    chat::ProviderMemoryManager registry_;
    std::unique_ptr<chat::VoiceMessageManager> manager_;
    std::unique_ptr<chat::AudioPlayback> playback_;
    std::unique_ptr<chat::CurrentPlaybackSpeed> speed_;
    chat::VoiceWaveformCache cache_;
    RecordingTransfers transfers_;
    std::unique_ptr<ConversationListView> list_;
    std::unique_ptr<VoiceBubbleController> controller_;
};

TEST_F(VoiceBubbleListTest, ATapOrDragSeeksOnlyTheLoadedNote)
{
    deliver({voice(1, kBob, 4000), voice(2, kBob, 4000)});
    ASSERT_EQ(model_.rowCount(), 2);
    EXPECT_EQ(bubble(1).playControl().kind, VoicePlayKind::play);
    // The levels were read once and are the session's now.
    EXPECT_TRUE(cache_.contains(messageIdOf(1)));
    tap(at(1, Part::control));
    ASSERT_TRUE(waitPlaying(1));
    ASSERT_TRUE(counting_);
    EXPECT_EQ(bubble(1).playControl().kind, VoicePlayKind::pause);
    EXPECT_EQ(bubble(2).playControl().kind, VoicePlayKind::play);

    const QPoint threeQuarters = at(1, Part::waveform, 0.75);
    const double f = fractionAt(1, threeQuarters);
    // The point was rounded to whole pixels, so its fraction is only close to 0.75. The seek below
    // is therefore compared with f and not with 0.75.
    EXPECT_NEAR(f, 0.75, 0.02);
    const qint64 duration = playback_->state().durationMs;
    tap(threeQuarters);
    ASSERT_FALSE(counting_->seeks.empty());
    // The target is the duration times the fraction, rounded to whole milliseconds: 4000 ms at
    // exactly 0.75 would give 3000.
    EXPECT_EQ(counting_->seeks.back(), std::llround(double(duration) * f));

    // The waveform of a note that is not loaded: nothing.
    const size_t seeks = counting_->seeks.size();
    tap(at(2, Part::waveform, 0.75));
    EXPECT_EQ(counting_->seeks.size(), seeks);
    // The tap on the second note neither seeks nor loads it, so the first note keeps the player.
    EXPECT_EQ(playback_->state().messageId, messageIdOf(1));

    // A drag along the waveform seeks at every move.
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, at(1, Part::waveform, 0.2));
    QTest::mouseMove(list_->viewport(), at(1, Part::waveform, 0.4));
    QTest::mouseMove(list_->viewport(), at(1, Part::waveform, 0.6));
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, at(1, Part::waveform, 0.6));
    // Four mouse events make three seeks: one for each of the two moves, and one for the press and
    // release together.
    EXPECT_EQ(counting_->seeks.size(), seeks + 3);

    tap(at(1, Part::control));  // pause
    EXPECT_TRUE(QTest::qWaitFor([&] { return playback_->state().status == chat::AudioPlaybackStatus::paused; }));
    EXPECT_EQ(bubble(1).playControl().kind, VoicePlayKind::play);
}

TEST_F(VoiceBubbleListTest, TheSpeedChipCyclesOneSpeedForEveryBubble)
{
    deliver({voice(1, kBob, 2000), voice(2, kAlice, 2000)});
    ASSERT_DOUBLE_EQ(controller_->speed(), 1.0);
    // The speeds form a ring: from 1.0 up to 1.5 and 2.0, then down to 0.5 and back to 1.0. No
    // note is loaded during these taps, so the chip works without a playing note.
    for (const char* expected : {"1.5×", "2.0×", "0.5×", "1.0×"}) {
        tap(at(2, Part::speed));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return VoiceBubbleRules::speedLabel(controller_->speed()) == QString::fromUtf8(expected);
        })) << expected;
    }
}

// One state of a note and the exact calls, in order, that a single tap must cause. The edit sets
// the state after voice() has filled in its defaults, and own chooses the sender.
struct TransferCase {
    const char* name;
    std::function<void(chat::Message&)> edit;
    bool own;
    Part part;
    QStringList calls;
};

TEST_F(VoiceBubbleListTest, RetriesAndCancelsGoToTheTransfers)
{
    const QString id = messageIdOf(1);
    // A retry from the control clears the cancelled flag, marks the upload pending and then sends,
    // while SEND leaves out the pending step. SEND needs both a file and a length and does nothing
    // when either is absent; the control's retry does nothing without a file.
    const std::vector<TransferCase> cases = {
        {"own upload failed: sent again under its id",
         [](chat::Message& m) { m.uploadStatus = QStringLiteral("failed"); }, true, Part::control,
         {"clearCancelled:" + id, "pending:" + id, "send:" + id}},
        {"own failed before its upload began: sent again, no cross",
         [](chat::Message& m) { m.status = QStringLiteral("failed"); m.uploadStatus = QStringLiteral("pending"); }, true,
         Part::control, {"clearCancelled:" + id, "pending:" + id, "send:" + id}},
        {"own uploading: the cross cancels the upload",
         [](chat::Message& m) { m.uploadStatus = QStringLiteral("uploading"); m.uploadProgress = 0.3; }, true,
         Part::control, {"cancelUpload:" + id}},
        {"received downloading: the cross cancels the download",
         [](chat::Message& m) { m.downloadStatus = QStringLiteral("downloading"); m.downloadProgress = 0.42; }, false,
         Part::control, {"cancelDownload:" + id}},
        {"received waiting: the cross cancels the download",
         [](chat::Message& m) { m.downloadStatus = QStringLiteral("pending"); }, false, Part::control,
         {"cancelDownload:" + id}},
        {"received download failed: retried", [](chat::Message& m) { m.downloadStatus = QStringLiteral("failed"); },
         false, Part::control, {"retryDownload:" + id}},
        {"own failed: SEND sends again", [](chat::Message& m) { m.status = QStringLiteral("failed"); }, true, Part::send,
         {"clearCancelled:" + id, "send:" + id}},
        {"own failed with no length: SEND does nothing",
         [](chat::Message& m) { m.status = QStringLiteral("failed"); m.mediaDuration.reset(); }, true, Part::send, {}},
        {"own failed without a file: SEND does nothing",
         [](chat::Message& m) { m.status = QStringLiteral("failed"); m.mediaPath.reset(); }, true, Part::send, {}},
        {"own upload failed without a file: nothing",
         [](chat::Message& m) { m.uploadStatus = QStringLiteral("failed"); m.mediaPath.reset(); }, true, Part::control,
         {}},
    };
    int n = 1;
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        transfers_.calls.clear();
        transfers_.sends.clear();
        // The cases share one message id, so calls, requests and cached levels of the case before
        // must go, or they would be taken for this one's.
        cache_.clear();
        // Each case is the conversation's one message, laid out anew.
        chat::Message m = voice(1, c.own ? kAlice : kBob, 3000, c.edit);
        m.content = QStringLiteral("v%1").arg(n++);
        deliver({m});
        ASSERT_EQ(model_.rowCount(), 1);
        tap(at(1, c.part));
        // The comparison follows the tap without a wait, so the calls have to be made while the
        // click is being handled.
        EXPECT_EQ(transfers_.calls, c.calls);
        if (!transfers_.sends.empty()) {
            EXPECT_EQ(transfers_.sends[0].durationMs, 3000);
            EXPECT_EQ(transfers_.sends[0].conversationId, kFixtureChat);
            // The levels are those of the message's waveformData text, so a note sent again
            // carries the waveform it already had.
            EXPECT_EQ(transfers_.sends[0].levels, QList<double>({0.2, 0.5, 0.9, 0.4}));
        }
    }
}

TEST_F(VoiceBubbleListTest, ANarrowBubbleHasNoWaveformNorSpeedChip)
{
    deliver({voice(1, kBob, 5000)});
    EXPECT_TRUE(bubble(1).waveformRect().isValid());
    EXPECT_TRUE(bubble(1).speedRect().isValid());
    // The number of bars follows from the width of the waveform and not from the data, which holds
    // just four levels.
    EXPECT_EQ(bubble(1).bars().size(), VoiceWaveform::barCount(bubble(1).waveformRect().width()));
    list_->resize(170, 700);  // a width limit of 138
    QCoreApplication::processEvents();
    EXPECT_LT(bubble(1).rect().width(), VoiceBubbleRules::narrowLimit);
    EXPECT_FALSE(bubble(1).waveformRect().isValid());
    EXPECT_FALSE(bubble(1).speedRect().isValid());
    // The length stays in the narrow bubble, with 5000 ms written as 0:05.
    EXPECT_EQ(bubble(1).durationText(), QStringLiteral("0:05"));
}

TEST_F(VoiceBubbleListTest, APositionUpdateRepaintsOnlyThatRowAfterAStepOverOnePercent)
{
    // Set before the first tap, as the player is chosen when the manager makes it. A length of
    // 10000 ms keeps the sums simple: 40 ms is 0.004 of the note.
    steppedMs_ = 10000;
    deliver({voice(1, kBob, 10000), voice(2, kBob, 3000), voice(3, kAlice, 3000)});
    tap(at(1, Part::control));
    ASSERT_TRUE(waitPlaying(1));
    ASSERT_TRUE(stepped_);
    // Paints left over from the start of the playback are worked off first, so the recorder sees
    // only what the steps cause.
    QCoreApplication::processEvents();
    PaintRecorder painted;
    list_->viewport()->installEventFilter(&painted);
    // Starting the note has its own repaints, so the steps are counted from here and not from
    // zero.
    const int before = controller_->repaints();
    struct Step {
        qint64 ms;
        bool repaints;
    };
    // 0.4 % a step: a repaint once the shown progress is more than 1 % behind.
    const std::vector<Step> steps = {{40, false}, {80, false}, {120, true}, {160, false}, {200, false}, {240, true}};
    int expected = before;
    // Traced from a shown progress of 0: 0.004 and 0.008 are too close, and 0.012 is over 0.01
    // ahead, so it is painted and becomes the shown value. Then 0.016 and 0.020 are 0.004 and
    // 0.008 ahead of it, and 0.024 is 0.012 ahead and is painted again.
    for (const Step& s : steps) {
        stepped_->at(s.ms);
        // A step that must not repaint gives no other sign of having been handled, so its position
        // is awaited in the playback state before the count is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return playback_->state().positionMs == s.ms; })) << s.ms;
        if (s.repaints) ++expected;
        EXPECT_EQ(controller_->repaints(), expected) << s.ms;
    }
    // The last painted step is 240 of 10000 ms, which is 0.024; the note that is not playing stays
    // at 0.
    EXPECT_NEAR(controller_->shownProgress(messageIdOf(1)), 0.024, 1e-9);
    EXPECT_DOUBLE_EQ(controller_->shownProgress(messageIdOf(2)), 0.0);
    // A counted repaint may still be waiting as a paint event, so the loop gets time to deliver it
    // before the rectangles are read.
    QTest::qWait(50);
    // The bubble's fractional rectangle is rounded outwards and widened by 3 pixels, which allows
    // for the edges. A repaint of the whole viewport would still not fit in it.
    const QRect row = list_->bubbleRectOf(messageIdOf(1)).toAlignedRect().adjusted(-3, -3, 3, 3);
    ASSERT_FALSE(painted.rects.empty());
    for (const QRect& r : painted.rects) EXPECT_TRUE(row.contains(r)) << r.y() << " " << r.height();
    list_->viewport()->removeEventFilter(&painted);
}

TEST_F(VoiceBubbleListTest, APlaybackFailureOfAShownNoteIsReported)
{
    deliver({voice(1, kBob, 3000)});
    // The file is overwritten after the delivery, so the row still promises a note of 3000 ms and
    // the failure arises only when the player opens it.
    writeFile(*model_.messages().front()->mediaPath, randomBytes(4096, 7));  // no sound in it
    QSignalSpy failed(controller_.get(), &VoiceBubbleController::failed);
    tap(at(1, Part::control));
    ASSERT_TRUE(failed.wait(15000));
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    // After the failure the control offers play again, so the same note can be tried once more.
    EXPECT_EQ(bubble(1).playControl().kind, VoicePlayKind::play);
}

// The player's failure reaches the user in the page's language.
TEST_F(VoiceBubbleListTest, APlaybackFailureIsToldInThePagesLanguage)
{
    // The destructor puts English back even when an ASSERT leaves the test early, so the tests
    // that follow do not run in Arabic.
    struct English {
        ~English() { test::useLanguage(false); }
    } back;
    deliver({voice(1, kBob, 3000)});
    writeFile(*model_.messages().front()->mediaPath, randomBytes(4096, 7));  // no sound in it
    for (const auto& [arabic, told] : {std::pair{false, QStringLiteral("Failed to play voice message")},
                                       std::pair{true, QString::fromUtf8("تعذر تشغيل الرسالة الصوتية")}}) {
        test::useLanguage(arabic);
        // A new spy for each round makes first() this round's failure. The list and the note stay
        // the same across the switch, so the text has to be chosen when the failure is reported.
        QSignalSpy failed(controller_.get(), &VoiceBubbleController::failed);
        tap(at(1, Part::control));
        ASSERT_TRUE(failed.wait(15000)) << arabic;
        EXPECT_EQ(failed.first().first().toString(), told);
    }
}

// The record button's recorder stops the shared player before a start.
TEST_F(VoiceBubbleListTest, StartingARecordingStopsThePlayingNote)
{
    deliver({voice(1, kBob, 4000)});
    tap(at(1, Part::control));
    ASSERT_TRUE(waitPlaying(1));
    // The recorder gets no recording service, just the shared manager, which is what
    // stopPlayback() works on.
    ServiceVoiceNoteRecorder recorder(nullptr, manager_.get());
    recorder.stopPlayback();
    // The wait asks for an empty message id and not for a paused status: the note is unloaded, so
    // its bubble goes back to offering play.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !playback_->state().messageId; }));
    EXPECT_FALSE(manager_->isPlaying());
    EXPECT_EQ(bubble(1).playControl().kind, VoicePlayKind::play);
}

TEST_F(VoiceBubbleListTest, TheNextNoteOfAChainPlaysWithoutATap)
{
    deliver({voice(1, kBob, 400), voice(2, kBob, 1500)});
    // The manager asks this callback what follows a note that has ended. Note 1 names note 2, and
    // note 2 names nothing, which ends the chain.
    manager_->setGetNextVoiceMessageCallback([](const QString& id) {
        return QtFuture::makeReadyFuture(id == messageIdOf(1) ? std::optional(messageIdOf(2)) : std::nullopt);
    });
    QStringList played;
    QObject::connect(playback_.get(), &chat::AudioPlayback::stateChanged, list_.get(),
                     [&](const chat::AudioPlaybackState& s) {
                         // The state changes many times during one note, so an id is taken only at
                         // its first playing state. The list then gives the order in which the
                         // notes began.
                         if (s.status == chat::AudioPlaybackStatus::playing && s.messageId && !played.contains(*s.messageId))
                             played << *s.messageId;
                     });
    tap(at(1, Part::control));
    EXPECT_TRUE(QTest::qWaitFor([&] { return played.size() == 2; }, 15000));
    EXPECT_EQ(played, QStringList({messageIdOf(1), messageIdOf(2)}));
}

// The player asks the provider the composition binds it to: the screen on top
// answers, and a screen closed under it (two panes) does not take its answer away.
TEST_F(VoiceBubbleListTest, TheChainFollowsTheScreenOnTopThroughTheProvider)
{
    deliver({voice(1, kBob, 400), voice(2, kBob, 1500)});
    NextVoiceProvider provider;
    manager_->setGetNextVoiceMessageCallback([&provider](const QString& id) { return provider.next(id); });
    EXPECT_FALSE(provider.next(messageIdOf(1)).result()) << "none while no screen answers";
    // The provider tells screens apart by address alone, so two local ints can stand for two
    // screens; their equal values do not matter.
    const int older = 0;
    const int newer = 0;
    provider.set(&older, [](const QString&) { return QtFuture::makeReadyFuture(std::optional<QString>()); });
    provider.set(&newer, [](const QString& id) {
        return QtFuture::makeReadyFuture(id == messageIdOf(1) ? std::optional(messageIdOf(2)) : std::nullopt);
    });
    // The older screen is no longer the one that answers, so taking it away must leave the newer
    // screen's answer in place.
    provider.clear(&older);
    ASSERT_TRUE(provider.has());
    QStringList played;
    QObject::connect(playback_.get(), &chat::AudioPlayback::stateChanged, list_.get(),
                     [&](const chat::AudioPlaybackState& s) {
                         if (s.status == chat::AudioPlaybackStatus::playing && s.messageId && !played.contains(*s.messageId))
                             played << *s.messageId;
                     });
    tap(at(1, Part::control));
    EXPECT_TRUE(QTest::qWaitFor([&] { return played.size() == 2; }, 15000));
    EXPECT_EQ(played, QStringList({messageIdOf(1), messageIdOf(2)}));
    provider.clear(&newer);
    EXPECT_FALSE(provider.has());
    // The callback refers to the local provider, while the manager lives on until TearDown, so it
    // is taken out before the provider is destroyed.
    manager_->setGetNextVoiceMessageCallback({});
}

// A downloaded note is stored relative to the chat's folder
// ("cached_voices/..."): a tap plays it, and the chain's next one follows.
TEST_F(VoiceBubbleListTest, NotesStoredRelativeToTheChatFolderPlayAndChain)
{
    chat::MediaPathResolver::initialize(dir_.path(), dir_.path());
    // The resolver's folders are set for the whole process. The destructor resets them however the
    // test ends.
    const struct Reset {
        ~Reset() { chat::MediaPathResolver::reset(); }
    } reset;
    // QFile::rename() creates no directories, so the folder must exist before the edits below move
    // the notes into it.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("cached_voices")));
    const auto relative = [this](int n) {
        return [this, n](chat::Message& m) {
            const QString stored = QStringLiteral("cached_voices/voice_%1.m4a").arg(n);
            // The edit runs after voice() has written the file. It moves the sound to its stored
            // name and leaves the relative path in the message, so the note can be opened only
            // once that path is joined to the chat's folder.
            QFile::rename(*m.mediaPath, dir_.filePath(stored));
            m.mediaPath = stored;
        };
    };
    deliver({voice(1, kBob, 400, relative(1)), voice(2, kBob, 1500, relative(2))});
    manager_->setGetNextVoiceMessageCallback([](const QString& id) {
        return QtFuture::makeReadyFuture(id == messageIdOf(1) ? std::optional(messageIdOf(2)) : std::nullopt);
    });
    QStringList played;
    QObject::connect(manager_.get(), &chat::VoiceMessageManager::stateChanged, list_.get(),
                     [&](const chat::VoiceMessageState& s) {
                         if (s.type == chat::VoiceMessageStateType::playing && !played.contains(s.messageId))
                             played << s.messageId;
                     });
    tap(at(1, Part::control));
    EXPECT_TRUE(QTest::qWaitFor([&] { return played.size() == 2; }, 15000));
    EXPECT_EQ(played, QStringList({messageIdOf(1), messageIdOf(2)}));
}

// The strip depends on preview alone: an empty text still gives one, an absent text gives none,
// whatever quotedId holds. Where no strip is expected shownName is null, and it is not read.
struct QuotedCase {
    const char* name;
    bool own;
    std::optional<QString> preview;
    std::optional<QString> quotedId;
    bool strip;
    const char* shownName;  // in the strip
};

// A reply's strip stands first in the voice bubble, over the play row, and a
// tap on it asks for the quoted message (which the screen scrolls to); never
// a tap on the note under it.
TEST_F(VoiceBubbleListTest, AReplysQuotedStripStandsAboveThePlayRowAndJumpsToTheQuotedMessage)
{
    BubbleOptions options = list_->options();
    options.chatName = QStringLiteral("Bob Stone");
    list_->setOptions(options);
    deliver({voice(1, kBob, 3000)});
    ASSERT_EQ(model_.rowCount(), 1);
    // The height of the same note without a quote, against which the bubbles with a strip are
    // measured.
    const double plain = list_->rowLayout(0).bubbleRect().height();
    const QString quoted = messageIdOf(7);
    const std::vector<QuotedCase> cases = {
        {"own reply", true, QStringLiteral("Where is the invoice?"), quoted, true, "You"},
        {"received reply, Arabic quote", false, QStringLiteral("أين الفاتورة؟"), quoted, true, "Bob Stone"},
        {"received, empty quote", false, QString(), quoted, true, "Bob Stone"},
        {"quote without the quoted id: shown, a tap does nothing", false, QStringLiteral("Lost one"), std::nullopt,
         true, "Unknown"},
        {"quoted id without a quote: no strip", false, std::nullopt, quoted, false, nullptr},
        {"no reply", true, std::nullopt, std::nullopt, false, nullptr},
    };
    int n = 1;
    for (const QuotedCase& c : cases) {
        SCOPED_TRACE(c.name);
        transfers_.calls.clear();
        chat::Message m = voice(1, c.own ? kAlice : kBob, 3000, [&](chat::Message& row) {
            row.replyPreview = c.preview;
            row.replyToMessageId = c.quotedId;
        });
        m.content = QStringLiteral("q%1").arg(n++);  // laid out anew
        deliver({m});
        ASSERT_EQ(model_.rowCount(), 1);
        const MessageBubbleLayout& layout = list_->rowLayout(0);
        const VoiceBubble& v = *layout.voice();
        const QRectF strip = layout.quotedRect();
        const QPointF shift = list_->bubbleRectOf(messageIdOf(1)).topLeft() - layout.bubbleRect().topLeft();
        QSignalSpy asked(list_.get(), &ConversationListView::quotedTapped);
        if (!c.strip) {
            EXPECT_FALSE(strip.isValid());
            EXPECT_DOUBLE_EQ(layout.bubbleRect().height(), plain);
            EXPECT_DOUBLE_EQ(v.controlRect().top(), layout.bubbleRect().top() + VoiceBubble::padY);
            // A point 12 pixels below the bubble's top, where a strip would be if there were one.
            // A tap there must ask for no message.
            tap((layout.bubbleRect().topLeft() + QPointF(layout.bubbleRect().width() / 2, 12) + shift).toPoint());
            EXPECT_TRUE(asked.isEmpty());
            continue;
        }
        ASSERT_TRUE(strip.isValid());
        // Inside the bubble's padding, the play row under it, the bubble taller by it.
        EXPECT_TRUE(layout.bubbleRect().contains(strip));
        EXPECT_DOUBLE_EQ(strip.top(), layout.bubbleRect().top() + VoiceBubble::padY);
        EXPECT_DOUBLE_EQ(strip.left(), v.rect().left() + VoiceBubble::padX);
        EXPECT_LT(strip.bottom(), v.controlRect().top());
        EXPECT_LT(strip.bottom(), v.waveformRect().top());
        // The bubble grows by the height of the strip and a gap of 6, and by nothing else.
        EXPECT_DOUBLE_EQ(layout.bubbleRect().height(), plain + bubble_metrics::quotedHeight + 6);
        EXPECT_EQ(layout.bubbleRect(), v.rect());
        EXPECT_TRUE(layout.shownText().contains(QString::fromUtf8(c.shownName)));
        // An empty quote is replaced by a set text, so its strip is not blank. Each case that gets
        // this far has a preview, which is why it can be dereferenced.
        EXPECT_TRUE(layout.shownText().contains(c.preview->isEmpty() ? QStringLiteral("Message not available") : *c.preview));
        // The hand only where a tap leads somewhere.
        QTest::mouseMove(list_->viewport(), QPoint(1, 1));  // a move to where it is already is dropped
        QTest::mouseMove(list_->viewport(), (strip.center() + shift).toPoint());
        EXPECT_EQ(list_->viewport()->cursor().shape(), c.quotedId ? Qt::PointingHandCursor : Qt::ArrowCursor);
        tap((strip.center() + shift).toPoint());
        if (c.quotedId) {
            ASSERT_EQ(asked.size(), 1);
            // The signal carries the id of the quoted message and not that of the reply that was
            // tapped.
            EXPECT_EQ(asked.first().first().toString(), *c.quotedId);
        } else {
            EXPECT_TRUE(asked.isEmpty());
        }
        EXPECT_TRUE(transfers_.calls.isEmpty());
        EXPECT_FALSE(playback_->state().messageId);
    }

    // A quoted picture on this computer shows beside the text once decoded;
    // a quoted video file, which is no picture, the camera square; a link, none.
    MediaBubbleThumbnails thumbnails;
    // The list gets a pointer to a local object, so it is given null again further down, while the
    // thumbnails still exist.
    list_->setMediaThumbnails(&thumbnails);
    const QString picture = dir_.filePath(QStringLiteral("quoted.png"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    const auto quoting = [&](const QString& path, const char* type) {
        return [&, path, type](chat::Message& m) {
            m.replyPreview = QStringLiteral("Photo");
            m.replyToMessageId = quoted;
            m.replyMediaPath = path;
            m.replyMessageType = QString::fromLatin1(type);
        };
    };
    deliver({voice(1, kBob, 3000, quoting(picture, "image")),
             voice(2, kBob, 3000, quoting(dir_.filePath(QStringLiteral("note1.wav")), "video")),
             voice(3, kBob, 3000, quoting(QStringLiteral("https://example.org/a.jpg"), "image"))});
    ASSERT_EQ(model_.rowCount(), 3);
    const MessageBubbleLayout& withPicture = list_->rowLayout(rowOf(messageIdOf(1)));
    const QRectF thumb = withPicture.quotedThumbnailRect();
    ASSERT_TRUE(thumb.isValid());
    EXPECT_TRUE(withPicture.quotedRect().contains(thumb));
    EXPECT_TRUE(list_->rowLayout(rowOf(messageIdOf(2))).quotedThumbnailRect().isValid());
    EXPECT_FALSE(list_->rowLayout(rowOf(messageIdOf(3))).quotedThumbnailRect().isValid());
    // The thumbnail's centre is in layout coordinates. Adding the bubble's place in the viewport
    // and taking away its place in the layout gives the pixel to look at.
    const QPoint centre =
        (thumb.center() + list_->bubbleRectOf(messageIdOf(1)).topLeft() - withPicture.bubbleRect().topLeft()).toPoint();
    const auto shown = [&] { return list_->viewport()->grab().toImage().pixelColor(centre); };
    // The picture is decoded apart from the painting, so the pixel is read from a new grab at each
    // poll until it turns red.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QColor(Qt::red); }, 10000)) << shown().name().toStdString();
    // voice() wrote note1.wav, so the file exists but holds sound. Decoding it as a picture fails,
    // and the failure is remembered while the row keeps its square.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnails.failed(dir_.filePath(QStringLiteral("note1.wav"))); }));
    grabToPng(list_.get(), QStringLiteral("voice_bubbles_replies_thumbnails"));
    list_->setMediaThumbnails(nullptr);

    // Own and received replies, left to right and right to left (ORVO_SCREENSHOTS).
    const auto reply = [&](const QString& text, const std::optional<QString>& to) {
        return [text, to](chat::Message& m) {
            m.replyPreview = text;
            m.replyToMessageId = to;
        };
    };
    deliver({voice(1, kBob, 14000, reply(QStringLiteral("Can you send the price list?"), messageIdOf(20))),
             voice(2, kAlice, 65000, reply(QStringLiteral("أرسلت لك قائمة الأسعار صباح اليوم مع كل التفاصيل"), messageIdOf(21))),
             voice(3, kBob, 4000, reply(QString(), messageIdOf(22))),
             voice(4, kAlice, 9000, [](chat::Message& m) {
                 m.replyPreview = QStringLiteral("Thanks!");
                 m.replyToMessageId = messageIdOf(23);
                 m.uploadStatus = QStringLiteral("uploading");
                 m.uploadProgress = 0.5;
                 m.status = QStringLiteral("sending");
             })});
    ASSERT_EQ(model_.rowCount(), 4);
    QCoreApplication::processEvents();
    // A quote longer than the strip ends in an ellipsis, on its one line.
    EXPECT_TRUE(list_->rowLayout(rowOf(messageIdOf(2))).shownText().contains(QChar(0x2026)));
    // The short quote fits and has no ellipsis, which shows that the one in the second note comes
    // from cutting its text.
    EXPECT_FALSE(list_->rowLayout(rowOf(messageIdOf(1))).shownText().contains(QChar(0x2026)));
    grabToPng(list_.get(), QStringLiteral("voice_bubbles_replies_english"));
    options = list_->options();
    options.rightToLeft = true;
    list_->setLayoutDirection(Qt::RightToLeft);
    list_->setOptions(options);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list_->rowLayout(rowOf(messageIdOf(2))).quotedRect().isValid());
    grabToPng(list_.get(), QStringLiteral("voice_bubbles_replies_arabic"));
}

// What a voice bubble says reads on it, light and dark, English and Arabic:
// its play control (a red retry arrow included), the download percentage, the
// length, the time and SEND, own and received, sending, failed and sent. The
// waveform's unplayed bars are dimmed on purpose and left out.
TEST_F(VoiceBubbleListTest, TheBubblesReadInBothLanguagesLightAndDark)
{
    std::vector<chat::Message> rows = {
        voice(1, kBob, 10000),
        voice(2, kBob, 42000, [](chat::Message& m) {
            m.downloadStatus = QStringLiteral("downloading");
            m.downloadProgress = 0.42;
        }),
        voice(3, kBob, 15000, [](chat::Message& m) { m.downloadStatus = QStringLiteral("failed"); }),
        voice(4, kAlice, 23000, [](chat::Message& m) {
            m.uploadStatus = QStringLiteral("uploading");
            m.uploadProgress = 0.6;
            m.status = QStringLiteral("sending");
        }),
        voice(5, kAlice, 7000, [](chat::Message& m) {
            m.uploadStatus = QStringLiteral("failed");
            m.status = QStringLiteral("failed");
        }),
        voice(6, kAlice, 90000, [](chat::Message& m) { m.status = QStringLiteral("sent"); }),
    };
    deliver(rows);
    const ThemeData saved = AppTheme::current();
    const QPalette palette = QApplication::palette();
    // Theme, palette, style sheet and language hold for the whole process. A destructor puts them
    // back, so an ASSERT that leaves the loops early does not hand a dark or Arabic setting to the
    // next test.
    const struct Restore {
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
    // Findings are gathered and not asserted one by one, so a single run lists the unreadable
    // spots with their language, theme and note.
    QStringList findings;
    for (const bool dark : {false, true}) {
        const ThemeData theme = dark ? AppTheme::darkTheme() : saved;
        AppTheme::setCurrent(theme);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(theme));
        for (const bool arabic : {false, true}) {
            useLanguage(arabic);
            const QString at = QString::fromLatin1(arabic ? "arabic" : "english") + (dark ? QStringLiteral("_dark") : QString());
            ConversationListView view;  // the theme's bubble colours are taken when it is made
            BubbleOptions options = list_->options();
            options.rightToLeft = arabic;
            view.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            view.setOptions(options);
            view.setModel(&model_);
            view.resize(420, 700);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            view.scrollToBottom();
            QCoreApplication::processEvents();
            grabToPng(&view, QStringLiteral("voice_bubbles_read_") + at);
            const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The grab has device pixels, so px() multiplies logical rectangles by this scale
            // before the image is read: at a scale of 2, an area 20 wide covers 40 pixels.
            const qreal scale = image.devicePixelRatio();
            for (const chat::Message& m : rows) {
                const QRectF shown = view.bubbleRectOf(m.id);
                ASSERT_FALSE(shown.isEmpty()) << m.id.toStdString();
                const VoiceBubble& v = *view.rowLayout(rowOf(m.id)).voice();
                const QPointF shift = shown.topLeft() - view.rowLayout(rowOf(m.id)).bubbleRect().topLeft();
                const auto px = [&](const QRectF& r) { return QRect((r.topLeft() * scale).toPoint(), (r.size() * scale).toSize()); };
                const QString what = at + QStringLiteral(" note ") + m.id.right(1);
                // The control's icon or ring (3:1, as for any symbol), the percentage under it, and the row under the waveform.
                const QRectF control = v.controlRect().translated(shift);
                if (const double ink = inkContrast(image, px(control.adjusted(6, 6, -6, -6))); ink < 3.0)
                    findings << what + QStringLiteral(" control: contrast %1 (needs 3.0)").arg(ink, 0, 'f', 2);
                findings << unreadablePaintedArea(image, px(QRectF(control.left() - 4, control.bottom(), control.width() + 8, 16)),
                                                  what + QStringLiteral(" percentage"), 1);
                // The line of text starts at the waveform or, without one, 4 pixels after the
                // control, and runs from 26 to 6 pixels above the bubble's bottom. The width of 0
                // is only a filler, as rowArea sets its own right edge.
                const QRectF row(v.waveformRect().isValid() ? v.waveformRect().left() + shift.x() : control.right() + 4,
                                 shown.bottom() - 26, 0, 20);
                // The left edge lies at most 60 pixels into the bubble, even where the waveform
                // starts further in.
                const QRectF rowArea(QPointF(std::min(row.left(), shown.left() + 60), row.top()),
                                     QPointF(shown.right() - 8, row.bottom()));
                findings << unreadablePaintedArea(image, px(rowArea), what + QStringLiteral(" row"), 1);
            }
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

// Every state of the bubble, own and received, wide, narrow and right to left,
// one note playing at 40 % at 1.5x (ORVO_SCREENSHOTS).
TEST_F(VoiceBubbleListTest, GrabsOfTheBubblesByState)
{
    steppedMs_ = 10000;
    // A repeatable waveform for the pictures, shifted by phase so that the notes look different.
    // The first factor lies between 0 and 1 and the second between 0.2 and 1, so a level runs from
    // 0.15 to 0.95.
    const auto levels = [](int n, double phase) {
        QStringList v;
        for (int i = 0; i < n; ++i)
            v << QString::number(0.15 + 0.8 * std::abs(std::sin(i * 0.37 + phase)) * (0.6 + 0.4 * std::sin(i * 0.09)), 'f', 2);
        return QStringLiteral("[") + v.join(u',') + QLatin1Char(']');
    };
    // The inner function runs later, inside voice(), when the outer call has returned, so it holds
    // its own copy of phase. It reaches levels by reference, which lasts as long as the test.
    const auto wave = [&](double phase) { return [&, phase](chat::Message& m) { m.waveformData = levels(120, phase); }; };
    std::vector<chat::Message> rows = {
        voice(1, kBob, 10000, wave(0.1)),
        voice(2, kBob, 42000, [&](chat::Message& m) {
            m.waveformData = levels(80, 0.7);
            m.downloadStatus = QStringLiteral("downloading");
            m.downloadProgress = 0.42;
        }),
        voice(3, kBob, 8000, [](chat::Message& m) { m.downloadStatus = QStringLiteral("pending"); }),
        voice(4, kBob, 15000, [&](chat::Message& m) {
            m.waveformData = levels(60, 1.9);
            m.downloadStatus = QStringLiteral("failed");
        }),
        voice(5, kAlice, 23000, [&](chat::Message& m) {
            m.waveformData = levels(100, 2.4);
            m.uploadStatus = QStringLiteral("uploading");
            m.uploadProgress = 0.6;
            m.status = QStringLiteral("sending");
        }),
        voice(6, kAlice, 7000, [&](chat::Message& m) {
            m.waveformData = levels(50, 0.3);
            m.uploadStatus = QStringLiteral("failed");
            m.status = QStringLiteral("failed");
        }),
        voice(7, kAlice, 90000, [&](chat::Message& m) {
            m.waveformData = levels(200, 1.2);
            m.status = QStringLiteral("read");
        }),
        voice(8, kAlice, 12 * 60000, [](chat::Message& m) {
            m.waveformData.reset();
            m.status = QStringLiteral("delivered");
        }),
        voice(9, kBob, 3000, [](chat::Message& m) {
            m.waveformData = QStringLiteral("[]");
            m.mediaDuration.reset();
        }),
    };
    chat::Message text = messageRow(10, QStringLiteral("text"), -1, kBob);
    text.content = QStringLiteral("رسالة صوتية من المستودع، استمع إليها من فضلك");
    rows.push_back(text);
    deliver(rows);
    // Resized before the first tap, because at() computes its point from the list's current
    // layout.
    list_->resize(420, 1100);
    QCoreApplication::processEvents();
    tap(at(1, Part::control));
    ASSERT_TRUE(waitPlaying(1));
    // 4000 of 10000 ms is the 40 % in the picture. The stepped player does not move on by itself,
    // so the grab shows the same progress in each run.
    stepped_->at(4000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playback_->state().positionMs == 4000; }));
    tap(at(1, Part::speed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller_->speed() == 1.5; }));
    EXPECT_EQ(bubble(1).playControl().kind, VoicePlayKind::pause);
    EXPECT_EQ(bubble(2).playControl().ring, VoiceRing::download);
    EXPECT_EQ(bubble(3).playControl().ring, VoiceRing::waiting);
    EXPECT_EQ(bubble(6).playControl().kind, VoicePlayKind::retrySend);
    EXPECT_TRUE(bubble(6).sendRect().isValid());
    EXPECT_EQ(bubble(9).durationText(), QStringLiteral("?:??"));
    grabToPng(list_.get(), QStringLiteral("voice_bubbles_english"));

    BubbleOptions rtl = list_->options();
    rtl.rightToLeft = true;
    list_->setLayoutDirection(Qt::RightToLeft);
    list_->setOptions(rtl);
    QCoreApplication::processEvents();
    EXPECT_LT(list_->bubbleRectOf(messageIdOf(7)).left(), 100);  // own bubbles at the left
    grabToPng(list_.get(), QStringLiteral("voice_bubbles_arabic"));

    rtl.rightToLeft = false;
    list_->setLayoutDirection(Qt::LeftToRight);
    list_->setOptions(rtl);
    list_->resize(170, 1100);
    QCoreApplication::processEvents();
    // The note had 200 levels and a length of 90 seconds, yet its waveform is gone: the width
    // decides, not the data.
    EXPECT_FALSE(bubble(7).waveformRect().isValid());
    grabToPng(list_.get(), QStringLiteral("voice_bubbles_narrow"));
}

}  // namespace
