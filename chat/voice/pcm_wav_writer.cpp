/*
 * Turns a stream of PCM chunks into a WAV file: open() writes a header with zero sizes, append()
 * adds whole samples after it and passes the same bytes to measure(), and finish() goes back to
 * overwrite the header with the real sizes. A write that fails midway is only remembered in
 * failed_ and comes out as finish()'s result.
 */
#include "chat/voice/pcm_wav_writer.h"

#include <QtEndian>

#include <cmath>

namespace orvo::chat {

namespace {

constexpr int kHeaderBytes = 44;

QByteArray header(int sampleRate, int channels, quint32 dataBytes)
{
    QByteArray h(kHeaderBytes, '\0');
    char* p = h.data();
    const auto put32 = [p](int at, quint32 v) { qToLittleEndian<quint32>(v, p + at); };
    const auto put16 = [p](int at, quint16 v) { qToLittleEndian<quint16>(v, p + at); };
    memcpy(p, "RIFF", 4);
    // The RIFF size counts what follows its own field: the 44 header bytes less the first 8, plus
    // the data.
    put32(4, 36 + dataBytes);
    memcpy(p + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, quint16(channels));
    put32(24, quint32(sampleRate));
    put32(28, quint32(sampleRate * channels * 2));
    put16(32, quint16(channels * 2));
    put16(34, 16);
    memcpy(p + 36, "data", 4);
    put32(40, dataBytes);
    return h;
}

}  // namespace

std::optional<QString> PcmWavWriter::open(const QString& path, int sampleRate, int channels)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file_.errorString();
    // Counts the samples of all channels together: 16000 Hz in stereo gives 3200 per block.
    blockSamples_ = std::max(1, sampleRate * channels / 10);
    carry_.clear();
    dataBytes_ = 0;
    blockFill_ = 0;
    blockSquares_ = 0;
    levelDbfs_ = -std::numeric_limits<double>::infinity();
    failed_ = false;
    // Placeholder sizes of zero until finish().
    if (file_.write(header(sampleRate, channels, 0)) != kHeaderBytes) return file_.errorString();
    sampleRate_ = sampleRate;
    channels_ = channels;
    return std::nullopt;
}

void PcmWavWriter::append(const QByteArray& pcm)
{
    if (!file_.isOpen() || pcm.isEmpty()) return;
    QByteArray bytes = carry_ + pcm;
    // Clearing the lowest bit keeps whole samples: 5 bytes give 4 to write and 1 to carry, so a
    // sample split between two calls is joined again.
    const qint64 whole = bytes.size() & ~qint64(1);
    carry_ = bytes.mid(whole);
    bytes.truncate(whole);
    if (file_.write(bytes) != bytes.size()) failed_ = true;
    dataBytes_ += bytes.size();
    measure(bytes.constData(), bytes.size());
}

void PcmWavWriter::measure(const char* data, qint64 bytes)
{
    for (qint64 at = 0; at + 1 < bytes; at += 2) {
        const double sample = qFromLittleEndian<qint16>(data + at);
        blockSquares_ += sample * sample;
        if (++blockFill_ < blockSamples_) continue;
        // Full scale is 32768: a block of steady 16384 gives 0.5, about -6 dBFS.
        const double rms = std::sqrt(blockSquares_ / blockFill_) / 32768.0;
        levelDbfs_ = rms > 0 ? 20.0 * std::log10(rms) : -std::numeric_limits<double>::infinity();
        blockFill_ = 0;
        blockSquares_ = 0;
    }
}

bool PcmWavWriter::finish()
{
    if (!file_.isOpen()) return false;
    // Capped so that adding 36 for the RIFF size cannot wrap past 32 bits.
    const quint32 data = quint32(std::min<qint64>(dataBytes_, 0xFFFFFFFFLL - 36));
    const bool ok = !failed_ && file_.seek(0) && file_.write(header(sampleRate_, channels_, data)) == kHeaderBytes &&
                    file_.flush();
    file_.close();
    return ok;
}

}  // namespace orvo::chat
