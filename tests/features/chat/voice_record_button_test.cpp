// The record button's gestures over the real recording service, whose
// microphone is a fake that writes silence into the service's own WAV file
// on a hand-driven clock: holds, slides, the lock, the early release, the
// permission dialog, playback stopped by a start, offscreen.
#include "app/features/chat/models/attachment_rules.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/widgets/voice_bubble_rules.h"
#include "app/features/chat/widgets/voice_note_recorder.h"
#include "app/features/chat/widgets/voice_record_button.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "chat/state/message_input.h"
#include "chat/state/screen_wake_lock.h"
#include "chat/voice/pcm_wav_writer.h"
#include "chat/voice/voice_recording_active.h"
#include "chat/voice/voice_recording_service.h"
#include "tests/chat/support/fake_status_clock.h"
#include "tests/features/chat/arabic_texts.h"
#include "app/theme/app_theme.h"
#include "tests/support/screenshot.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;
using orvo::test::grabToPng;

namespace {

// 100 ms of silence for each level read, so a note's file grows as it is recorded.
class SilentMicrophone final : public chat::MicrophoneRecorder {
public:
    bool hasInputDevice() override { return present; }
    bool present = true;
    std::optional<QString> start(const QString& path, const chat::RecordingSettings& s) override
    {
        return writer.open(path, s.sampleRate, s.channels);
    }
    std::optional<double> levelDbfs() override
    {
        writer.append(QByteArray(3200, '\0'));
        return -30.0;
    }
    std::optional<QString> stop() override
    {
        if (!writer.isOpen()) return std::nullopt;
        const QString path = writer.path();
        (void)writer.finish();
        return path;
    }
    chat::PcmWavWriter writer;
};

// The program's recorder over the test's service; a start may be held back
// (the recorder still starting), and the permission may be asked and left open.
class HeldRecorder final : public VoiceNoteRecorder {
public:
    explicit HeldRecorder(chat::VoiceRecordingService& service) : inner_(&service, nullptr)
    {
        connect(&inner_, &VoiceNoteRecorder::recordingChanged, this, &VoiceNoteRecorder::recordingChanged);
        connect(&inner_, &VoiceNoteRecorder::durationChanged, this, &VoiceNoteRecorder::durationChanged);
        connect(&inner_, &VoiceNoteRecorder::levelsChanged, this, &VoiceNoteRecorder::levelsChanged);
    }
    bool permission = true;
    bool holdStarts = false;
    int permissionRequests = 0;
    int starts = 0;
    int playbackStops = 0;
    std::function<void()> heldStart;
    std::function<void(std::optional<bool>)> openRequest;

    bool hasPermission() override { return permission; }
    void requestPermission(QObject*, std::function<void(std::optional<bool>)> done) override
    {
        ++permissionRequests;
        openRequest = std::move(done);
    }
    void start(QObject* context, std::function<void(std::optional<QString>)> done) override
    {
        ++starts;
        if (!holdStarts) return inner_.start(context, std::move(done));
        heldStart = [this, context, done] { inner_.start(context, done); };
    }
    void stop(QObject* context, std::function<void(std::optional<QString>)> done) override
    {
        inner_.stop(context, std::move(done));
    }
    void cancel() override { inner_.cancel(); }
    void stopPlayback() override { ++playbackStops; }

private:
    ServiceVoiceNoteRecorder inner_;
};

class VoiceRecordButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        chat::VoiceRecordingService::Dependencies deps;
        auto microphone = std::make_unique<SilentMicrophone>();
        microphone_ = microphone.get();
        deps.recorder = std::move(microphone);
        deps.clock = &clock_;
        deps.active = &active_;
        deps.documentsPath = dir_.path();
        deps.random = [] { return 0.5; };
        deps.encodeToM4a = false;  // the gestures on the hand-driven clock; the encoding has its own tests
        service_ = std::make_unique<chat::VoiceRecordingService>(std::move(deps));
        recorder_ = std::make_unique<HeldRecorder>(*service_);
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 300);
        auto* row = new QHBoxLayout(window_.get());
        auto* cover = new QWidget(window_.get());
        row->addWidget(cover, 1);
        VoiceRecordButtonActions actions;
        actions.onSendVoice = [this](const QString& path, const QString& duration, const QList<double>& levels) {
            sent_.push_back({path, duration, levels});
        };
        actions.onRecordingStart = [this] { ++started_; };
        actions.onRecordingStop = [this] { ++stopped_; };
        actions.onRecordingLocked = [this] { ++locked_; };
        actions.onLockedActionsReady = [this](std::function<void()> send, std::function<void()> discard) {
            lockedSend_ = std::move(send);
            lockedDiscard_ = std::move(discard);
        };
        button_ = new VoiceRecordButton(*recorder_, std::move(actions), cover, window_.get());
        row->addWidget(button_, 0, Qt::AlignBottom);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    void mouse(QEvent::Type type, QPointF local)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, button_->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(button_, &e);
    }
    QPointF centre() const { return QPointF(button_->rect().center()); }
    void press() { mouse(QEvent::MouseButtonPress, centre()); }
    void moveBy(double dx, double dy) { mouse(QEvent::MouseMove, centre() + QPointF(dx, -dy)); }
    void release(double dx = 0, double dy = 0) { mouse(QEvent::MouseButtonRelease, centre() + QPointF(dx, -dy)); }
    // Time passes for the recorder; a stop's file check answers after 100 ms.
    void hold(qint64 ms) { clock_.advance(ms); }
    [[nodiscard]] QStringList notesOnDisk() const
    {
        return QDir(dir_.filePath(QStringLiteral("voice_messages"))).entryList(QDir::Files);
    }

    struct Sent {
        QString path, duration;
        QList<double> levels;
    };
    QTemporaryDir dir_;
    test::FakeStatusClock clock_;
    chat::VoiceRecordingActive active_;
    SilentMicrophone* microphone_ = nullptr;  // owned by the service
    std::unique_ptr<chat::VoiceRecordingService> service_;
    std::unique_ptr<HeldRecorder> recorder_;
    std::unique_ptr<QWidget> window_;
    VoiceRecordButton* button_ = nullptr;
    std::vector<Sent> sent_;
    int started_ = 0, stopped_ = 0, locked_ = 0;
    std::function<void()> lockedSend_, lockedDiscard_;
};

struct Gesture {
    const char* name;
    qint64 holdMs;
    std::vector<std::pair<double, double>> moves;  // (dx, dy up) from the press
    bool cancelHintBeforeRelease;
    bool recordingBeforeRelease;
    QString sent;  // empty: nothing sent
    bool fileKept;
    bool lockedAfter;
};

TEST_F(VoiceRecordButtonTest, GesturesSendDiscardOrLock)
{
    const std::vector<Gesture> cases = {
        {"released after 0.5 s", 500, {}, false, true, {}, false, false},
        {"released after 1.5 s", 1500, {}, false, true, QStringLiteral("0:01"), true, false},
        {"60 px left, released", 1500, {{-30, 0}, {-60, 0}}, true, true, {}, false, false},
        {"back to 40 px, released", 1500, {{-60, 0}, {-40, 0}}, false, true, QStringLiteral("0:01"), true, false},
        {"past half the window", 1500, {{-200, 0}, {-410, 0}}, true, false, {}, false, false},
        {"90 px up", 1500, {{0, 40}, {0, 90}}, false, true, {}, true, true},
        {"half the window left and 90 up", 1500, {{-410, 90}}, true, false, {}, false, false},
    };
    for (const Gesture& g : cases) {
        SCOPED_TRACE(g.name);
        sent_.clear();
        press();
        ASSERT_TRUE(button_->isRecording());
        ASSERT_TRUE(button_->showsLockHint());
        hold(g.holdMs);
        for (const auto& [dx, dy] : g.moves) moveBy(dx, dy);
        EXPECT_EQ(button_->showsCancelHint() || !button_->isRecording(), g.cancelHintBeforeRelease);
        if (button_->showsCancelHint()) { EXPECT_EQ(button_->hintText(), QStringLiteral("Release to cancel")); }
        EXPECT_EQ(button_->isRecording(), g.recordingBeforeRelease);
        release(g.moves.empty() ? 0 : g.moves.back().first, g.moves.empty() ? 0 : g.moves.back().second);
        hold(200);  // the stop's file check
        EXPECT_EQ(button_->isLocked(), g.lockedAfter);
        EXPECT_EQ(button_->isRecording(), g.lockedAfter);
        EXPECT_EQ(sent_.empty() ? QString() : sent_[0].duration, g.sent);
        if (!sent_.empty()) {
            EXPECT_TRUE(QFileInfo::exists(sent_[0].path));
            EXPECT_FALSE(sent_[0].levels.isEmpty());
            for (double v : sent_[0].levels) EXPECT_DOUBLE_EQ(v, std::round(v * 100) / 100);
        }
        EXPECT_EQ(!notesOnDisk().isEmpty(), g.fileKept) << notesOnDisk().join(u',').toStdString();
        // Clean slate for the next case.
        if (g.lockedAfter) lockedDiscard_();
        for (const QString& f : notesOnDisk()) QFile::remove(dir_.filePath(QStringLiteral("voice_messages/") + f));
        ASSERT_FALSE(button_->isRecording());
        ASSERT_FALSE(service_->isRecording());
    }
}

// On an Arabic page the button's hint and the slide's words are Arabic (the
// slide towards the field goes right there).
TEST_F(VoiceRecordButtonTest, HintsFollowThePagesLanguage)
{
    struct English {
        ~English() { test::useLanguage(false); }
    } back;
    test::useLanguage(true);
    // The window mirrored and laid out again before the press.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(button_->isRightToLeft());
    auto* arabic = new VoiceRecordButton(*recorder_, {}, nullptr, window_.get());
    EXPECT_EQ(arabic->toolTip(), QStringLiteral("اضغط مطولًا للتسجيل"));
    press();
    ASSERT_TRUE(button_->isRecording());
    hold(1500);
    EXPECT_EQ(button_->hintText(), QStringLiteral("اسحب للإلغاء"));
    moveBy(30, 0);
    moveBy(60, 0);
    ASSERT_TRUE(button_->showsCancelHint());
    EXPECT_EQ(button_->hintText(), QStringLiteral("حرر للإلغاء"));
    release(60, 0);
    hold(200);
    EXPECT_FALSE(button_->isRecording());
    test::useLanguage(false);
    EXPECT_EQ(button_->hintText(), QStringLiteral("Slide to cancel"));
}

// Without a microphone a press records nothing and says why, in the page's language.
TEST_F(VoiceRecordButtonTest, WithoutAMicrophoneThePressSaysSoInThePagesLanguage)
{
    struct English {
        ~English() { test::useLanguage(false); }
    } back;
    microphone_->present = false;
    for (const auto& [arabic, told] : {std::pair{false, QStringLiteral("No microphone detected")},
                                       std::pair{true, QString::fromUtf8("لم يُعثر على ميكروفون")}}) {
        test::useLanguage(arabic);
        press();
        release();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const NotificationCard* card = EnhancedSnackBar::current();
            return card && card->message() == told;
        }, 5000)) << arabic;
        EXPECT_FALSE(button_->isRecording());
        EXPECT_TRUE(notesOnDisk().isEmpty());
    }
}

TEST_F(VoiceRecordButtonTest, TheLockedBarSendsOrDiscards)
{
    press();
    moveBy(0, 90);
    ASSERT_TRUE(button_->isLocked());
    EXPECT_FALSE(button_->showsLockHint());
    EXPECT_EQ(locked_, 1);
    release(0, 90);
    hold(2000);
    moveBy(-500, 0);  // a locked recording follows no pointer
    EXPECT_TRUE(button_->isRecording());
    lockedSend_();
    hold(200);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].duration, QStringLiteral("0:02"));
    lockedSend_();  // not recording any more: nothing
    EXPECT_EQ(sent_.size(), 1u);

    press();
    moveBy(0, 90);
    release(0, 90);
    hold(3000);
    lockedDiscard_();
    hold(200);
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_FALSE(service_->isRecording());
    EXPECT_EQ(notesOnDisk().size(), 1);  // only the sent one
    EXPECT_EQ(started_, 2);
    EXPECT_EQ(stopped_, 2);
}

// The recorder answers the start after the press was let go: the recording
// must not run on with no hand on the button.
TEST_F(VoiceRecordButtonTest, AReleaseDuringTheStartStopsTheRecordingOnceItRuns)
{
    recorder_->holdStarts = true;
    press();
    EXPECT_TRUE(button_->isProcessing());
    release();
    ASSERT_TRUE(recorder_->heldStart);
    recorder_->heldStart();
    hold(200);
    EXPECT_FALSE(button_->isRecording());
    EXPECT_FALSE(service_->isRecording());
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(notesOnDisk().isEmpty());
    // The next press records as usual.
    recorder_->holdStarts = false;
    press();
    EXPECT_TRUE(button_->isRecording());
    hold(1200);
    release();
    hold(200);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(recorder_->starts, 2);
}

// The release of a hold never arrives (another window took the pointer): the
// next press holds the same note again, and its release sends it. Starting a
// second recording would be refused ("Already recording") and leave the first
// running with nothing to stop it.
TEST_F(VoiceRecordButtonTest, APressAfterALostReleaseHoldsTheRunningNoteAgain)
{
    press();
    ASSERT_TRUE(button_->isRecording());
    hold(1500);
    press();  // no release came in between
    EXPECT_TRUE(button_->isRecording());
    EXPECT_EQ(recorder_->starts, 1);
    EXPECT_EQ(started_, 1);
    EXPECT_EQ(EnhancedSnackBar::current(), nullptr);  // no "Already recording"
    hold(1000);
    release();
    hold(200);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].duration, QStringLiteral("0:02"));
    EXPECT_FALSE(service_->isRecording());
    EXPECT_EQ(stopped_, 1);
}

TEST_F(VoiceRecordButtonTest, APressWhileThePermissionDialogIsOpenIsIgnored)
{
    // A fresh button reads the permission at its start.
    recorder_->permission = false;
    auto* second = new VoiceRecordButton(*recorder_, {}, nullptr, window_.get());
    second->show();
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(24, 24), second->mapToGlobal(QPointF(24, 24)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(second, &down);
    QCoreApplication::sendEvent(second, &down);
    EXPECT_EQ(recorder_->permissionRequests, 1);
    EXPECT_EQ(recorder_->starts, 0);
    // A grant starts nothing; the next press records.
    recorder_->openRequest(true);
    EXPECT_FALSE(second->isRecording());
    QCoreApplication::sendEvent(second, &down);
    EXPECT_TRUE(second->isRecording());
    second->cancelRecordingExternal();  // not locked: nothing
    EXPECT_TRUE(second->isRecording());
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(24, 24), second->mapToGlobal(QPointF(24, 24)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(second, &up);
    EXPECT_FALSE(service_->isRecording());
}

// Two panes, two composers, one recorder: each button follows only its own
// recording; a recording the recorder ends by itself ends the gesture too.
TEST_F(VoiceRecordButtonTest, OnlyTheButtonThatStartedARecordingFollowsIt)
{
    int otherStops = 0;
    VoiceRecordButtonActions actions;
    actions.onRecordingStop = [&] { ++otherStops; };
    auto* other = new VoiceRecordButton(*recorder_, std::move(actions), nullptr, window_.get());
    other->show();
    press();
    ASSERT_TRUE(button_->isRecording());
    EXPECT_FALSE(other->isRecording());
    hold(2000);
    EXPECT_EQ(button_->durationMs(), 2000);
    EXPECT_EQ(other->durationMs(), 0);
    service_->cancelRecording();
    EXPECT_FALSE(button_->isRecording());
    EXPECT_EQ(stopped_, 1);
    EXPECT_EQ(otherStops, 0);
    release();
    EXPECT_TRUE(sent_.empty());
}

TEST_F(VoiceRecordButtonTest, AStartStopsAPlayingNoteFirst)
{
    press();
    EXPECT_EQ(recorder_->playbackStops, 1);
    // The recorder refuses a second recording while one runs.
    EXPECT_EQ(service_->startRecording(), QStringLiteral("Already recording"));
    release();
    EXPECT_FALSE(button_->isRecording());
    EXPECT_EQ(button_->hintText(), QStringLiteral("Slide to cancel"));
}

class IdleWakeLock final : public chat::ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

// The button in the real composer: the slide bar over it, the lock hint, the
// cancel hint, the composer's locked bar, English and right to left
// (ORVO_SCREENSHOTS); the locked bar's send and delete reach the recording.
TEST_F(VoiceRecordButtonTest, InTheComposerWithGrabs)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        sent_.clear();
        IdleWakeLock wake;
        chat::MessageInput state(wake);
        QTextDocument text;
        ComposerActions actions;
        actions.recorder = recorder_.get();
        actions.onSendVoice = [this](const QString& path, const QString& duration, const QList<double>& levels) {
            sent_.push_back({path, duration, levels});
        };
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(420, 260);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto* composer = new Composer(&text, state, std::move(actions), &window);
        column->addWidget(composer);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        VoiceRecordButton& button = composer->recordButton();
        const QPointF c(button.rect().center());
        const double toward = rtl ? 1 : -1;  // the cancel side
        const auto send = [&](QEvent::Type type, QPointF local) {
            QMouseEvent e(type, local, button.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&button, &e);
        };
        const QString suffix = rtl ? QStringLiteral("_rtl") : QString();

        send(QEvent::MouseButtonPress, c);
        ASSERT_TRUE(state.state().isRecording);
        hold(7000);
        EXPECT_EQ(state.state().recordingDuration, std::chrono::milliseconds(7000));
        QTest::qWait(250);  // the grow and the lock hint's rise
        ASSERT_TRUE(button.overlay() && button.overlay()->isVisible());
        grabToPng(&window, QStringLiteral("voice_recording") + suffix);
        send(QEvent::MouseMove, c + QPointF(toward * 60, 0));
        EXPECT_TRUE(button.showsCancelHint());
        EXPECT_EQ(button.hintText(), QStringLiteral("Release to cancel"));
        grabToPng(&window, QStringLiteral("voice_recording_cancel_hint") + suffix);
        send(QEvent::MouseMove, c + QPointF(-toward * 60, 0));  // the other way: no cancel
        EXPECT_FALSE(button.showsCancelHint());
        send(QEvent::MouseMove, c + QPointF(0, -90));
        ASSERT_TRUE(state.state().isLocked);
        send(QEvent::MouseButtonRelease, c + QPointF(0, -90));
        EXPECT_TRUE(button.isRecording());
        QCoreApplication::processEvents();
        EXPECT_TRUE(composer->findChild<QWidget*>(QStringLiteral("lockedRecordingBar"))->isVisible());
        grabToPng(&window, QStringLiteral("voice_recording_locked") + suffix);
        // The locked bar's send button.
        state.sendRecording();
        hold(200);
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0].duration, QStringLiteral("0:07"));
        EXPECT_FALSE(state.state().isRecording);
        // And its delete button.
        send(QEvent::MouseButtonPress, c);
        send(QEvent::MouseMove, c + QPointF(0, -90));
        send(QEvent::MouseButtonRelease, c + QPointF(0, -90));
        hold(2000);
        state.cancelRecording();
        EXPECT_FALSE(service_->isRecording());
        EXPECT_EQ(sent_.size(), 1u);
        for (const QString& f : notesOnDisk()) QFile::remove(dir_.filePath(QStringLiteral("voice_messages/") + f));
    }
}

// The slide bar's hint, in the cancel colour once armed, keeps clear of the
// recording time at the bar's far end, in English and in Arabic (where the
// words alone once turned the hint's alignment and laid it over the time).
TEST_F(VoiceRecordButtonTest, TheSlideBarsHintKeepsClearOfTheTime)
{
    struct English {
        ~English() { test::useLanguage(false); }
    } back;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        test::useLanguage(arabic);
        IdleWakeLock wake;
        chat::MessageInput state(wake);
        QTextDocument text;
        ComposerActions actions;
        actions.recorder = recorder_.get();
        QWidget window;
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(420, 260);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto* composer = new Composer(&text, state, std::move(actions), &window);
        column->addWidget(composer);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        VoiceRecordButton& button = composer->recordButton();
        const QPointF c(button.rect().center());
        const auto send = [&](QEvent::Type type, QPointF local) {
            QMouseEvent e(type, local, button.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&button, &e);
        };
        send(QEvent::MouseButtonPress, c);
        hold(7000);
        send(QEvent::MouseMove, c + QPointF((arabic ? 1 : -1) * 60, 0));
        ASSERT_TRUE(button.showsCancelHint());
        ASSERT_TRUE(button.overlay());
        const QImage bar = button.overlay()->grab().toImage();
        grabToPng(&window, arabic ? QStringLiteral("voice_hint_clear_ar") : QStringLiteral("voice_hint_clear"));
        // The bar spans the cover less 8 px each side; the red dot sits 20 px in
        // from the far end and the time takes the 60 px beyond it.
        const int w = bar.width();
        const int timeFrom = arabic ? w - 100 : 40, timeTo = timeFrom + 60;
        const int hintFrom = arabic ? 150 : 108, hintTo = arabic ? w - 108 : w - 150;
        const QColor surface = AppTheme::current().scheme.surface;
        int timeInk = 0, hintInTime = 0, hintInk = 0;
        for (int y = 96; y < bar.height(); ++y) {
            for (int x = 0; x < w; ++x) {
                const QColor px = bar.pixelColor(x, y);
                const bool red = px.red() - std::max(px.green(), px.blue()) > 80;
                const bool inTime = x >= timeFrom - 8 && x < timeTo + 8;
                if (inTime && red) ++hintInTime;
                if (x >= timeFrom && x < timeTo && !red && std::abs(px.lightness() - surface.lightness()) > 60) ++timeInk;
                if (x >= hintFrom && x < hintTo && red) ++hintInk;
            }
        }
        EXPECT_GT(timeInk, 20);
        EXPECT_GT(hintInk, 20);
        EXPECT_EQ(hintInTime, 0);
        send(QEvent::MouseButtonRelease, c + QPointF((arabic ? 1 : -1) * 60, 0));
        EXPECT_FALSE(service_->isRecording());
    }
}

// A conversation left or hidden before its stopped note is answered, or
// hidden while its recording is held, leaves no microphone running and no
// note behind in the voice folder.
TEST_F(VoiceRecordButtonTest, ALeftOrHiddenComposerLeavesNoNoteBehind)
{
    enum class End { Close, Hide };
    struct Case {
        const char* name;
        bool release;  // let go (a stop) before the end
        End end;
    };
    const Case cases[] = {
        {"closed between the release and the file check", true, End::Close},
        {"hidden between the release and the file check", true, End::Hide},
        {"hidden while held (another page shown)", false, End::Hide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        IdleWakeLock wake;
        chat::MessageInput state(wake);
        QTextDocument text;
        ComposerActions actions;
        actions.recorder = recorder_.get();
        actions.onSendVoice = [this](const QString& path, const QString& duration, const QList<double>& levels) {
            sent_.push_back({path, duration, levels});
        };
        QWidget window;
        window.resize(420, 260);
        auto* column = new QVBoxLayout(&window);
        auto* composer = new Composer(&text, state, std::move(actions), &window);
        column->addWidget(composer);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        VoiceRecordButton& button = composer->recordButton();
        const QPointF centre(button.rect().center());
        const auto send = [&](QEvent::Type type, QPointF local) {
            QMouseEvent e(type, local, button.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&button, &e);
        };
        send(QEvent::MouseButtonPress, centre);
        ASSERT_TRUE(service_->isRecording());
        hold(1500);
        if (c.release) send(QEvent::MouseButtonRelease, centre);
        if (c.end == End::Close) delete composer;
        else composer->hide();
        hold(200);  // a stop's file check, and ticks of a recording that would run on
        EXPECT_FALSE(service_->isRecording());
        EXPECT_FALSE(active_.value());
        EXPECT_FALSE(state.state().isRecording);
        EXPECT_TRUE(sent_.empty());
        EXPECT_TRUE(notesOnDisk().isEmpty()) << notesOnDisk().join(u',').toStdString();
        for (const QString& f : notesOnDisk()) QFile::remove(dir_.filePath(QStringLiteral("voice_messages/") + f));
    }
}

// The conversation closes while a note is being recorded, held or locked:
// the note is discarded (nothing sent, no file, the microphone stopped), and
// the recording state the composers share is idle again, so the next
// conversation's composer shows its field and records at the next press.
TEST_F(VoiceRecordButtonTest, ClosingTheComposerWhileRecordingDiscardsTheNote)
{
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "held");
        sent_.clear();
        IdleWakeLock wake;
        chat::MessageInput state(wake);
        QTextDocument text;
        QWidget window;
        window.resize(420, 260);
        auto* column = new QVBoxLayout(&window);
        const auto composerOn = [&] {
            ComposerActions actions;
            actions.recorder = recorder_.get();
            actions.onSendVoice = [this](const QString& path, const QString& duration, const QList<double>& levels) {
                sent_.push_back({path, duration, levels});
            };
            auto* composer = new Composer(&text, state, std::move(actions), &window);
            column->addWidget(composer);
            return composer;
        };
        Composer* composer = composerOn();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        VoiceRecordButton* button = &composer->recordButton();
        const QPointF c(button->rect().center());
        const auto send = [&](QEvent::Type type, QPointF local) {
            QMouseEvent e(type, local, button->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &e);
        };
        send(QEvent::MouseButtonPress, c);
        hold(3000);
        if (locked) {
            send(QEvent::MouseMove, c + QPointF(0, -90));
            send(QEvent::MouseButtonRelease, c + QPointF(0, -90));
            ASSERT_TRUE(state.state().isLocked);
        }
        ASSERT_TRUE(service_->isRecording());

        delete composer;
        hold(200);
        EXPECT_FALSE(service_->isRecording());
        EXPECT_TRUE(notesOnDisk().isEmpty()) << notesOnDisk().join(u',').toStdString();
        EXPECT_TRUE(sent_.empty());
        EXPECT_FALSE(state.state().isRecording);
        EXPECT_FALSE(state.state().isLocked);

        composer = composerOn();
        QCoreApplication::processEvents();
        EXPECT_TRUE(composer->findChild<QWidget*>(QStringLiteral("composerInput"))->isVisible());
        EXPECT_FALSE(composer->findChild<QWidget*>(QStringLiteral("lockedRecordingBar"))->isVisible());
        button = &composer->recordButton();
        send(QEvent::MouseButtonPress, c);
        EXPECT_TRUE(button->isRecording());
        hold(1200);
        send(QEvent::MouseButtonRelease, c);
        hold(200);
        EXPECT_EQ(sent_.size(), 1u);
        for (const QString& f : notesOnDisk()) QFile::remove(dir_.filePath(QStringLiteral("voice_messages/") + f));
    }
}

TEST(VoiceRecordingText, WholeMinutesAndPaddedSeconds)
{
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, QStringLiteral("0:00")},       {999, QStringLiteral("0:00")},     {1000, QStringLiteral("0:01")},
        {5000, QStringLiteral("0:05")},    {90000, QStringLiteral("1:30")},   {12 * 60000, QStringLiteral("12:00")},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(VoiceBubbleRules::recordingText(ms), text) << ms;
    // And back, as the send reads it.
    const std::vector<std::pair<QString, std::optional<qint64>>> texts = {
        {QStringLiteral("0:01"), 1000},       {QStringLiteral("1:30"), 90000}, {QStringLiteral("12:00"), 720000},
        {QStringLiteral("0:60"), std::nullopt}, {QStringLiteral("1:5"), std::nullopt}, {QStringLiteral(":05"), std::nullopt},
        {QStringLiteral("a:05"), std::nullopt}, {QStringLiteral("1:+5"), std::nullopt}, {QString(), std::nullopt},
    };
    for (const auto& [text, ms] : texts) EXPECT_EQ(AttachmentRules::voiceDurationMs(text), ms) << text.toStdString();
}

}  // namespace
