// The voice bubbles' playback view state over the real player: where a note
// resumes, how each player event changes the state through the 16 ms update
// queue, the short-lived hand-over to the next note, toggling, and the speed
// mirror.
#include "chat/state/provider_memory_manager.h"
#include "chat/voice/audio_playback.h"
#include "tests/chat/voice/voice_note_fixture.h"

#include <QElapsedTimer>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;
using Status = AudioPlaybackStatus;

namespace {

// Drives AudioPlayback over the manager that VoiceNoteFixture provides, so a test can either start
// real notes or emit the manager's stateChanged by hand. Emitted events do not reach the view at
// once: they wait in the shared StateSynchronizationUtils queue under the key "audio_playback",
// and deliver() waits until that key is clear before a test reads state(). Calls on the view
// itself, such as playMessage() and togglePlayback(), show their new status before the engine has
// followed, so those tests read state() first and then wait for the manager.
class VoiceViewStateTest : public VoiceNoteFixture {
protected:
    void SetUp() override
    {
        VoiceNoteFixture::SetUp();
        // The view takes the manager and the store from the base fixture, so it can only be built
        // after the base SetUp has run.
        view_ = std::make_unique<AudioPlayback>(*manager_, store_.get(), registry_);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the view goes while the manager and store it was built on are
        // still there.
        view_.reset();
        VoiceNoteFixture::TearDown();
    }
    // Sends a player event and waits until the queue has applied it.
    void deliver(const VoiceMessageState& event)
    {
        emit manager_->stateChanged(event);
        auto& queue = StateSynchronizationUtils::instance();
        // The emit schedules the update before it returns. Without this check an event that
        // scheduled nothing would pass the wait below at once, and the test would read an old
        // state. An ASSERT here leaves only deliver(), not the calling test.
        ASSERT_TRUE(queue.isScheduled(QStringLiteral("audio_playback")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.isScheduled(QStringLiteral("audio_playback")); }, 2000));
    }
    bool waitStatus(Status status, const QString& id, int timeoutMs = 10000)
    {
        // Status and id must match together, so the playing state of an earlier note does not end
        // the wait. The result is false on a timeout, so callers have to assert it.
        return QTest::qWaitFor([&] { return view_->state().status == status && view_->state().messageId == id; },
                               timeoutMs);
    }

    // Declared before view_, so it is destroyed after it; the view keeps an entry here while it
    // lives.
    ProviderMemoryManager registry_;
    std::unique_ptr<AudioPlayback> view_;
};

TEST_F(VoiceViewStateTest, ANoteResumesWhereItWasLeftUnlessNearItsEdges)
{
    struct Case {
        std::optional<qint64> duration;
        std::optional<qint64> heard;
        std::optional<qint64> start;
        QString type = QStringLiteral("voice");
    };
    // With a length of 10000, 9600 leaves 400 ms and starts over, while 9400 leaves 600 ms and
    // resumes; 300 is too close to the beginning. Without a known length the end cannot be judged,
    // so 4000 is kept. The type counts too: 5000 resumes for "audio" but not for "image".
    const Case cases[] = {{10000, 9600, std::nullopt}, {10000, 9400, 9400},       {10000, 300, std::nullopt},
                          {std::nullopt, 4000, 4000},  {10000, std::nullopt, std::nullopt},
                          {10000, 5000, 5000, QStringLiteral("audio")}, {10000, 5000, std::nullopt, QStringLiteral("image")}};
    for (const Case& c : cases) {
        VoiceNoteRow row;
        row.type = c.type;
        row.mediaDurationMs = c.duration;
        row.maxPositionMs = c.heard;
        EXPECT_EQ(AudioPlayback::resumePositionMs(row), c.start) << c.heard.value_or(-1) << " " << c.type.toStdString();
    }
    EXPECT_EQ(AudioPlayback::resumePositionMs(std::nullopt), std::nullopt);

    // Through the stored row and the engine.
    storeRow(1, kVoicePeer, [](MessagesCompanion& m) {
        // 2500 of 4000 is clear of both edges, so the rule above lets the note resume there.
        m.mediaDuration = std::optional<qint64>(4000);
        m.voiceLocalMaxPositionMs = std::optional<qint64>(2500);
    });
    // No position is passed, so the 2500 awaited below can only come from the stored row.
    view_->playMessage(note(QStringLiteral("resume.wav"), 4000), voiceId(1));
    EXPECT_EQ(view_->state().status, Status::playing);  // shown at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->isPlaying() && manager_->positionMs() >= 2500; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view_->state().positionMs >= 2500; }, 10000));
}

TEST_F(VoiceViewStateTest, PlayerEventsChangeTheStateAsTheBubblesExpect)
{
    const QString a = voiceId(1);
    const QString b = voiceId(2);
    deliver(VoiceMessageState::paused(a, 1000, 6000));
    // A playing event for the paused note moves the position from 1000 to 1200 but must not turn
    // the bubble back to playing.
    deliver(VoiceMessageState::playing(a, 1200, 6000));  // a late position while paused
    EXPECT_EQ(view_->state(), AudioPlaybackState::paused(a, 1200, 6000));

    // The stop belongs to b while a is shown, so it changes nothing. Switching notes relies on
    // this, since the earlier note's stop can arrive late.
    deliver(VoiceMessageState::stopped(b, 0, 0));
    EXPECT_EQ(view_->state(), AudioPlaybackState::paused(a, 1200, 6000));
    // A seek keeps the status it finds: paused stays paused, and only the position moves to 3000.
    deliver(VoiceMessageState::seeking(a, 3000, 6000));
    EXPECT_EQ(view_->state(), AudioPlaybackState::paused(a, 3000, 6000));
    deliver(VoiceMessageState::completed(a));
    EXPECT_EQ(view_->state(), AudioPlaybackState::idle());

    deliver(VoiceMessageState::seeking(a, 3000, 6000));  // nothing plays: ignored
    EXPECT_EQ(view_->state(), AudioPlaybackState::idle());
    // A failure without a text still gives the bubble something to show.
    deliver(VoiceMessageState::failed(a, std::nullopt));
    EXPECT_EQ(view_->state(), AudioPlaybackState::failed(a, QStringLiteral("Unknown error")));
    deliver(VoiceMessageState::failed(a, QStringLiteral("Decryption failed")));
    EXPECT_EQ(view_->state().error, QStringLiteral("Decryption failed"));
    EXPECT_TRUE(registry_.contains(QStringLiteral("audio_playback")));
}

TEST_F(VoiceViewStateTest, TheHandOverToTheNextNoteLastsAMomentThenIdles)
{
    QElapsedTimer since;
    std::optional<qint64> idleAfter;
    QObject::connect(view_.get(), &AudioPlayback::stateChanged, view_.get(), [&](const AudioPlaybackState& s) {
        // The clock starts when the view publishes the hand-over, not when the player emits it, so
        // the time spent in the queue beforehand is not counted. The isValid() test below skips an
        // idle state published before that.
        if (s.status == Status::autoPlayNext) since.start();
        if (s.status == Status::idle && since.isValid()) idleAfter = since.elapsed();
    });
    emit manager_->stateChanged(VoiceMessageState::autoPlayNext(voiceId(1), voiceId(2)));
    ASSERT_TRUE(waitStatus(Status::autoPlayNext, voiceId(1), 2000));
    EXPECT_EQ(view_->state().nextMessageId, voiceId(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idleAfter.has_value(); }, 2000));
    // 100 ms and the queue's tick; a coarse timer may be a few ms early.
    EXPECT_GE(*idleAfter, 90);
    EXPECT_EQ(view_->state(), AudioPlaybackState::idle());
}

TEST_F(VoiceViewStateTest, TogglingPausesResumesOrStartsAnotherNote)
{
    const QString a = voiceId(1);
    const QString b = voiceId(2);
    const QString pathA = note(QStringLiteral("a.wav"), 8000);
    view_->togglePlayback(pathA, a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->isPlaying(); }, 10000));
    view_->togglePlayback(pathA, a);
    // The view shows the pause at once. The wait after it lets the engine catch up, so the next
    // toggle starts from a settled pause.
    EXPECT_EQ(view_->state().status, Status::paused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->isMessagePaused(a); }, 10000));
    view_->togglePlayback(pathA, a);
    EXPECT_EQ(view_->state().status, Status::playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->isPlaying(); }, 10000));

    // Another id is a request for another note, so this toggle starts b instead of pausing a.
    view_->togglePlayback(note(QStringLiteral("b.wav"), 8000), b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->currentMessageId() == b && manager_->isPlaying(); }, 10000));
    ASSERT_TRUE(waitStatus(Status::playing, b));
}

TEST_F(VoiceViewStateTest, ProgressAndTextForm)
{
    const auto state = AudioPlaybackState::playing(voiceId(1), 1500, 6000);
    EXPECT_DOUBLE_EQ(state.progress(), 0.25);
    EXPECT_EQ(state.toString(), QStringLiteral("AudioPlaybackState(messageId: %1, status: playing, position: 1500ms, "
                                               "duration: 6000ms, progress: 25.0%, error: null)").arg(voiceId(1)));
    // A length of zero gives 0.0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(AudioPlaybackState::playing(voiceId(1), 1500, 0).progress(), 0.0);
    // The next note is not part of equality.
    EXPECT_EQ(AudioPlaybackState::autoPlayNext(voiceId(1), voiceId(2)), AudioPlaybackState::autoPlayNext(voiceId(1), voiceId(3)));
    // Equal states must have equal hashes, so the next note has to stay out of qHash as well.
    EXPECT_EQ(qHash(AudioPlaybackState::autoPlayNext(voiceId(1), voiceId(2))),
              qHash(AudioPlaybackState::autoPlayNext(voiceId(1), voiceId(3))));
}

TEST_F(VoiceViewStateTest, TheSpeedMirrorFollowsThePlayer)
{
    auto speed = std::make_unique<CurrentPlaybackSpeed>(*manager_, registry_);
    EXPECT_DOUBLE_EQ(speed->speed(), 1.0);
    EXPECT_TRUE(registry_.contains(QStringLiteral("playback_speed")));
    manager_->cyclePlaybackSpeed();
    EXPECT_DOUBLE_EQ(speed->speed(), 1.0);  // applied after the frame
    ASSERT_TRUE(QTest::qWaitFor([&] { return speed->speed() == 1.5; }, 2000));
    // The speed is already 1.5, yet a refresh must publish it again. The spy is attached after the
    // call and still hears the signal, because it is sent later from the event loop.
    speed->refreshSpeed();
    QSignalSpy refreshed(speed.get(), &CurrentPlaybackSpeed::speedChanged);
    ASSERT_TRUE(refreshed.wait(2000));
    EXPECT_DOUBLE_EQ(refreshed.last().at(0).toDouble(), 1.5);
    // Destroying the mirror takes its entry out of the registry.
    speed.reset();
    EXPECT_FALSE(registry_.contains(QStringLiteral("playback_speed")));
}

}  // namespace
