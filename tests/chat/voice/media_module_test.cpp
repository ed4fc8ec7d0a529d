// The media module (libmpv and the ffmpeg libraries, loaded at first use):
// found in the build tree with every call it promises; players and the
// encoder without it say why instead of crashing. What is refused in its
// place, and why, is the shared loader's (tests/base/module_loader).
#include "chat/media_module/media_module.h"
#include "chat/voice/mpv_audio_player.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using orvo::chat::AudioPlayer;
using orvo::chat::MpvAudioPlayer;
using orvo::media::LoadedMediaModule;

// Checks what mediaModule() hands out, and how a player and a recorder behave when they are given
// a LoadedMediaModule without an api. The tests build that absent module themselves, so the
// failure paths also run where the real module loads. Each user of the module puts its own prefix
// before the module's error, and the tests compare the whole text.
TEST(MediaModule, TheBuildTreesModuleLoadsWithEveryCall)
{
    const LoadedMediaModule& module = orvo::media::mediaModule();
    ASSERT_NE(module.api, nullptr) << module.error.toStdString();
    EXPECT_TRUE(module.error.isEmpty());
    EXPECT_EQ(&orvo::media::mediaModule(), &module) << "loaded once";
    const auto& mpv = module.api->mpv;
    // The function pointers have different types, so they are cast to one pointer type to be
    // checked in one loop. A call added to the api is only covered once it is listed here.
    const void* calls[] = {reinterpret_cast<const void*>(mpv.create), reinterpret_cast<const void*>(mpv.initialize),
                           reinterpret_cast<const void*>(mpv.terminateDestroy),
                           reinterpret_cast<const void*>(mpv.setOptionString),
                           reinterpret_cast<const void*>(mpv.setProperty), reinterpret_cast<const void*>(mpv.getProperty),
                           reinterpret_cast<const void*>(mpv.observeProperty), reinterpret_cast<const void*>(mpv.command),
                           reinterpret_cast<const void*>(mpv.commandAsync), reinterpret_cast<const void*>(mpv.waitEvent),
                           reinterpret_cast<const void*>(mpv.setWakeupCallback),
                           reinterpret_cast<const void*>(mpv.requestLogMessages),
                           reinterpret_cast<const void*>(mpv.errorString),
                           reinterpret_cast<const void*>(module.api->encodeVoiceNote),
                           reinterpret_cast<const void*>(module.api->videoSize),
                           reinterpret_cast<const void*>(module.api->videoThumbnail)};
    for (const void* call : calls) EXPECT_NE(call, nullptr);
}

TEST(MediaModule, AVoicePlayerWithoutItSaysWhyOnEveryCall)
{
    // A null api together with a filled error is the form a failed load takes; the path in the
    // text is only sample data.
    const LoadedMediaModule absent{nullptr, QStringLiteral("the media module is missing (looked for /x/orvo_media.so)")};
    const QString why = QStringLiteral("Voice playback is not available: ") + absent.error;
    MpvAudioPlayer player(absent, QStringLiteral("null"));
    EXPECT_FALSE(player.valid());
    EXPECT_EQ(player.unavailable(), why);
    std::optional<AudioPlayer::Loaded> loaded;
    player.load(QStringLiteral("/nowhere/note.m4a"), [&](const AudioPlayer::Loaded& l) { loaded = l; });
    // No event loop runs between load() and this check, so the callback must have been called
    // before load() returned. A caller that waits for the result would otherwise hang.
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->ok);
    EXPECT_EQ(loaded->error, why);
    // These calls return their error as an optional text, so an empty result would mean success;
    // each must give the same full reason.
    EXPECT_EQ(player.play(), why);
    EXPECT_EQ(player.pause(), why);
    EXPECT_EQ(player.setSpeed(1.5), why);
    EXPECT_EQ(player.seek(1000), why);
    EXPECT_FALSE(player.stop().has_value()) << "stopping what never played is no failure";
    EXPECT_FALSE(player.playing());
}

TEST(MediaModule, TheMicrophoneWithoutItSaysWhyAndTheOneWithItIsReal)
{
    const LoadedMediaModule absent{nullptr, QStringLiteral("the media module is missing (looked for /x/orvo_media.so)")};
    const std::unique_ptr<orvo::chat::MicrophoneRecorder> none = orvo::media::makeMicrophoneRecorder(absent);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("note.wav"));
    // The refusal comes back from start() itself, with the recorder's own prefix.
    EXPECT_EQ(none->start(wav, {}), QStringLiteral("Voice recording is not available: ") + absent.error);
    // Without a running recording there is no level to report, and stopping is no error.
    EXPECT_FALSE(none->levelDbfs().has_value());
    EXPECT_FALSE(none->stop().has_value());
    // A refused start must not leave an empty file behind that could be taken for a note.
    EXPECT_FALSE(QFile::exists(wav));
    // The module's own: stopping before a start records nothing.
    const std::unique_ptr<orvo::chat::MicrophoneRecorder> real = orvo::media::makeMicrophoneRecorder();
    // Only stop() is called on the real recorder, so the test needs no input device.
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->stop().has_value());
}

}  // namespace
