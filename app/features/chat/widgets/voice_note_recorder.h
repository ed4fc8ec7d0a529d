// What the record button asks of the recorder: permission, an answered
// start and stop, a cancel that deletes the file, stopping a playing note
// before a recording starts, and the recording state, whole seconds and
// levels as they come. `ServiceVoiceNoteRecorder` is the program's, over the
// process's recording service and voice player; tests give their own. UI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvo::chat {
class VoiceMessageManager;
class VoiceRecordingService;
}

namespace orvo {

class VoiceNoteRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool hasPermission() = 0;
    // `done` gets the answer, or none when asking failed; never after `context` is gone.
    virtual void requestPermission(QObject* context, std::function<void(std::optional<bool> granted)> done) = 0;
    // `done` gets none once recording, else the failure's text.
    virtual void start(QObject* context, std::function<void(std::optional<QString> error)> done) = 0;
    // `done` gets the file of a valid recording, or none.
    virtual void stop(QObject* context, std::function<void(std::optional<QString> path)> done) = 0;
    // Stops and deletes the file; nothing is answered.
    virtual void cancel() = 0;
    // Run before a recording starts: a playing voice note stops.
    virtual void stopPlayback() = 0;

signals:
    void recordingChanged(bool recording);
    void durationChanged(qint64 ms);
    void levelsChanged(const QList<double>& levels);
};

class ServiceVoiceNoteRecorder final : public VoiceNoteRecorder {
public:
    // Both must outlive it; none: the process-wide ones.
    explicit ServiceVoiceNoteRecorder(chat::VoiceRecordingService* service = nullptr,
                                      chat::VoiceMessageManager* player = nullptr, QObject* parent = nullptr);

    bool hasPermission() override;
    void requestPermission(QObject* context, std::function<void(std::optional<bool>)> done) override;
    void start(QObject* context, std::function<void(std::optional<QString>)> done) override;
    void stop(QObject* context, std::function<void(std::optional<QString>)> done) override;
    void cancel() override;
    void stopPlayback() override;

private:
    // The process-wide ones are made on first use, not with every composer.
    [[nodiscard]] chat::VoiceRecordingService& service();

    chat::VoiceRecordingService* service_;
    chat::VoiceMessageManager* player_;
    bool wired_ = false;
};

}  // namespace orvo
