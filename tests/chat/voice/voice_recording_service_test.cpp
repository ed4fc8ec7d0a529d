// The voice note recorder over a fake microphone that feeds 16-bit samples of
// an exact level through the recorder's own WAV writer and level meter, on a
// hand-driven clock: the size check on stop, the level curve, the 200-sample
// window, and the failures of a start.
#include "chat/services/media_path_resolver.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "chat/voice/microphone_recorder.h"
#include "chat/voice/pcm_wav_writer.h"
#include "chat/voice/voice_note_encoder.h"
#include "chat/voice/voice_recording_active.h"
#include "chat/voice/voice_recording_service.h"
#include "tests/chat/support/fake_status_clock.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using namespace orvo::chat;

namespace {

// A scripted microphone drives the real recording service without sound hardware or real waiting.
// Tests call feed() to put samples into the WAV writer, then advance the clock; at each 100 ms
// tick the service asks the microphone for a level and turns it into a display sample. Stopping
// hands back the file's path, and the service checks its size 100 ms later on the same clock
// before it answers. The encoding tests reuse this setup but switch on the M4A step, which runs in
// real time, and the last test calls the encoder directly.
class FakeMicrophone final : public MicrophoneRecorder {
public:
    bool device = true;
    std::optional<QString> startFailure;
    bool levelFails = false;
    std::optional<double> reportedLevel;  // instead of the measured one
    std::optional<qint64> fileBytesAtStop;  // the file cut to this size on stop
    bool stopLoses = false;                  // the file written, but no path answered (a failed finish)

    bool hasInputDevice() override { return device; }
    std::optional<QString> start(const QString& path, const RecordingSettings& settings) override
    {
        // Returned before the writer opens, so a refused start creates no file and leaves
        // settingsSeen as it was.
        if (startFailure) return startFailure;
        settingsSeen = settings;
        return writer.open(path, settings.sampleRate, settings.channels);
    }
    std::optional<double> levelDbfs() override
    {
        // Takes precedence over reportedLevel: no value stands for a level that could not be read,
        // which is different from silence.
        if (levelFails) return std::nullopt;
        return reportedLevel ? *reportedLevel : writer.levelDbfs();
    }
    std::optional<QString> stop() override
    {
        // Nothing was started, or it was stopped already, so there is no path to give.
        if (!writer.isOpen()) return std::nullopt;
        if (stopLoses) {
            (void)writer.finish();
            return std::nullopt;
        }
        // Copied before finish(), so the answer does not depend on what the writer keeps
        // afterwards.
        const QString path = writer.path();
        (void)writer.finish();
        // resize() also lengthens a shorter file, filling it with zeros, so a test gets an exact
        // size without feeding any sound.
        if (fileBytesAtStop) QFile(path).resize(*fileBytesAtStop);
        return path;
    }

    // 100 ms of samples whose RMS is exactly `dbfs`: magnitudes a and a + 1
    // mixed so their mean square hits the target, signs alternating.
    void feed(double dbfs)
    {
        // 1600 samples are 100 ms at 16 kHz, one tick of the recorder.
        constexpr int n = 1600;
        QByteArray pcm(n * 2, '\0');
        // For minus infinity the block stays all zeros, which is digital silence.
        if (std::isfinite(dbfs)) {
            // The target RMS in sample units: -20 dBFS gives 3276.8, which no single integer
            // magnitude can hit, hence the mix of two.
            const double r = 32768.0 * std::pow(10.0, dbfs / 20.0);
            const auto a = qint64(std::floor(r));
            // Raising one sample from a to a + 1 adds 2a + 1 to the sum of squares, so k is the
            // missing sum divided by that. At -20 dBFS a is 3276 and k is 1280: 1280 samples of
            // 3277 and 320 of 3276.
            const int k = int(std::lround(n * (r * r - double(a * a)) / double(2 * a + 1)));
            for (int i = 0; i < n; ++i) {
                const qint64 magnitude = i < k ? a + 1 : a;
                // At 0 dBFS the magnitude is 32768, which fits 16 bits only when negative, so the
                // positive half is held at 32767. Levels above 0 dBFS would overflow the negative
                // half; do not feed them.
                qToLittleEndian<qint16>(qint16(i % 2 ? -magnitude : std::min<qint64>(magnitude, 32767)),
                                        pcm.data() + 2 * i);
            }
        }
        writer.append(pcm);
    }

    PcmWavWriter writer;
    RecordingSettings settingsSeen;
};

// Wires the service to the fake microphone and the hand-driven clock. The service takes ownership
// of the microphone but borrows the clock and the flag.
class VoiceRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        auto mic = std::make_unique<FakeMicrophone>();
        // The raw pointer is taken before ownership moves into the service; it stays valid as long
        // as service_ does.
        mic_ = mic.get();
        VoiceRecordingService::Dependencies deps;
        deps.recorder = std::move(mic);
        deps.clock = &clock_;
        deps.active = &active_;
        deps.documentsPath = dir_.path();
        // Reads random_ at each call, so a test can change the jitter without building a new
        // service.
        deps.random = [this] { return random_; };
        // Read once here, so a derived fixture must set the flag before this SetUp runs.
        deps.encodeToM4a = encodeToM4a_;
        service_ = std::make_unique<VoiceRecordingService>(std::move(deps));
        DiagnosticLogBuffer::clear();
    }

    // Records for `ms`, then stops; the answer after the recorder's 100 ms wait.
    std::optional<QString> recordFor(qint64 ms, qint64 fileBytes)
    {
        // Looked at only when the recording stops, so it can be set before the start.
        mic_->fileBytesAtStop = fileBytes;
        EXPECT_EQ(service_->startRecording(), std::nullopt);
        clock_.advance(ms);
        bool answered = false;
        std::optional<QString> path;
        service_->stopRecording(service_.get(), [&](std::optional<QString> p) {
            answered = true;
            path = std::move(p);
        });
        // The answer waits for the file check, which is due 100 ms after the stop; until the clock
        // moves, nothing may arrive.
        EXPECT_FALSE(answered);
        clock_.advance(100);
        EXPECT_TRUE(answered);
        return path;
    }

    QTemporaryDir dir_;
    test::FakeStatusClock clock_;
    VoiceRecordingActive active_;
    FakeMicrophone* mic_ = nullptr;
    // The middle of the jitter range, where samples land on the curve's own value; the 200-sample
    // test relies on this with a tolerance of 1e-6.
    double random_ = 0.5;
    bool encodeToM4a_ = false;  // the recorder's own WAV, answered on the hand-driven clock
    // Declared last and so destroyed first, while the clock and the flag it points to still exist.
    std::unique_ptr<VoiceRecordingService> service_;
};

// What ffprobe reads of a file: "codec_name format_name duration", empty when it cannot.
QString probed(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_name:format=format_name,duration"),
                                            QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    // Also covers a missing ffprobe: a process that did not start makes waitForFinished() return
    // false.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return {};
    // simplified() turns the line breaks between the values into single spaces, so the caller can
    // split on a space.
    return QString::fromUtf8(probe.readAllStandardOutput()).simplified();
}

class VoiceNoteEncodingTest : public VoiceRecorderTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which copies the flag into the service's dependencies.
        encodeToM4a_ = true;
        VoiceRecorderTest::SetUp();
    }
};

TEST_F(VoiceRecorderTest, TheSizeCheckFollowsTheRecordedTime)
{
    struct Case {
        std::optional<qint64> ms;
        qint64 minimum;
        qint64 floor;
    };
    // The timed cases fit 4000 + 4 bytes per millisecond, with the floor at 30 percent: 5000 ms
    // gives 24000 and 7200. An unknown time gives the figures of one second, 8000 and 2400.
    for (const Case& c : {Case{5000, 24000, 7200}, Case{std::nullopt, 8000, 2400}, Case{200, 4800, 1440},
                          Case{10, 4040, 1212}, Case{0, 4000, 1200}}) {
        const auto check = VoiceRecordingService::sizeCheck(c.ms);
        EXPECT_EQ(check.minExpected, c.minimum) << c.ms.value_or(-1);
        EXPECT_EQ(check.corruptFloor, c.floor) << c.ms.value_or(-1);
    }
    EXPECT_GE(VoiceRecordingService::sizeCheck(std::optional<qint64>(0)).corruptFloor, 1000);
}

TEST_F(VoiceRecorderTest, AFileUnderTheFloorIsDeletedAndOneAtItKept)
{
    // The file name carries the clock time of the start, so the path has to be worked out before
    // recordFor() moves the clock.
    const QString start = QStringLiteral("%1/voice_messages/voice_%2.wav").arg(dir_.path()).arg(clock_.nowMs());
    // One byte below the 7200 floor for five seconds.
    EXPECT_EQ(recordFor(5000, 7199), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(start));
    EXPECT_TRUE(DiagnosticLogBuffer::lines().join(u'\n').contains(
        QStringLiteral("RECORDING_VALIDATE: CORRUPT WAV file! Size=7199 bytes, floor=7200 for 5.0s recording.")));

    // Worked out again because the clock has moved by 5100 ms, which gives the second recording a
    // name of its own.
    const QString second = QStringLiteral("%1/voice_messages/voice_%2.wav").arg(dir_.path()).arg(clock_.nowMs());
    // At the floor the file is kept, although it is far below the 24000 bytes expected: only the
    // floor decides on deletion.
    EXPECT_EQ(recordFor(5000, 7200), second);
    EXPECT_EQ(QFileInfo(second).size(), 7200);
    EXPECT_FALSE(active_.value());
    EXPECT_EQ(mic_->settingsSeen.sampleRate, 16000);
    EXPECT_EQ(mic_->settingsSeen.channels, 1);
}

TEST_F(VoiceRecorderTest, LevelsMapToTheCurveWithinTheJitter)
{
    // -120 dBFS lies below one step of 16-bit samples: reported, not measured.
    struct Case {
        double dbfs;
        double expected;
        bool measured = true;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{-10, 0.9}, {-30, 0.65}, {-50, 0.35}, {-70, 0.125}, {-120, 0.075, false}, {-inf, 0.05}};
    // Both ends and the middle of the jitter range. The value just under 1 stands for the top, and
    // the tolerance below leaves room for a shift of about 0.01 either way.
    for (const double r : {0.0, 0.5, 0.9999}) {
        random_ = r;
        ASSERT_EQ(service_->startRecording(), std::nullopt);
        for (const Case& c : cases) {
            // A level that cannot be measured is fed as silence, and the next line makes the
            // microphone report the wanted number instead.
            mic_->feed(c.measured ? c.dbfs : -inf);
            mic_->reportedLevel = c.measured ? std::nullopt : std::optional(c.dbfs);
            // One tick adds one sample, so last() belongs to this case.
            clock_.advance(100);
            const double v = service_->samples().last();
            EXPECT_NEAR(v, c.expected, 0.0101) << c.dbfs << " jitter " << r;
            // Silence already sits on the lowest value, so downward jitter must be cut off there.
            EXPECT_GE(v, 0.05);
        }
        // Ends the recording so that the next round's start is not refused.
        service_->cancelRecording();
    }
    // Levels that are not finite fall to the lowest value, plus infinity included, while a finite
    // level above full scale is capped at 1.
    EXPECT_DOUBLE_EQ(VoiceRecordingService::levelDisplayValue(std::nan("")), 0.05);
    EXPECT_DOUBLE_EQ(VoiceRecordingService::levelDisplayValue(+inf), 0.05);
    EXPECT_DOUBLE_EQ(VoiceRecordingService::levelDisplayValue(6.0), 1.0);
}

TEST_F(VoiceRecorderTest, TheCurveKeepsTheLatest200AndTheTimeRunsInWholeSeconds)
{
    QSignalSpy durations(service_.get(), &VoiceRecordingService::durationChanged);
    ASSERT_EQ(service_->startRecording(), std::nullopt);
    // Only the first tick sees this loud block. The quieter one fed after it is read again at each
    // of the following 199 ticks, which makes the oldest sample easy to tell apart.
    mic_->feed(-10);
    clock_.advance(100);
    mic_->feed(-50);
    for (int i = 1; i < 200; ++i) clock_.advance(100);
    ASSERT_EQ(service_->samples().size(), 200);
    EXPECT_NEAR(service_->samples().first(), 0.9, 1e-6);
    // Pushes out the loud sample, so the window now begins with 0.35.
    clock_.advance(100);  // the 201st
    ASSERT_EQ(service_->samples().size(), 200);
    EXPECT_NEAR(service_->samples().first(), 0.35, 1e-6);
    // 201 ticks are 20.1 seconds, and the time is announced once per whole second: 1000 up to
    // 20000.
    ASSERT_EQ(durations.size(), 20);
    EXPECT_EQ(durations.first().at(0).toLongLong(), 1000);
    EXPECT_EQ(durations.last().at(0).toLongLong(), 20000);

    // A level that cannot be read gives a filler sample and no time.
    mic_->levelFails = true;
    // A further second of ticks would bring a 21st announcement if failed readings counted as
    // recorded time.
    for (int i = 0; i < 10; ++i) clock_.advance(100);
    EXPECT_EQ(durations.size(), 20);
    // The filler is drawn from random_: 0.2 + 0.3 * 0.5 = 0.35.
    EXPECT_NEAR(service_->samples().last(), 0.2 + 0.3 * 0.5, 1e-9);
}

TEST_F(VoiceRecorderTest, StartFailuresLeaveTheRecorderIdle)
{
    struct Case {
        bool device;
        std::optional<QString> failure;
        QString expected;
    };
    // A missing device and a start error that speaks of no device give the user the same message;
    // other errors get the general one.
    const Case cases[] = {{false, std::nullopt, QStringLiteral("No microphone detected")},
                          {true, QStringLiteral("pulse: no device to open"), QStringLiteral("No microphone detected")},
                          {true, QStringLiteral("format refused"), QStringLiteral("Could not start recording")}};
    for (const Case& c : cases) {
        mic_->device = c.device;
        mic_->startFailure = c.failure;
        // A new spy for each case, so its count starts at zero.
        QSignalSpy flag(&active_, &VoiceRecordingActive::changed);
        EXPECT_EQ(service_->startRecording(), c.expected);
        EXPECT_FALSE(active_.value());
        ASSERT_EQ(flag.size(), 2);  // raised for the attempt, then lowered
        EXPECT_FALSE(service_->isRecording());
        EXPECT_EQ(service_->currentPath(), std::nullopt);
    }
}

TEST_F(VoiceRecorderTest, ASecondStartIsRefusedAndCancelWhileIdleOnlyClearsTheFlag)
{
    ASSERT_EQ(service_->startRecording(), std::nullopt);
    // The refusal must leave the running recording untouched, as the next check confirms.
    EXPECT_EQ(service_->startRecording(), QStringLiteral("Already recording"));
    EXPECT_TRUE(service_->isRecording());
    // Copied now, because cancelling clears the current path.
    const QString path = *service_->currentPath();
    mic_->feed(-30);
    clock_.advance(100);

    // Attached after the start, so it counts only what cancelling emits.
    QSignalSpy states(service_.get(), &VoiceRecordingService::recordingStateChanged);
    service_->cancelRecording();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(service_->samples().isEmpty());
    EXPECT_EQ(states.size(), 1);

    // Raised by hand with no recording behind it: cancelling lowers the flag but announces no
    // state change, so the count stays at one.
    active_.set(true);
    service_->cancelRecording();
    EXPECT_FALSE(active_.value());
    EXPECT_EQ(states.size(), 1);

    bool answered = false;
    service_->stopRecording(service_.get(), [&](std::optional<QString> p) {
        answered = true;
        EXPECT_EQ(p, std::nullopt);
    });
    // With nothing to stop, the answer comes before stopRecording() returns, without a tick of the
    // clock.
    EXPECT_TRUE(answered);
}

// A stop whose asker is gone before the file check has nobody to send the
// note, and a recorder that lost the file answers none: either way nothing
// stays behind in the voice folder.
TEST_F(VoiceRecorderTest, ANoteNobodyCanSendIsDeleted)
{
    ASSERT_EQ(service_->startRecording(), std::nullopt);
    const QString path = *service_->currentPath();
    clock_.advance(2000);
    auto asker = std::make_unique<QObject>();
    bool answered = false;
    service_->stopRecording(asker.get(), [&](std::optional<QString>) { answered = true; });
    // Destroyed between the stop and the file check, so the callback must not run, yet the check
    // still has to remove the file.
    asker.reset();
    clock_.advance(100);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(service_->currentPath(), std::nullopt);

    // A recorder that could not finish the file answers no path: what it began goes too.
    ASSERT_EQ(service_->startRecording(), std::nullopt);
    const QString unfinished = *service_->currentPath();
    mic_->feed(-20);
    clock_.advance(2000);
    mic_->stopLoses = true;
    // A placeholder that differs from no value, so the comparison below also proves that the
    // callback ran.
    std::optional<QString> kept = QStringLiteral("unanswered");
    service_->stopRecording(service_.get(), [&](std::optional<QString> p) { kept = std::move(p); });
    // No clock step is needed: without a path there is no file to check, and the answer comes at
    // once.
    EXPECT_EQ(kept, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_FALSE(active_.value());
}

// Without a folder of its own the recorder writes into the chat's media
// folder (owner only), never the user's shared documents, and follows it
// when another login's folder replaces it; with none known a start fails.
TEST(VoiceRecorderFolderTest, NotesGoToTheChatsOwnMediaFolder)
{
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    test::FakeStatusClock clock;
    VoiceRecordingActive active;
    auto mic = std::make_unique<FakeMicrophone>();
    VoiceRecordingService::Dependencies deps;
    deps.recorder = std::move(mic);
    deps.clock = &clock;
    deps.active = &active;
    deps.encodeToM4a = false;
    VoiceRecordingService service(std::move(deps));
    // The same service runs both rounds, so the second passes only if the folder is looked up anew
    // at each start.
    for (const QTemporaryDir* media : {&first, &second}) {
        MediaPathResolver::initialize(media->path(), media->filePath(QStringLiteral("cache")));
        ASSERT_EQ(service.startRecording(), std::nullopt);
        const QString folder = media->filePath(QStringLiteral("voice_messages"));
        EXPECT_TRUE(service.currentPath()->startsWith(folder + u'/')) << service.currentPath()->toStdString();
        // Masks out the read and write rights of group and others; none of them may be set.
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                      QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        service.cancelRecording();
    }
    MediaPathResolver::reset();
    EXPECT_EQ(service.startRecording(), QStringLiteral("Could not start recording"));
    EXPECT_FALSE(service.isRecording());
    EXPECT_FALSE(active.value());
}

// A kept note is sent as AAC in an M4A container: ffprobe reads it so, with
// the recorded length; the WAV it came from is gone.
TEST_F(VoiceNoteEncodingTest, AKeptNoteBecomesAnAacM4aOfItsLength)
{
    ASSERT_EQ(service_->startRecording(), std::nullopt);
    const QString wav = *service_->currentPath();
    for (int block = 0; block < 30; ++block) {
        // Fed before the tick that reads it. Thirty blocks of 100 ms make three seconds, well over
        // the size floor, so the note goes on to be encoded.
        mic_->feed(-20);
        clock_.advance(100);
    }
    std::optional<QString> path;
    bool answered = false;
    service_->stopRecording(service_.get(), [&](std::optional<QString> p) {
        answered = true;
        path = std::move(p);
    });
    clock_.advance(100);
    // The clock step above only triggers the file check. Encoding takes real time, so the event
    // loop has to run until the answer comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 60000));
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->endsWith(QLatin1String(".m4a"))) << path->toStdString();
    EXPECT_FALSE(QFileInfo::exists(wav));
    const QStringList seen = probed(*path).split(QLatin1Char(' '));
    // An empty answer from probed() splits into one field, so a failed ffprobe stops the test
    // here.
    ASSERT_EQ(seen.size(), 3) << seen.join(u' ').toStdString();
    EXPECT_EQ(seen[0], QStringLiteral("aac"));
    EXPECT_TRUE(seen[1].contains(QLatin1String("m4a"))) << seen[1].toStdString();
    // AAC stores sound in whole frames, so the length can differ a little from the three seconds
    // fed.
    EXPECT_NEAR(seen[2].toDouble(), 3.0, 0.15);
    // The service now names the M4A as its current file, not the deleted WAV.
    EXPECT_EQ(service_->currentPath(), path);
}

// What the encoder refuses says why, and leaves no file behind.
TEST(VoiceNoteEncoderTest, InputItCannotEncodeIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The length is given because the header holds zero bytes, at the first of which the text
    // would otherwise end.
    QByteArray eightBit("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0", 44);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // Each case fails at a different step: opening the file, recognising a WAV, and accepting its
    // sample format.
    for (const Case& c : {Case{"none.wav", {}, "cannot read"}, Case{"text.wav", "hello, this is no sound at all", "not a WAV file"},
                          Case{"eight.wav", eightBit, "only 16-bit PCM"}}) {
        const QString wav = dir.filePath(QLatin1String(c.name));
        // Without bytes no file is made, which gives the encoder a path that does not exist.
        if (!c.bytes.isEmpty()) {
            QFile file(wav);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file closes at the end of this block, so its bytes are on disk before the
            // encoder reads them.
            file.write(c.bytes);
        }
        const QString m4a = VoiceNoteEncoder::m4aPathFor(wav);
        const std::optional<QString> failure = VoiceNoteEncoder::encode(wav, m4a);
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_TRUE(failure->contains(QLatin1String(c.reason))) << c.name << ": " << failure->toStdString();
        EXPECT_FALSE(QFileInfo::exists(m4a)) << c.name;
    }
}

}  // namespace
