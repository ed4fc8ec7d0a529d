// Test fixture: a sending user's program with media: the text sending
// user's parts plus storage, the transfer queue, the upload manager and the
// media sender (with a limiter of its own). Media files are made here, at
// test time: noise JPEGs with Qt, video and voice with ffmpeg.
#pragma once

#include "backend/client/storage_client.h"
#include "chat/services/media_message_sender.h"
#include "chat/services/send_limiter.h"
#include "chat/transfer/background_upload_manager.h"
#include "chat/transfer/session_token_source.h"
#include "tests/chat/services/sending_user_fixture.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

namespace orvo::test {
namespace sender_standin {

// Puts the media half of a sending user on top of the inherited text half and makes the files such
// a user sends. MediaUser passes references and raw pointers to its own and SendingUser's parts
// into the upload manager and the media sender, so restartAll() drops and rebuilds these two
// together. A test sends through `media` and then polls the local row with settledMedia().
// MediaFiles stands apart: it writes into the folder it is given and returns the path to pass to a
// send.
struct MediaUser : SendingUser {
    MediaUser(StandinProcess& server, const StandinProcess::User& who, const QString& address = {})
        : SendingUser(server, who, address)
    {
        storage = std::make_unique<backend::StorageClient>(*session);
        transfers = std::make_unique<chat::TransferQueue>(
            chat::TransferQueue::Options{std::chrono::milliseconds(20), std::chrono::milliseconds(200), 16 * 1024 * 1024, 3});
        tokenSource = std::make_unique<chat::SessionTokenSource>(*session);
        transfers->setTokenSource(tokenSource->source());
        (void)settled(data->initializeCurrentUser(user.email, std::nullopt, user.id, user.email));
        // Comes last because it dereferences storage and transfers, which are null until the lines
        // above have run.
        rebuildMedia();
    }
    ~MediaUser()
    {
        // The sender holds a raw pointer to the upload manager, so it goes first; both go before
        // the parts they refer to.
        media.reset();
        uploads.reset();
    }
    // The program started again, media parts included.
    void restartAll()
    {
        // Dropped before restart(), because both refer to SendingUser's parts; rebuildMedia() then
        // takes those pointers afresh.
        media.reset();
        uploads.reset();
        restart();
        rebuildMedia();
    }
    void rebuildMedia()
    {
        // Does nothing on the first build or after restartAll(), where both are already empty; a
        // direct call replaces a live pair in the right order.
        media.reset();
        uploads.reset();
        uploads = std::make_unique<chat::BackgroundUploadManager>(
            chat::BackgroundUploadManager::Parts{*transfers, *session, *rest, *storage, *data, dir.path()});
        settled(uploads->initialize());
        chat::MediaMessageSenderParts parts;
        parts.data = data.get();
        // The lambda reads moduleStarted at each call, so a test can flip the flag on a running
        // sender without rebuilding it.
        parts.crypto = {encryption.get(), groupKeys.get(), [this] { return moduleStarted; }};
        parts.uploads = uploads.get();
        parts.rest = rest.get();
        parts.queries = queries.get();
        parts.pendingQueue = queue.get();
        // The limiter is a plain member that no rebuild touches, so its state carries over a
        // restart.
        parts.limiter = &limiter;
        parts.userId = user.id;
        parts.documentsFolder = dir.path();
        parts.probeTimeoutMs = 3000;
        media = std::make_unique<chat::MediaMessageSender>(parts);
        // The outbox gets a raw pointer, so it must be set again for each newly built sender.
        outbox->setMediaSender(media.get());
    }
    // Waits until the upload and the server row settled one way or the other.
    chat::Message settledMedia(const QString& id)
    {
        // A completed upload alone does not end the wait: "completed" with status "sending" keeps
        // polling, "completed" with "sent" ends it, and a failure on either side ends it at once.
        // A row that does not exist yet also keeps polling.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto m = local(id);
            return m && (m->status == QStringLiteral("failed") || m->uploadStatus == QStringLiteral("failed") ||
                         (m->uploadStatus == QStringLiteral("completed") && m->status != QStringLiteral("sending")));
        }, 90000));
        // After a timeout the test goes on, so an absent row yields an empty Message instead of
        // dereferencing nothing.
        return local(id).value_or(chat::Message{});
    }

    bool moduleStarted = true;
    chat::SendLimiter limiter;
    std::unique_ptr<backend::StorageClient> storage;
    std::unique_ptr<chat::TransferQueue> transfers;
    std::unique_ptr<chat::SessionTokenSource> tokenSource;
    std::unique_ptr<chat::BackgroundUploadManager> uploads;
    std::unique_ptr<chat::MediaMessageSender> media;
};

// Media fixtures, made in `folder`.
struct MediaFiles {
    explicit MediaFiles(const QString& folder) : dir(folder) {}

    // The content is random whatever the name says, so a "clip.mp4" from here is no playable
    // video. The fill works in 32-bit words: 90000 bytes take 22500 of them.
    QString bytes(const QString& name, qsizetype size)
    {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
        return write(name, data);
    }
    // A JPEG of coloured noise: `side` pixels square (about 5 MB at 1800).
    QString jpeg(const QString& name, int side)
    {
        QImage image(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            // RGB32 takes four bytes a pixel, so one scan line is exactly `side` words.
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            QRandomGenerator::global()->fillRange(line, side);
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG", 100));
        return path;
    }
    // A test-pattern MP4 of `seconds` at a bit rate giving about `megabytes`.
    QString video(const QString& name, int seconds, int megabytes)
    {
        const QString path = dir.filePath(name);
        // Megabytes times 8 are megabits, divided by the duration in whole numbers: 10 MB over 4 s
        // gives "20M", 5 MB over 3 s gives "13M". `megabytes * 8` must not be below `seconds`, or
        // the rate becomes "0M".
        const QString rate = QString::number(megabytes * 8 / seconds) + QStringLiteral("M");
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc2=size=1280x720:rate=30:duration=%1").arg(seconds), QStringLiteral("-c:v"),
                QStringLiteral("mpeg4"), QStringLiteral("-b:v"), rate, QStringLiteral("-minrate"), rate,
                QStringLiteral("-maxrate"), rate, QStringLiteral("-bufsize"), rate, path});
        return path;
    }
    // A voice note as recorded: 16-bit mono WAV of a tone.
    QString voice(const QString& name, int seconds)
    {
        const QString path = dir.filePath(name);
        // At 44100 samples of two bytes, a second takes 88200 bytes, so a 2 s note is 176400 bytes
        // plus the header.
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-ac"), QStringLiteral("1"),
                QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path});
        return path;
    }
    QString write(const QString& name, const QByteArray& data)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        // The file closes as the function returns, which flushes the data before the caller uses
        // the path. An existing file of that name has been overwritten.
        return file.fileName();
    }
    // An unreadable file and an empty one both give an empty array.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QDir dir;

private:
    static void ffmpeg(QStringList arguments)
    {
        // Each prepend goes in front of the last, so the command begins "-loglevel error -y".
        // Without "-y" ffmpeg would ask before overwriting an existing file.
        arguments.prepend(QStringLiteral("-y"));
        arguments.prepend(QStringLiteral("error"));
        arguments.prepend(QStringLiteral("-loglevel"));
        QProcess process;
        process.start(QStringLiteral("ffmpeg"), arguments);
        // Also fails when ffmpeg cannot be started, so it has to be on the PATH.
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
};

}  // namespace sender_standin
}  // namespace orvo::test
