// The real recorder over Qt Multimedia: a private PulseAudio server with a
// null sink, a tone played into it and its monitor as the default input, so
// the microphone hears a known sound. Skipped, with the reason, when no audio
// server can be started here.
#include "chat/voice/voice_recording_active.h"
#include "chat/voice/voice_recording_service.h"
#include "tests/chat/voice/private_pulse.h"
#include "tests/chat/voice/voice_note_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace orvo;
using namespace orvo::chat;

namespace {

using test::PrivatePulse;

double dataRmsDbfs(const QByteArray& wav)
{
    const qint64 samples = (wav.size() - 44) / 2;
    double squares = 0;
    for (qint64 i = 0; i < samples; ++i) {
        const double s = qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
        squares += s * s;
    }
    return samples ? 20 * std::log10(std::sqrt(squares / double(samples)) / 32768.0) : -INFINITY;
}

TEST(VoicePulseRecordingTest, AToneIntoTheNullSinkIsRecordedAsA16kHzMonoWav)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrivatePulse pulse(dir.path());
    if (const QString reason = pulse.start(); !reason.isEmpty()) {
        std::cerr << "skipped: " << reason.toStdString() << std::endl;
        GTEST_SKIP() << reason.toStdString();
    }
    // Qt's audio backend connects on first use, so the server is named first.
    qputenv("PULSE_SERVER", pulse.server().toUtf8());
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    test::writeFile(tone, test::toneWav(6000));

    VoiceRecordingActive active;
    VoiceRecordingService::Dependencies deps;
    deps.active = &active;
    deps.documentsPath = dir.filePath(QStringLiteral("docs"));
    deps.encodeToM4a = false;  // what the microphone gave, before the note is encoded
    VoiceRecordingService service(std::move(deps));
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("-s"), pulse.server(), QStringLiteral("--device=voice_sink"), tone});
    ASSERT_TRUE(player.waitForStarted(5000));

    const auto failure = service.startRecording();
    if (failure && !pulse.running()) GTEST_SKIP() << "the audio server went away";
    ASSERT_EQ(failure, std::nullopt);
    QSignalSpy elapsed(&service, &VoiceRecordingService::durationChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !elapsed.isEmpty() && elapsed.last().at(0).toLongLong() >= 3000; }, 15000));
    std::optional<QString> path;
    bool answered = false;
    service.stopRecording(&service, [&](std::optional<QString> p) {
        answered = true;
        path = std::move(p);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    player.kill();
    player.waitForFinished(5000);

    ASSERT_TRUE(path.has_value()) << "the recording failed its size check";
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1);       // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000u);  // 16 kHz
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16);      // 16-bit
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));
    EXPECT_GE(wav.size(), VoiceRecordingService::sizeCheck(3000).corruptFloor);
    EXPECT_GT(dataRmsDbfs(wav), -40.0);
    const auto& samples = service.samples();
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), VoiceRecordingService::levelDisplayValue(-40));
}

}  // namespace
