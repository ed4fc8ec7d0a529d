// The voice note player over real libmpv with its null audio output, so
// positions, ends and speeds are the engine's own: speeds, where a note
// starts, missing and remote files, the fallback decryption, the end of a
// note with and without a next one, the user's pause against the engine,
// the listen-state throttle, and hostile files.
#include "tests/chat/voice/m4a_encoder.h"
#include "tests/chat/voice/voice_note_fixture.h"

#include <QFileInfo>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;
using Type = VoiceMessageStateType;

namespace {

// Plays generated notes through the manager and compares what it published (events_), what reached
// the player (lastPlayer_) and what was written to the store. Engine results arrive through the
// event loop, so tests wait with waitFor() or QTest::qWaitFor() before they look. A check that
// follows a call without a wait demands that the effect is there when the call returns. find()
// gives an index into events_ or -1, so comparing two indexes proves an order, and clearing
// events_ or passing a start index keeps older events out.
class VoicePlayerTest : public VoiceNoteFixture {};

TEST_F(VoicePlayerTest, SpeedCyclesThroughTheFourAndRefusesOthers)
{
    struct Case {
        double from;
        bool cycle;
        double set;
        double expected;
    };
    // The cycle runs 0.5, 1.0, 1.5, 2.0 and back to 0.5. The last case sets 1.25, which is not one
    // of the four, and falls back to 1.0.
    const Case cases[] = {{2.0, true, 0, 0.5}, {1.0, true, 0, 1.5}, {0.5, true, 0, 1.0}, {1.0, false, 1.25, 1.0}};
    for (const Case& c : cases) {
        // The starting speed is set before the connection is made, so its own signal is not
        // counted in published.
        manager_->setPlaybackSpeed(c.from);
        std::vector<double> published;
        auto connection = QObject::connect(manager_.get(), &VoiceMessageManager::speedChanged, manager_.get(),
                                           [&](double s) { published.push_back(s); });
        if (c.cycle)
            manager_->cyclePlaybackSpeed();
        else
            manager_->setPlaybackSpeed(c.set);
        // The lambda holds a reference to published, which ends with this pass of the loop, so it
        // must not stay connected into the next one.
        QObject::disconnect(connection);
        EXPECT_DOUBLE_EQ(manager_->playbackSpeed(), c.expected) << c.from;
        // One call gives one signal, carrying the speed in force rather than the one asked for. In
        // the last case it is sent although the speed was 1.0 before and after.
        EXPECT_EQ(published, std::vector<double>{c.expected});
        EXPECT_DOUBLE_EQ(prefs_->value(QLatin1String(VoiceMessageManager::kSpeedKey)).toDouble(), c.expected);
    }
    EXPECT_TRUE(logged(QStringLiteral("VOICE MANAGER: Invalid speed 1.25, using 1.0")));
}

TEST_F(VoicePlayerTest, SpeedIsAppliedToTheEngineAndStartsAtTheBeginningWithoutASeek)
{
    manager_->setPlaybackSpeed(2.0);
    const QString path = note(QStringLiteral("a.wav"), 4000);
    manager_->playMessage(voiceId(1), path, 0);
    ASSERT_TRUE(waitFor(Type::playing, voiceId(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->positionMs() > 0; }, 10000));
    // A start position of 0 must not reach the engine as a seek; by now the position has moved, so
    // a seek at the start would have been recorded.
    EXPECT_TRUE(lastPlayer_->seeks.empty());
    EXPECT_TRUE(logged(QStringLiteral("VOICE MANAGER: Started playing %1 at 2.0x speed").arg(voiceId(1))));
    EXPECT_TRUE(manager_->isPlaying());

    // A start position is sought; positions then run on from it.
    events_.clear();
    manager_->playMessage(voiceId(2), note(QStringLiteral("b.wav"), 4000), 2500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->positionMs() >= 2500 && manager_->isPlaying(); }, 10000));
    // One seek only, to the exact start asked for. The wait above accepts no position below 2500,
    // so the note did not run on from the beginning.
    EXPECT_EQ(lastPlayer_->seeks, std::vector<qint64>{2500});
    EXPECT_GE(find(Type::stopped, voiceId(1)), 0);  // the earlier note stopped first

    manager_->seekTo(500);
    // The seeking event is published before seekTo() returns and carries the target, 500, not a
    // position reported by the engine.
    EXPECT_GE(find(Type::seeking, voiceId(2)), 0);
    EXPECT_EQ(events_.back().positionMs, 500);
}

// A speed chosen the moment a note starts (before the engine reports it
// playing) or while it is paused reaches that note, not only the next one.
TEST_F(VoicePlayerTest, ASpeedChosenAsANoteStartsOrWhilePausedReachesThatNote)
{
    manager_->playMessage(voiceId(1), note(QStringLiteral("long.wav"), 8000));
    ASSERT_TRUE(waitFor(Type::playing, voiceId(1)));
    manager_->setPlaybackSpeed(1.5);
    ASSERT_FALSE(lastPlayer_->speeds.empty());
    // Checked without a wait: the speed must be handed to the current player within
    // setPlaybackSpeed().
    EXPECT_DOUBLE_EQ(lastPlayer_->speeds.back(), 1.5);
    EXPECT_TRUE(logged(QStringLiteral("VOICE MANAGER: Applied 1.5x speed to current playback")));

    // Some progress first, so the pause meets an engine that is really running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->positionMs() > 200; }, 10000));
    manager_->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->isMessagePaused(voiceId(1)); }, 5000));
    manager_->setPlaybackSpeed(2.0);
    EXPECT_DOUBLE_EQ(lastPlayer_->speeds.back(), 2.0);
    EXPECT_TRUE(manager_->isMessagePaused(voiceId(1)));  // choosing a speed does not resume
}

TEST_F(VoicePlayerTest, RemoteAndMissingFilesGiveTheirErrors)
{
    manager_->playMessage(voiceId(1), QStringLiteral("https://example.org/v.m4a"));
    // The address is refused before a player is made, and the error is there when playMessage()
    // returns.
    EXPECT_EQ(errorOf(voiceId(1)), QStringLiteral("Voice download failed - please check connection"));
    EXPECT_EQ(playersMade_, 0);

    struct Case {
        int n;
        QString sender;
        QString status;
        std::optional<QString> error;
    };
    // Only the received note's row is marked failed, with the reason. For the user's own note the
    // row stays "completed" without an error, although both show the same text to the user.
    const Case cases[] = {{2, kVoicePeer, QStringLiteral("failed"), QStringLiteral("Cached voice file missing")},
                          {3, kVoiceMe, QStringLiteral("completed"), std::nullopt}};
    for (const Case& c : cases) {
        storeRow(c.n, c.sender);
        // The path lies in the voice folder but no file was written there, so it is the missing
        // file that is tested and not the folder rule.
        manager_->playMessage(voiceId(c.n), voicePath(QStringLiteral("gone.m4a")));
        ASSERT_TRUE(waitFor(Type::error, voiceId(c.n)));
        EXPECT_EQ(errorOf(voiceId(c.n)), QStringLiteral("Voice file not found - download may have failed"));
        EXPECT_EQ(row(c.n).downloadStatus, c.status);
        EXPECT_EQ(row(c.n).downloadError, c.error);
    }
    EXPECT_TRUE(logged(QStringLiteral("but it is a sent message")));
    EXPECT_EQ(playersMade_, 0);
}

TEST_F(VoicePlayerTest, AnEncryptedNoteIsDecryptedBesideItselfAndPlayed)
{
    const QByteArray iv(12, '\x07');
    const QByteArray sealed = CryptoPrimitives::encrypt(FixedKeyDecryptor::key(), iv, toneWav(3000));
    const QString encrypted = voicePath(QStringLiteral("note.enc"));
    writeFile(encrypted, sealed);
    storeRow(1, kVoicePeer, [&](MessagesCompanion& m) {
        m.isEncrypted = true;
        // The row must carry the same iv the bytes were sealed with, as Base64 text, or the
        // decryption fails.
        m.iv = std::optional<QString>(CryptoPrimitives::toBase64(iv));
        m.authTag = std::optional<QString>(QStringLiteral("tag"));
    });

    manager_->playMessage(voiceId(1), encrypted);
    ASSERT_TRUE(waitFor(Type::playing, voiceId(1)));
    // The copy lies beside the source under a derived name: note.enc becomes decrypted_note.m4a.
    EXPECT_TRUE(QFileInfo(voicePath(QStringLiteral("decrypted_note.m4a"))).isFile());
    // One play asks for the key once, with the ids of the user, the sender and the chat.
    ASSERT_EQ(decryptor_.requests.size(), 1u);
    EXPECT_EQ(decryptor_.requests[0].ownId, kVoiceMe);
    EXPECT_EQ(decryptor_.requests[0].senderId, kVoicePeer);
    EXPECT_EQ(decryptor_.requests[0].conversationId, kVoiceChat);

    // A received file outside the chat's folders is not decrypted beside itself.
    const QString outside = dir_.filePath(QStringLiteral("outside.enc"));
    // These are the bytes that played above, with the same iv in the row, so the failure can only
    // come from where the file lies.
    writeFile(outside, sealed);
    storeRow(3, kVoicePeer, [&](MessagesCompanion& m) {
        m.isEncrypted = true;
        m.iv = std::optional<QString>(CryptoPrimitives::toBase64(iv));
    });
    manager_->playMessage(voiceId(3), outside);
    ASSERT_TRUE(waitFor(Type::error, voiceId(3)));
    EXPECT_EQ(errorOf(voiceId(3)), QStringLiteral("Decryption failed"));
    // The refusal must come before anything is written, so no decrypted copy appears outside the
    // chat's folders.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("decrypted_outside.m4a"))));

    // A wrong ciphertext gives no playable copy.
    writeFile(voicePath(QStringLiteral("bad.enc")), QByteArray(64, '\x01'));
    storeRow(2, kVoicePeer, [&](MessagesCompanion& m) {
        m.isEncrypted = true;
        m.iv = std::optional<QString>(CryptoPrimitives::toBase64(iv));
    });
    // This file is in the right folder but was never sealed with the key. The error text is the
    // same as for the file outside.
    manager_->playMessage(voiceId(2), voicePath(QStringLiteral("bad.enc")));
    ASSERT_TRUE(waitFor(Type::error, voiceId(2)));
    EXPECT_EQ(errorOf(voiceId(2)), QStringLiteral("Decryption failed"));
}

TEST_F(VoicePlayerTest, AnEndedNoteHandsOverToTheNextOrCompletes)
{
    for (const bool withNext : {true, false}) {
        // Both passes share one manager and store, so events and writes are cleared for the
        // searches below to see this pass only.
        events_.clear();
        store_->writes.clear();
        if (withNext)
            manager_->setGetNextVoiceMessageCallback(
                [](const QString&) { return QtFuture::makeReadyFuture(std::optional<QString>(voiceId(9))); });
        else
            manager_->setGetNextVoiceMessageCallback(nullptr);
        const QString id = voiceId(withNext ? 1 : 2);
        manager_->playMessage(id, note(QStringLiteral("short.wav"), 600));
        const Type last = withNext ? Type::autoPlayNext : Type::completed;
        ASSERT_TRUE(waitFor(last, id)) << withNext;
        const int stopped = find(Type::stopped, id);
        EXPECT_GE(stopped, 0);
        // The stop comes before the final event, so a listener that starts the next note on
        // autoPlayNext does not have it stopped by a late event of this one.
        EXPECT_LT(stopped, find(last, id));
        // The two endings exclude each other: a note with a successor is not also reported as
        // completed.
        EXPECT_EQ(find(withNext ? Type::completed : Type::autoPlayNext, id), -1);
        if (withNext) {
            EXPECT_EQ(events_[find(last, id)].nextMessageId, voiceId(9));
        }
        // Heard to the end, with the note's length.
        const auto full = std::find_if(store_->writes.begin(), store_->writes.end(), [](auto& w) { return w.fullyPlayed; });
        // An assertion, not an expectation, because the line below dereferences the iterator.
        ASSERT_NE(full, store_->writes.end());
        EXPECT_NEAR(double(full->positionMs), 600.0, 50.0);
        // No note is current after either ending. With a next one, the manager has only announced
        // voiceId(9) by now and has not taken it as its own current note.
        EXPECT_FALSE(manager_->currentMessageId());
    }
}

TEST_F(VoicePlayerTest, AUserPauseHoldsAgainstLatePositionsAndTheEngine)
{
    manager_->playMessage(voiceId(1), note(QStringLiteral("long.wav"), 8000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->positionMs() > 200; }, 10000));
    manager_->pause();
    ASSERT_TRUE(waitFor(Type::paused, voiceId(1)));
    ASSERT_TRUE(manager_->isMessagePaused(voiceId(1)));
    // Read only after the pause has settled, so the comparisons below have a fixed value.
    const qint64 held = manager_->positionMs();

    // The searches below start here; the playing and paused events from before would otherwise
    // satisfy or break them.
    const int before = int(events_.size());
    // Emitted by hand. The jump of 3000 ms is far more than the note could have played meanwhile,
    // so a changed position could only come from this signal.
    emit lastPlayer_->positionChanged(held + 3000);  // a late position of the engine
    EXPECT_EQ(manager_->positionMs(), held);
    EXPECT_EQ(find(Type::playing, voiceId(1), before), -1);

    // The engine resumes by itself: paused again at once, with a paused event.
    (void)lastPlayer_->play();
    // play() was called on the player and not on the manager, so the user's wish is still
    // "paused". The manager must answer the engine's own start with a new pause.
    ASSERT_TRUE(waitFor(Type::paused, voiceId(1), before));
    EXPECT_TRUE(logged(QStringLiteral("Suppressing engine-initiated resume (user intent=paused)")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->isMessagePaused(voiceId(1)); }, 5000));

    manager_->resume();
    // Only resume() on the manager lifts the hold, after which positions count again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager_->positionMs() > held; }, 10000));
}

TEST_F(VoicePlayerTest, TheListenStateIsWrittenAtMostEveryTwoSecondsWhilePlaying)
{
    // At double speed the ten-second note ends after about five seconds, which is the time the
    // throttle works in.
    manager_->setPlaybackSpeed(2.0);
    manager_->playMessage(voiceId(1), note(QStringLiteral("ten.wav"), 10000));
    ASSERT_TRUE(waitFor(Type::completed, voiceId(1), 0, 30000));
    std::vector<RecordingVoiceStore::Write> during;
    for (const auto& w : store_->writes) {
        // The first fully played write marks the end of the note; what came before it are the
        // throttled writes.
        if (w.fullyPlayed) break;
        during.push_back(w);
    }
    // Five seconds of engine time: at most three throttled writes (0, 2, 4 s).
    ASSERT_GE(during.size(), 2u);
    EXPECT_LE(during.size(), 3u);
    // The gap is measured by the time of the writes, not by the position in the note, which moves
    // twice as fast here.
    for (std::size_t i = 1; i < during.size(); ++i) EXPECT_GE(during[i].atMs - during[i - 1].atMs, 2000);
    // Then the end (fully heard) and the stop that follows it.
    const std::size_t end = during.size();
    // The exact count shows that the end is written once and the stop once. With three throttled
    // writes, for example, the store holds five.
    ASSERT_EQ(store_->writes.size(), end + 2);
    EXPECT_TRUE(store_->writes[end].fullyPlayed);
    EXPECT_NEAR(double(store_->writes[end].positionMs), 10000.0, 50.0);
    // The stop's own write does not claim the note was fully played; that mark comes from the
    // write before it.
    EXPECT_FALSE(store_->writes[end + 1].fullyPlayed);
}

TEST_F(VoicePlayerTest, AnM4aAndAWavNamedM4aBothPlayToTheirEnd)
{
    const QString wav = note(QStringLiteral("source.wav"), 1500);
    const QString m4a = voicePath(QStringLiteral("received.m4a"));
    ASSERT_TRUE(encodeM4a(wav, m4a));
    manager_->playMessage(voiceId(1), m4a);
    ASSERT_TRUE(waitFor(Type::completed, voiceId(1)));
    const int playing = find(Type::playing, voiceId(1));
    ASSERT_GE(playing, 0);
    // The length is taken from the stop event. The tolerance is wider than for the WAV notes
    // because AAC is coded in whole frames with padding, so the length is less exact.
    EXPECT_NEAR(double(events_[find(Type::stopped, voiceId(1))].durationMs.value_or(0)), 1500.0, 100.0);

    // A recording sent as it was made: WAV bytes under the ".m4a" name.
    manager_->playMessage(voiceId(2), note(QStringLiteral("sent.m4a"), 500));
    ASSERT_TRUE(waitFor(Type::completed, voiceId(2)));
    EXPECT_GE(find(Type::playing, voiceId(2)), 0);
}

TEST_F(VoicePlayerTest, HostileFilesFailToPlayWithoutHarm)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QString whole = voicePath(QStringLiteral("whole.m4a"));
    ASSERT_TRUE(encodeM4a(note(QStringLiteral("whole.wav"), 3000), whole));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    // Noise, a real M4A cut short, a WAV header that claims far more data than the file holds, and
    // a file with nothing in it. The cut one is made from a properly encoded note.
    const Case cases[] = {{"random.m4a", randomBytes(64 * 1024, 94)},
                          {"cut.m4a", truncatedM4a(wholeFile.readAll())},
                          {"huge.wav", wavClaiming2Gb()},
                          {"empty.m4a", QByteArray()}};
    int n = 0;
    for (const Case& c : cases) {
        const QString path = voicePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        manager_->playMessage(voiceId(++n), path);
        ASSERT_TRUE(waitFor(Type::error, voiceId(n))) << c.name;
        // Each kind of damage gives the same text.
        EXPECT_EQ(errorOf(voiceId(n)), QStringLiteral("Failed to play voice message")) << c.name;
        // A failed note must not stay current, or the manager would count it as loaded when the
        // next one is asked for.
        EXPECT_FALSE(manager_->currentMessageId()) << c.name;
    }
    // Data that breaks off after the start ends the note with the error.
    manager_->playMessage(voiceId(9), note(QStringLiteral("breaks.wav"), 4000));
    ASSERT_TRUE(waitFor(Type::playing, voiceId(9)));
    // The failure is emitted by hand on a note that really plays. The stop and the error must be
    // published within the emit, and the engine's message is replaced by the general text.
    emit lastPlayer_->playbackFailed(QStringLiteral("Invalid data found when processing input"));
    EXPECT_GE(find(Type::stopped, voiceId(9)), 0);
    EXPECT_EQ(errorOf(voiceId(9)), QStringLiteral("Failed to play voice message"));
    EXPECT_FALSE(manager_->currentMessageId());

    // The engine itself refuses what the checks would let through.
    for (const char* name : {"random.m4a", "cut.m4a"}) {
        // A player of its own, without the manager, so nothing looks at the file before the engine
        // does.
        MpvAudioPlayer player(QStringLiteral("null"));
        std::optional<AudioPlayer::Loaded> loaded;
        player.load(voicePath(QString::fromLatin1(name)), [&](const AudioPlayer::Loaded& l) { loaded = l; });
        // Here the callback comes later from the event loop, so the test has to wait for it; a
        // refused file must still call it, with ok false.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 10000)) << name;
        EXPECT_FALSE(loaded->ok) << name;
    }
}

TEST_F(VoicePlayerTest, AReceivedNoteOutsideTheChatFoldersIsNotPlayed)
{
    const QString outside = dir_.filePath(QStringLiteral("elsewhere.wav"));
    // The file is sound audio, so a refusal can only be due to its place.
    writeFile(outside, toneWav(500));
    storeRow(1, kVoicePeer);
    // Both rows are played from the same path and differ in the sender, which alone decides here
    // whether the place matters.
    storeRow(2, kVoiceMe);
    manager_->playMessage(voiceId(1), outside);
    ASSERT_TRUE(waitFor(Type::error, voiceId(1)));
    EXPECT_EQ(errorOf(voiceId(1)), QStringLiteral("Failed to play voice message"));
    // The user's own note may lie anywhere.
    manager_->playMessage(voiceId(2), outside);
    // Playing it here also proves that the file itself was not the reason for the error above.
    EXPECT_TRUE(waitFor(Type::playing, voiceId(2)));
}

}  // namespace

namespace {

// A note asked for while the previous one is still starting wins: the first
// never plays, and at most one player is left.
TEST_F(VoicePlayerTest, ALaterRequestWinsOverOneStillStarting)
{
    storeRow(1, kVoicePeer);
    storeRow(2, kVoicePeer);
    manager_->playMessage(voiceId(1), note(QStringLiteral("first.wav"), 3000));
    // No event loop runs between the two calls, so the first note is still starting when the
    // second is asked for.
    manager_->playMessage(voiceId(2), note(QStringLiteral("second.wav"), 3000));
    ASSERT_TRUE(waitFor(Type::playing, voiceId(2)));
    // A replaced player may be waiting for its deferred deletion. These events are sent by hand so
    // that it is gone before the count below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager_->currentMessageId(), voiceId(2));
    // The first note must not be reported as playing even for a moment.
    EXPECT_EQ(find(Type::playing, voiceId(1)), -1);
    // Entries of made_ turn null when their player is deleted, so counting the others gives the
    // players still alive.
    EXPECT_EQ(std::count_if(made_.begin(), made_.end(), [](const auto& p) { return !p.isNull(); }), 1);
}

}  // namespace
