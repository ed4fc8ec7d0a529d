// Writes 16-bit PCM samples as a WAV file and measures their level: the RMS
// of each complete 100 ms block in dBFS. The header's sizes are written when
// the file is finished, so a file cut short says it holds no samples rather
// than more than it does. Single-threaded; owned by its recorder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <limits>
#include <optional>

namespace orvo::chat {

class PcmWavWriter {
public:
    // The failure's text, none when the file is ready.
    [[nodiscard]] std::optional<QString> open(const QString& path, int sampleRate, int channels);
    // Little-endian signed 16-bit frames; an odd trailing byte waits for the next call.
    void append(const QByteArray& pcm);
    // The header completed and the file closed; false when a write failed.
    [[nodiscard]] bool finish();

    // Minus infinity for silence or before the first block is complete.
    [[nodiscard]] double levelDbfs() const { return levelDbfs_; }
    [[nodiscard]] qint64 dataBytes() const { return dataBytes_; }
    [[nodiscard]] bool isOpen() const { return file_.isOpen(); }
    [[nodiscard]] QString path() const { return file_.fileName(); }

private:
    void measure(const char* data, qint64 bytes);

    QFile file_;
    QByteArray carry_;
    int sampleRate_ = 16000;
    int channels_ = 1;
    int blockSamples_ = 1600;
    qint64 dataBytes_ = 0;
    int blockFill_ = 0;
    double blockSquares_ = 0;
    double levelDbfs_ = -std::numeric_limits<double>::infinity();
    bool failed_ = false;
};

}  // namespace orvo::chat
