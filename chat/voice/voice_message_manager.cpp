/*
 * Plays one voice note at a time and reports its progress as VoiceMessageState values.
 * playMessage() ends the current note, decrypts if need be, checks the file and hands it to a new
 * player, whose signals then drive the states, the saved position and, at the end, the move to the
 * next note. Steps that wait for an answer carry the value play_ had when the request began and
 * give up if a newer request has raised it. intent_ holds what the user last asked for and
 * overrides what the engine reports; stop() and failStart() return the shared state to idle.
 */
#include "chat/voice/voice_message_manager.h"

#include "chat/services/status_clock.h"
#include "chat/utils/logger.h"
#include "chat/voice/mpv_audio_player.h"
#include "chat/voice/voice_file_check.h"
#include "chat/voice/voice_note_store.h"
#include "chat/voice/voice_playback_router.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <array>
#include <exception>

namespace orvo::chat {

namespace {

// In the order cyclePlaybackSpeed() steps through. These values are exact in binary, so
// setPlaybackSpeed() can look for an equal one without a tolerance.
constexpr std::array<double, 4> kSpeeds{0.5, 1.0, 1.5, 2.0};
const QString kFailedToPlay = QStringLiteral("Failed to play voice message");

void log(const QString& text) { Logger::info(QStringLiteral("VOICE MANAGER: ") + text); }
void logError(const QString& text) { Logger::error(QStringLiteral("VOICE MANAGER: ") + text); }

QString speedText(double speed) { return QString::number(speed, 'f', 1); }

}  // namespace

VoiceMessageManager::VoiceMessageManager(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
    qRegisterMetaType<VoiceMessageState>();
    if (!deps_.makePlayer) deps_.makePlayer = [] { return std::make_unique<MpvAudioPlayer>(); };
}

VoiceMessageManager::~VoiceMessageManager()
{
    // The player's connections go first: a signal it sent while being destroyed with the members
    // would reach a half-destroyed manager. No position is saved and no state is emitted here.
    unsubscribe();
}

VoiceMessageManager& VoiceMessageManager::instance()
{
    // Created on first use and never deleted, so its destructor does not run after the application
    // object is gone; the store and decryptor come later through attach().
    static auto* manager = new VoiceMessageManager(Dependencies{});
    return *manager;
}

void VoiceMessageManager::attach(VoiceNoteStore* store, VoiceFileDecryptor* decryptor)
{
    if (store != deps_.store || decryptor != deps_.decryptor) {
        // Runs before the store is swapped, so the last position of the current note goes to the
        // store it came from. Attaching the same pair again does not interrupt playback.
        stop();
        // stop() does nothing while a note is still being decrypted or looked up, as there is no
        // player yet; the new number covers that case.
        ++play_;  // answers still due from the old store are dropped
    }
    deps_.store = store;
    deps_.decryptor = decryptor;
}

qint64 VoiceMessageManager::nowMs() const
{
    return (deps_.clock ? *deps_.clock : StatusClock::system()).nowMs();
}

QFuture<void> VoiceMessageManager::persist(const QString& id, qint64 positionMs, bool fullyPlayed)
{
    // A finished future lets callers chain on the result: without a store, a completed note still
    // moves on to the next.
    if (!deps_.store) return QtFuture::makeReadyFuture();
    return deps_.store->updateVoiceLocalListenState(id, positionMs, fullyPlayed);
}

void VoiceMessageManager::playMessage(const QString& messageId, const QString& filePath,
                                      std::optional<qint64> startPositionMs)
{
    log(QStringLiteral("Play request for ") + messageId);
    log(QStringLiteral("File path: ") + filePath);
    try {
        stop();
        // Say note A waits for decryption with number 7 and note B is asked for: play_ becomes 8,
        // and A's answer, still holding 7, is ignored.
        const quint64 play = ++play_;
        if (filePath.endsWith(QLatin1String(".enc")))
            playEncrypted(messageId, filePath, startPositionMs, play);
        else
            playDecryptedFile(messageId, filePath, startPositionMs, play);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error playing %1: %2").arg(messageId, QString::fromUtf8(e.what())));
        emitState(VoiceMessageState::failed(messageId, kFailedToPlay));
    }
}

void VoiceMessageManager::playEncrypted(const QString& id, const QString& path, std::optional<qint64> startMs,
                                        quint64 play)
{
    log(QStringLiteral("Warning - received .enc file, decryption-on-receive may have failed"));
    log(QStringLiteral("Attempting fallback decryption: ") + path);
    decryptVoiceFile(path, id, [this, id, startMs, play](std::optional<QString> decrypted, QString error) {
        if (play != play_) return;  // another note was asked for meanwhile
        if (!error.isEmpty()) {
            log(QStringLiteral("Fallback decryption error for %1: %2").arg(id, error));
            return emitState(VoiceMessageState::failed(id, QStringLiteral("Decryption error: ") + error));
        }
        if (!decrypted) {
            log(QStringLiteral("Fallback decryption failed: ") + id);
            return emitState(VoiceMessageState::failed(id, QStringLiteral("Decryption failed")));
        }
        log(QStringLiteral("Fallback decryption successful: ") + *decrypted);
        playDecryptedFile(id, *decrypted, startMs, play);
    });
}

void VoiceMessageManager::playDecryptedFile(const QString& id, const QString& path, std::optional<qint64> startMs,
                                            quint64 play)
{
    // Tested before the file checks: a URL is no local file either, and healMissingFile() could go
    // on to change the note's stored status.
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        logError(QStringLiteral("Cannot play - file path is remote URL: ") + path);
        logError(QStringLiteral("This means voice download failed during receive"));
        return emitState(VoiceMessageState::failed(id, QStringLiteral("Voice download failed - please check connection")));
    }
    if (!QFileInfo(path).isFile()) return healMissingFile(id, path, play);
    if (const auto problem = voiceFileProblem(path)) {
        logError(QStringLiteral("Error playing %1: %2").arg(id, *problem));
        return emitState(VoiceMessageState::failed(id, kFailedToPlay));
    }
    if (!deps_.store) return startPlayer(id, path, startMs);
    deps_.store->messageById(id).then(this, [this, id, path, startMs, play](const std::optional<VoiceNoteRow>& row) {
        if (play != play_) return;
        const auto user = deps_.store->currentUserId();
        // With no current user known, a note that has a row counts as received, so the folder rule
        // applies to it.
        const bool received = row && (!user || row->senderId != *user);
        if (!voiceFileAllowedFor(path, received)) {
            logError(QStringLiteral("Error playing %1: received voice file outside the chat's folders: %2").arg(id, path));
            return emitState(VoiceMessageState::failed(id, kFailedToPlay));
        }
        startPlayer(id, path, startMs);
    });
}

// The stored state said the file was there: a received note goes back to
// "download failed" so its bubble offers the download again.
void VoiceMessageManager::healMissingFile(const QString& id, const QString& path, quint64 play)
{
    logError(QStringLiteral("File does not exist: ") + path);
    logError(QStringLiteral("Voice file may have been deleted or download failed"));
    const auto notFound = [this, id] {
        emitState(VoiceMessageState::failed(id, QStringLiteral("Voice file not found - download may have failed")));
    };
    if (!deps_.store) return notFound();
    // The status change comes back as a future inside a future; unwrap() flattens them so that the
    // last step waits for the write. The failure handler turns an error into an ordinary result,
    // so notFound() runs either way, after the stored status has been dealt with.
    deps_.store->messageById(id)
        .then(this, [this, id](const std::optional<VoiceNoteRow>& row) {
            const auto user = deps_.store->currentUserId();
            // Unlike the check in playDecryptedFile(), an unknown user changes nothing here: the
            // status is rewritten only when the sender is known to be someone else.
            if (row && user && row->senderId != *user) {
                return deps_.store->markDownloadFailed(id, QStringLiteral("Cached voice file missing")).then(this, [id] {
                    log(QStringLiteral("flipped received voice %1 to failed \u2014 cached file gone, bubble will offer "
                                       "re-download").arg(id));
                });
            }
            log(QStringLiteral("cached file gone for %1 but it is a sent message \u2014 leaving status unchanged").arg(id));
            return QtFuture::makeReadyFuture();
        })
        .unwrap()
        .onFailed(this, [id](const std::exception& e) {
            Logger::warning(QStringLiteral("VOICE MANAGER: self-heal lookup failed for %1: %2")
                                .arg(id, QString::fromUtf8(e.what())));
        })
        .then(this, [notFound] { notFound(); });
}

void VoiceMessageManager::startPlayer(const QString& id, const QString& path, std::optional<qint64> startMs)
{
    // The previous note has been ended by now, so player_ is empty. Signals are connected before
    // load() so that a duration or failure reported while loading is not missed.
    player_ = deps_.makePlayer();
    currentId_ = id;
    intent_ = Intent::playing;
    subscribe(id);
    AudioPlayer* player = player_.get();
    player_->load(path, [this, player, id, startMs](const AudioPlayer::Loaded& loaded) {
        // The raw pointer is only compared: the answer of a player since replaced or disposed of
        // no longer matches player_.
        if (player_.get() != player) return;
        onLoaded(id, startMs, loaded);
    });
}

void VoiceMessageManager::onLoaded(const QString& id, std::optional<qint64> startMs, const AudioPlayer::Loaded& loaded)
{
    if (!loaded.ok) return failStart(id, loaded.error);
    if (loaded.durationMs) durationMs_ = *loaded.durationMs;
    // Speed and position are set before play(), so the first sound already has both. A failure in
    // any of these calls gives up the whole start.
    if (auto error = player_->setSpeed(speed_)) return failStart(id, *error);
    if (startMs && *startMs > 0) {
        if (auto error = player_->seek(*startMs)) return failStart(id, *error);
        positionMs_ = *startMs;
    }
    if (auto error = player_->play()) return failStart(id, *error);
    log(QStringLiteral("Started playing %1 at %2x speed").arg(id, speedText(speed_)));
    VoicePlaybackRouter::playbackStarted();
    autoPlayPending_ = false;
    // Told at once: a short note on a busy machine can end before the
    // player's first tick, and would otherwise never have shown as playing.
    emitState(VoiceMessageState::playing(id, positionMs_, durationMs_));
}

void VoiceMessageManager::failStart(const QString& id, const QString& error)
{
    logError(QStringLiteral("Playback start error for %1: %2").arg(id, error));
    // Unlike stop(), this saves no position, emits no stopped state and detaches the router even
    // during an auto-play transition.
    unsubscribe();
    VoicePlaybackRouter::playbackStopped();
    disposePlayer();
    currentId_.reset();
    intent_ = Intent::none;
    positionMs_ = 0;
    durationMs_ = 0;
    emitState(VoiceMessageState::failed(id, kFailedToPlay));
}

// The player may be inside one of its own callbacks: it goes at the next turn.
void VoiceMessageManager::disposePlayer()
{
    if (!player_) return;
    // Released first, so the rest of the class sees no player at once, although the object lives
    // until the event loop deletes it; disconnecting keeps it from being heard in between.
    AudioPlayer* player = player_.release();
    player->disconnect(this);
    player->deleteLater();
}

void VoiceMessageManager::subscribe(const QString& id)
{
    unsubscribe();
    AudioPlayer* p = player_.get();
    subscriptions_.push_back(
        connect(p, &AudioPlayer::positionChanged, this, [this, id](qint64 ms) { onPosition(id, ms); }));
    subscriptions_.push_back(connect(p, &AudioPlayer::durationChanged, this,
                                     [this, id](std::optional<qint64> ms) { onDuration(id, ms); }));
    subscriptions_.push_back(connect(p, &AudioPlayer::playerStateChanged, this,
                                     [this, id](bool playing, AudioProcessingState state) {
        onPlayerState(id, playing, state);
    }));
    // Without this a note whose data breaks off mid-way would stay "playing".
    subscriptions_.push_back(connect(p, &AudioPlayer::playbackFailed, this, [this, id](const QString& error) {
        logError(QStringLiteral("Error playing %1: %2").arg(id, error));
        // stop() reports the note as stopped, so the failure is emitted after it to be the state
        // that remains.
        stop();
        emitState(VoiceMessageState::failed(id, kFailedToPlay));
    }));
}

void VoiceMessageManager::unsubscribe()
{
    for (const auto& connection : subscriptions_) disconnect(connection);
    subscriptions_.clear();
}

void VoiceMessageManager::onPosition(const QString& id, qint64 positionMs)
{
    // A tick still on its way when the user pauses would otherwise show the note as playing again
    // and move the position.
    if (intent_ == Intent::paused) return;
    positionMs_ = positionMs;
    emitState(VoiceMessageState::playing(id, positionMs_, durationMs_));
    maybeThrottlePersist(id, positionMs_, durationMs_);
}

void VoiceMessageManager::onDuration(const QString& id, std::optional<qint64> durationMs)
{
    if (!durationMs) return;
    durationMs_ = *durationMs;
    if (intent_ != Intent::paused) emitState(VoiceMessageState::playing(id, positionMs_, durationMs_));
}

void VoiceMessageManager::onPlayerState(const QString& id, bool playing, AudioProcessingState state)
{
    // The user's pause wins over an engine that starts again by itself: the player is paused once
    // more and listeners hear paused, not playing.
    if (playing && intent_ == Intent::paused) {
        log(QStringLiteral("Suppressing engine-initiated resume (user intent=paused) for ") + id);
        (void)player_->pause();
        return emitState(VoiceMessageState::paused(id, positionMs_, durationMs_));
    }
    switch (state) {
    case AudioProcessingState::idle:
    case AudioProcessingState::loading:
    case AudioProcessingState::buffering:
        return;
    case AudioProcessingState::completed:
        return handlePlaybackCompleted();
    case AudioProcessingState::ready:
        if (playing) return emitState(VoiceMessageState::playing(id, positionMs_, durationMs_));
        // Ready but silent without a pause by the user, as between loading and play(), is not
        // reported.
        if (intent_ == Intent::paused) emitState(VoiceMessageState::paused(id, positionMs_, durationMs_));
        return;
    }
}

void VoiceMessageManager::maybeThrottlePersist(const QString& id, qint64 positionMs, qint64 durationMs)
{
    if (durationMs <= 0) return;
    const qint64 now = nowMs();
    // Limits the writes that frequent ticks would cause. A different note does not wait for the
    // interval, because its id differs from the last one saved.
    if (lastPersistedId_ == id && now - lastPersistMs_ < kPersistIntervalMs) return;
    lastPersistedId_ = id;
    lastPersistMs_ = now;
    (void)persist(id, positionMs, false);
}

void VoiceMessageManager::handlePlaybackCompleted()
{
    // A completed report that comes again while the save and the look-up are under way is ignored,
    // until stop() clears completing_.
    if (!currentId_ || completing_) return;
    completing_ = true;
    const QString id = *currentId_;
    const quint64 play = play_;
    log(QStringLiteral("Completed playback for ") + id);
    // Saved at the full duration, say 8000 for a note whose last tick came at 7900, or at the last
    // position if the duration is unknown. The next step waits for the save.
    persist(id, durationMs_ > 0 ? durationMs_ : positionMs_, true).then(this, [this, id, play] {
        finishCompleted(id, play);
    });
}

void VoiceMessageManager::finishCompleted(const QString& id, quint64 play)
{
    if (play != play_) return;  // the user started another note meanwhile
    if (!nextNote_) return afterNextNote(id, play, std::nullopt);
    log(QStringLiteral("Checking for next voice message to auto-play..."));
    QFuture<std::optional<QString>> next;
    // The callback can throw at once or return a future that fails later. Both count as no next
    // note, so the finished one still reaches stop() and its completed state.
    try {
        next = nextNote_(id);
    } catch (const std::exception& e) {
        log(QStringLiteral("Error getting next voice message: ") + QString::fromUtf8(e.what()));
        return afterNextNote(id, play, std::nullopt);
    }
    next.then(this, [this, id, play](const std::optional<QString>& nextId) { afterNextNote(id, play, nextId); })
        .onFailed(this, [this, id, play](const std::exception& e) {
            log(QStringLiteral("Error getting next voice message: ") + QString::fromUtf8(e.what()));
            afterNextNote(id, play, std::nullopt);
        });
}

void VoiceMessageManager::afterNextNote(const QString& id, quint64 play, const std::optional<QString>& next)
{
    if (play != play_) return;
    if (next) {
        log(QStringLiteral("Got next voice message ID: %1 \u2014 keeping router attached across transition").arg(*next));
        // Set before stop(), which reads it and then leaves the router attached. It stays set into
        // the next note's start, where onLoaded() clears it.
        autoPlayPending_ = true;
    }
    stop();
    if (!next) {
        autoPlayPending_ = false;
        return emitState(VoiceMessageState::completed(id));
    }
    // This only announces the next note: it plays once playMessage() is called with that id.
    emitState(VoiceMessageState::autoPlayNext(id, *next));
}

void VoiceMessageManager::stop()
{
    if (!player_) return;
    // Copied because the fields are cleared before the save and the stopped state that need them.
    // Clearing first means that a listener who answers the state by starting a note finds the
    // manager idle.
    const auto id = currentId_;
    const qint64 position = positionMs_;
    const qint64 duration = durationMs_;
    unsubscribe();
    if (autoPlayPending_)
        log(QStringLiteral("stop skipping router detach (auto-play pending)"));
    else
        VoicePlaybackRouter::playbackStopped();
    if (auto error = player_->stop()) log(QStringLiteral("Cleanup error (safe to ignore): ") + *error);
    disposePlayer();
    currentId_.reset();
    positionMs_ = 0;
    durationMs_ = 0;
    intent_ = Intent::none;
    completing_ = false;
    if (!id) return;
    (void)persist(*id, position, false);
    emitState(VoiceMessageState::stopped(*id, position, duration));
    log(QStringLiteral("Stopped ") + *id);
}

void VoiceMessageManager::pause()
{
    if (!player_ || !currentId_) return;
    // Set before the engine call, so a tick or state change it causes is already judged as paused.
    // The paused state itself is emitted by onPlayerState() when the player reports it.
    intent_ = Intent::paused;
    if (auto error = player_->pause()) {
        logError(QStringLiteral("Error pausing: ") + *error);
        return stop();
    }
    VoicePlaybackRouter::playbackPaused();
    log(QStringLiteral("Paused ") + *currentId_);
    (void)persist(*currentId_, positionMs_, false);
}

void VoiceMessageManager::resume()
{
    if (!player_ || !currentId_) return;
    // Must come before play(): with the intent still paused, onPlayerState() would take the start
    // for the engine's own and pause it again.
    intent_ = Intent::playing;
    if (auto error = player_->play()) {
        logError(QStringLiteral("Error resuming: ") + *error);
        return stop();
    }
    VoicePlaybackRouter::playbackStarted();
    log(QStringLiteral("Resumed ") + *currentId_);
}

void VoiceMessageManager::seekTo(qint64 positionMs)
{
    if (!player_ || !currentId_) return;
    if (auto error = player_->seek(positionMs)) {
        logError(QStringLiteral("Error seeking: ") + *error);
        return stop();
    }
    // Taken over at once rather than at the next tick, since ticks are ignored while paused.
    positionMs_ = positionMs;
    emitState(VoiceMessageState::seeking(*currentId_, positionMs_, durationMs_));
}

void VoiceMessageManager::setPlaybackSpeed(double speed)
{
    if (std::find(kSpeeds.begin(), kSpeeds.end(), speed) == kSpeeds.end()) {
        log(QStringLiteral("Invalid speed %1, using 1.0").arg(speed));
        speed = 1.0;
    }
    speed_ = speed;
    log(QStringLiteral("Global playback speed set to %1x").arg(speedText(speed)));
    emit speedChanged(speed);
    log(QStringLiteral("Broadcasting speed change %1x via stream").arg(speedText(speed)));
    {
        std::unique_ptr<QSettings> own;
        QSettings* settings = deps_.preferences;
        if (!settings) settings = (own = std::make_unique<QSettings>()).get();
        settings->setValue(QLatin1String(kSpeedKey), speed);
        // Forces the write now, so that status() tells whether it worked; a failure is only logged
        // and the speed still applies.
        settings->sync();
        if (settings->status() == QSettings::NoError)
            log(QStringLiteral("Saved speed %1x to preferences").arg(speedText(speed)));
        else
            log(QStringLiteral("Failed to save speed setting: status %1").arg(int(settings->status())));
    }
    // Any note in hand takes the speed, not only one the engine already
    // reports playing: a chip pressed while the note starts or is paused
    // would otherwise leave that note at the old speed.
    if (player_ && currentId_) {
        if (auto error = player_->setSpeed(speed))
            logError(QStringLiteral("Error applying speed: ") + *error);
        else
            log(QStringLiteral("Applied %1x speed to current playback").arg(speedText(speed)));
    }
    if (!currentId_) return;
    if (isPlaying()) return emitState(VoiceMessageState::playing(*currentId_, positionMs_, durationMs_));
    if (isMessagePaused(*currentId_)) emitState(VoiceMessageState::paused(*currentId_, positionMs_, durationMs_));
}

void VoiceMessageManager::cyclePlaybackSpeed()
{
    const auto at = std::find(kSpeeds.begin(), kSpeeds.end(), speed_);
    // From 2.0, at index 3, (3 + 1) % 4 gives 0 and so 0.5; a speed not in the list also goes to
    // 0.5.
    const std::size_t next = at == kSpeeds.end() ? 0 : (std::size_t(at - kSpeeds.begin()) + 1) % kSpeeds.size();
    setPlaybackSpeed(kSpeeds[next]);
}

void VoiceMessageManager::setGetNextVoiceMessageCallback(NextNoteCallback callback)
{
    nextNote_ = std::move(callback);
    log(QStringLiteral("Auto-play callback ") + (nextNote_ ? QStringLiteral("set") : QStringLiteral("cleared")));
}

bool VoiceMessageManager::isPlaying() const { return player_ && player_->playing(); }

bool VoiceMessageManager::isMessagePaused(const QString& messageId) const
{
    if (currentId_ != messageId || !player_ || player_->playing()) return false;
    const auto state = player_->processingState();
    // Idle, loading and completed do not count as paused, even though the player is not playing in
    // them either.
    return state == AudioProcessingState::ready || state == AudioProcessingState::buffering;
}

}  // namespace orvo::chat
