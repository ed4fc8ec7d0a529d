// Whether a voice recording is under way: true from the moment a start is
// tried until the recording ends, is cancelled or fails. Process-wide, on the
// UI thread; the playback router and the composer follow it.
#pragma once

#include <QObject>

namespace orvo::chat {

class VoiceRecordingActive final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] static VoiceRecordingActive& instance();

    [[nodiscard]] bool value() const { return value_; }
    void set(bool active)
    {
        if (active == value_) return;
        value_ = active;
        emit changed(active);
    }

signals:
    void changed(bool active);

private:
    bool value_ = false;
};

}  // namespace orvo::chat
