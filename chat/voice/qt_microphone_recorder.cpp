/*
 * Records the default input into a WAV file: start() opens the device and the writer, readyRead
 * moves waiting samples into the writer through drain(), and stop() takes the last of them, closes
 * the file and returns its path. A non-null source_ means a recording is in progress, which
 * start(), stop() and the destructor go by.
 */
#include "chat/voice/qt_microphone_recorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>

namespace orvo::chat {

QtMicrophoneRecorder::QtMicrophoneRecorder(QObject* parent) : QObject(parent) {}

QtMicrophoneRecorder::~QtMicrophoneRecorder()
{
    if (source_) (void)stop();
}

bool QtMicrophoneRecorder::hasInputDevice() { return !QMediaDevices::audioInputs().isEmpty(); }

std::optional<QString> QtMicrophoneRecorder::start(const QString& path, const RecordingSettings& settings)
{
    if (source_) return QStringLiteral("recorder already started");
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return QStringLiteral("No audio recording device");
    QAudioFormat format;
    format.setSampleRate(settings.sampleRate);
    format.setChannelCount(settings.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return QStringLiteral("input device %1 cannot record 16-bit mono at %2 Hz")
            .arg(device.description())
            .arg(settings.sampleRate);
    // Opened after the device and format checks, because opening truncates whatever lies at the
    // path.
    if (auto error = writer_.open(path, settings.sampleRate, settings.channels)) return error;
    source_ = std::make_unique<QAudioSource>(device, format);
    input_ = source_->start();
    if (!input_ || source_->error() != QAudio::NoError) {
        const int error = int(source_->error());
        source_.reset();
        (void)writer_.finish();
        QFile::remove(path);
        return QStringLiteral("audio input failed to start (error %1)").arg(error);
    }
    connect(input_.data(), &QIODevice::readyRead, this, &QtMicrophoneRecorder::drain);
    return std::nullopt;
}

void QtMicrophoneRecorder::drain()
{
    // The device belongs to the source, so this pointer turns null when the source is destroyed.
    if (input_) writer_.append(input_->readAll());
}

std::optional<double> QtMicrophoneRecorder::levelDbfs()
{
    // No value means no recording or a device error; silence is a value, minus infinity.
    if (!source_ || source_->error() != QAudio::NoError) return std::nullopt;
    return writer_.levelDbfs();
}

std::optional<QString> QtMicrophoneRecorder::stop()
{
    if (!source_) return std::nullopt;
    // Samples not yet read would be lost with the source, so they are fetched before it stops.
    drain();
    source_->stop();
    source_.reset();
    const QString path = writer_.path();
    if (!writer_.finish()) return std::nullopt;
    return path;
}

}  // namespace orvo::chat
