// A voice note player over real libmpv (null audio output) and a real chat
// database file: notes are WAV files in the chat's cached voice folder, rows
// are stored messages, the player's events are recorded in order. The store
// is wrapped to record each listen-state write. Header-only.
#pragma once

#include "chat/crypto/crypto_primitives.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/media_path_resolver.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "chat/voice/mpv_audio_player.h"
#include "chat/voice/voice_file_decryptor.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_note_store.h"
#include "tests/chat/voice/voice_note_files.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvo::test {

// A fixture builds a chat voice manager on a temporary folder and lets tests read back what it
// did. Files come from note(), database rows from storeRow(), and the manager reaches both through
// thin wrappers that note a request and pass it on. What the manager emits lands in events_ in
// order of emission, where find() and waitFor() look it up by type, message id and start index.
// The manager borrows its store, decryptor and preferences from the fixture, so it has to be
// destroyed before them.
inline const QString kVoiceMe = QStringLiteral("99999999-0000-4000-8000-00000000000a");
inline const QString kVoicePeer = QStringLiteral("99999999-0000-4000-8000-00000000000b");
inline const QString kVoiceChat = QStringLiteral("99999999-0000-4000-8000-00000000000c");

// The number is padded with zeros to twelve decimal digits, so voiceId(7) ends in 000000000007 and
// keeps the UUID shape.
inline QString voiceId(int n) { return QStringLiteral("66666666-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// Records every listen-state write, with the wall time it was asked.
class RecordingVoiceStore final : public chat::VoiceNoteStore {
public:
    struct Write {
        QString id;
        qint64 positionMs;
        bool fullyPlayed;
        qint64 atMs;
    };
    explicit RecordingVoiceStore(chat::VoiceNoteStore& inner) : inner_(inner) {}
    QFuture<std::optional<chat::VoiceNoteRow>> messageById(const QString& id) override { return inner_.messageById(id); }
    std::optional<QString> currentUserId() override { return inner_.currentUserId(); }
    QFuture<void> updateVoiceLocalListenState(const QString& id, qint64 positionMs, bool fullyPlayed) override
    {
        // Noted before the inner store is asked, so a write that later fails or is still pending
        // is in the list too.
        writes.push_back({id, positionMs, fullyPlayed, QDateTime::currentMSecsSinceEpoch()});
        return inner_.updateVoiceLocalListenState(id, positionMs, fullyPlayed);
    }
    QFuture<void> markDownloadFailed(const QString& id, const QString& error) override
    {
        return inner_.markDownloadFailed(id, error);
    }
    std::vector<Write> writes;

private:
    // Borrowed, not owned: the wrapped store must outlive this one.
    chat::VoiceNoteStore& inner_;
};

// The direct conversation's secret stands in as one fixed key; the cipher is
// the real AES-256-GCM of the chat.
class FixedKeyDecryptor final : public chat::VoiceFileDecryptor {
public:
    // 32 bytes, the key length AES-256 needs; static, so a test can seal its own files with the
    // same key.
    static chat::SecureBytes key() { return chat::SecureBytes(QByteArray(32, '\x42')); }
    // Answers through done before it returns; the context object is ignored because nothing is
    // left to run later.
    void decrypt(const chat::EncryptedData& data, const chat::VoiceDecryptionRequest& request, QObject*,
                 Done done) override
    {
        requests.push_back(request);
        try {
            // Text that yields no bytes becomes an empty array and still goes on to the cipher
            // instead of ending here.
            const auto sealed = chat::CryptoPrimitives::fromBase64(data.encrypted).value_or(QByteArray());
            const auto iv = chat::CryptoPrimitives::fromBase64(data.iv).value_or(QByteArray());
            // The argument is worked out first, so when decrypt throws, done has not been called
            // yet and the catch below gives the one answer.
            done(chat::CryptoOutcome<QByteArray>::success(chat::CryptoPrimitives::decrypt(key(), iv, sealed)));
        } catch (const std::exception& e) {
            done(chat::CryptoOutcome<QByteArray>::failure(QString::fromUtf8(e.what())));
        }
    }
    std::vector<chat::VoiceDecryptionRequest> requests;
};

// The real player, with the seeks and speeds it was asked for counted.
class SeekCountingPlayer final : public chat::AudioPlayer {
public:
    SeekCountingPlayer() : inner_(QStringLiteral("null"))
    {
        // Signals are passed on one to one, so whoever holds the wrapper hears the inner player as
        // if it were this object.
        connect(&inner_, &AudioPlayer::positionChanged, this, &AudioPlayer::positionChanged);
        connect(&inner_, &AudioPlayer::durationChanged, this, &AudioPlayer::durationChanged);
        connect(&inner_, &AudioPlayer::playerStateChanged, this, &AudioPlayer::playerStateChanged);
        connect(&inner_, &AudioPlayer::playbackFailed, this, &AudioPlayer::playbackFailed);
    }
    void load(const QString& path, LoadDone done) override { inner_.load(path, std::move(done)); }
    std::optional<QString> setSpeed(double speed) override
    {
        speeds.push_back(speed);
        return inner_.setSpeed(speed);
    }
    std::optional<QString> seek(qint64 positionMs) override
    {
        // Kept before the call, so a seek the inner player refuses is counted as well.
        seeks.push_back(positionMs);
        return inner_.seek(positionMs);
    }
    std::optional<QString> play() override { return inner_.play(); }
    std::optional<QString> pause() override { return inner_.pause(); }
    std::optional<QString> stop() override { return inner_.stop(); }
    bool playing() const override { return inner_.playing(); }
    chat::AudioProcessingState processingState() const override { return inner_.processingState(); }

    std::vector<qint64> seeks;
    std::vector<double> speeds;

private:
    chat::MpvAudioPlayer inner_;
};

class VoiceNoteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which then meets a null
        // manager_.
        ASSERT_TRUE(dir_.isValid());
        // writeFile() does not create folders and aborts the run when it cannot open a path, so
        // note() relies on this one.
        QDir(dir_.path()).mkpath(QStringLiteral("docs/cached_voices"));
        QDir(dir_.path()).mkpath(QStringLiteral("cache"));
        // The resolver is shared by the whole process; TearDown resets it so the next test does
        // not inherit these folders.
        chat::MediaPathResolver::initialize(dir_.filePath(QStringLiteral("docs")), dir_.filePath(QStringLiteral("cache")));
        db_ = std::make_unique<chat::ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        (void)chat::ChatQueries(*db_)
            .createChat(chat::ChatsCompanion::insert(kVoiceChat, QStringLiteral("direct"), QStringLiteral("[]"),
                                                     QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
            .result();
        chatStore_ = std::make_unique<chat::ChatVoiceNoteStore>(*db_, me_);
        store_ = std::make_unique<RecordingVoiceStore>(*chatStore_);
        // An INI file in the temporary folder starts empty for each test and leaves the user's own
        // settings alone.
        prefs_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        chat::VoiceMessageManager::Dependencies deps;
        // The manager owns what this returns. The fixture keeps QPointers, which turn null when a
        // player is deleted, so a test can see whether an old player is really gone.
        deps.makePlayer = [this] {
            auto player = std::make_unique<SeekCountingPlayer>();
            lastPlayer_ = player.get();
            made_.push_back(player.get());
            ++playersMade_;
            return player;
        };
        deps.store = store_.get();
        deps.decryptor = &decryptor_;
        deps.preferences = prefs_.get();
        manager_ = std::make_unique<chat::VoiceMessageManager>(std::move(deps));
        QObject::connect(manager_.get(), &chat::VoiceMessageManager::stateChanged, manager_.get(),
                         [this](const chat::VoiceMessageState& s) { events_.push_back(s); });
        // Cleared last, so logged() finds nothing that SetUp itself wrote.
        chat::DiagnosticLogBuffer::clear();
    }
    void TearDown() override
    {
        // The manager goes first, while the store, decryptor and preferences it points to still
        // exist.
        manager_.reset();
        // Objects given to deleteLater() would otherwise wait for an event loop that no longer
        // runs; this deletes them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        chat::MediaPathResolver::reset();
    }

    [[nodiscard]] QString voicePath(const QString& name) const
    {
        return dir_.filePath(QStringLiteral("docs/cached_voices/") + name);
    }
    // note("a.wav", 1500) writes 24000 samples, 48044 bytes with the header, and replaces a file
    // of the same name.
    QString note(const QString& name, qint64 ms)
    {
        const QString path = voicePath(name);
        writeFile(path, toneWav(ms));
        return path;
    }
    void storeRow(int n, const QString& sender, const std::function<void(chat::MessagesCompanion&)>& edit = {})
    {
        auto m = chat::MessagesCompanion::insert(voiceId(n), kVoiceChat, sender, QStringLiteral("voice"),
                                                 QStringLiteral("sent"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                 QStringLiteral("[]"));
        m.downloadStatus = std::optional<QString>(QStringLiteral("completed"));
        // Runs after the defaults are set, so a test can override any of them, the download status
        // included.
        if (edit) edit(m);
        (void)chat::MessageQueries(*db_).sendMessage(m).result();
    }
    // Waits for the query and dereferences its result, so the row must have been stored.
    chat::Message row(int n) { return *chat::MessageQueries(*db_).getMessageById(voiceId(n)).result(); }

    // The index of the first event of `type` for `id` at or after `from`, or -1.
    [[nodiscard]] int find(chat::VoiceMessageStateType type, const QString& id, int from = 0) const
    {
        for (int i = from; i < int(events_.size()); ++i)
            if (events_[i].type == type && events_[i].messageId == id) return i;
        return -1;
    }
    // Runs the event loop while it waits, and returns at once if a match is already recorded. To
    // wait for a new event, pass the current events_.size() as from; otherwise an older one
    // satisfies it.
    bool waitFor(chat::VoiceMessageStateType type, const QString& id, int from = 0, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([&] { return find(type, id, from) >= 0; }, timeoutMs);
    }
    // Takes the first error for the id. An empty string means either no error event or one without
    // a text.
    [[nodiscard]] QString errorOf(const QString& id) const
    {
        const int at = find(chat::VoiceMessageStateType::error, id);
        return at < 0 ? QString() : events_[at].error.value_or(QString());
    }
    static bool logged(const QString& text) { return chat::DiagnosticLogBuffer::lines().join(u'\n').contains(text); }

    // Declared first and so destroyed last, after the database and preferences whose files lie
    // inside it.
    QTemporaryDir dir_;
    std::unique_ptr<chat::ChatDatabase> db_;
    chat::FixedChatCurrentUser me_{kVoiceMe};
    std::unique_ptr<chat::ChatVoiceNoteStore> chatStore_;
    std::unique_ptr<RecordingVoiceStore> store_;
    FixedKeyDecryptor decryptor_;
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<chat::VoiceMessageManager> manager_;
    QPointer<SeekCountingPlayer> lastPlayer_;
    std::vector<QPointer<chat::AudioPlayer>> made_;
    // Counts players made and does not fall when one is deleted.
    int playersMade_ = 0;
    std::vector<chat::VoiceMessageState> events_;
};

}  // namespace orvo::test
