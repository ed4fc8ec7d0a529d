// Voice note files made by the tests: 16-bit mono WAV tones of a given
// length, and the hostile files (random bytes, a cut-off M4A, a WAV header
// that claims 2 GB). Header-only.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QtEndian>

#include <cmath>

namespace orvo::test {

inline QByteArray wavHeader(int sampleRate, quint32 dataBytes)
{
    QByteArray h(44, '\0');
    char* p = h.data();
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(36 + dataBytes, p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(1, p + 22);
    qToLittleEndian<quint32>(quint32(sampleRate), p + 24);
    qToLittleEndian<quint32>(quint32(sampleRate * 2), p + 28);
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, p + 40);
    return h;
}

// A 440 Hz tone at half scale.
inline QByteArray toneWav(qint64 ms, int sampleRate = 16000)
{
    const qint64 samples = sampleRate * ms / 1000;
    QByteArray pcm(int(samples * 2), '\0');
    for (qint64 i = 0; i < samples; ++i) {
        const auto v = qint16(16000 * std::sin(2 * M_PI * 440.0 * double(i) / sampleRate));
        qToLittleEndian<qint16>(v, pcm.data() + 2 * i);
    }
    return wavHeader(sampleRate, quint32(pcm.size())) + pcm;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray randomBytes(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, '\0');
    for (char& b : bytes) b = char(random.bounded(256));
    // A first byte of 0xFF could read as an MPEG frame; these are plain noise.
    bytes[0] = 0x13;
    return bytes;
}

// The first part of a real M4A, cut off in the middle.
inline QByteArray truncatedM4a(const QByteArray& whole) { return whole.left(whole.size() / 2); }

// A real second of tone whose header says the data is 2 GB long.
inline QByteArray wavClaiming2Gb()
{
    QByteArray bytes = toneWav(1000);
    qToLittleEndian<quint32>(0x80000000u, bytes.data() + 40);
    qToLittleEndian<quint32>(0x80000024u, bytes.data() + 4);
    return bytes;
}

}  // namespace orvo::test
