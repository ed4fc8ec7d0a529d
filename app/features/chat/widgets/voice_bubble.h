// A voice note's bubble inside the conversation list's row: the round play
// control (a ring with a cross while it uploads or downloads), the waveform
// with the played part, the speed chip, the length and time with the
// delivery mark or "SEND", and the download percentage. Laid out once with
// the row; what changes while a note plays (progress, play or pause, speed)
// is read from the host at paint time, so a position update repaints the
// row without laying it out again. UI thread.
#pragma once

#include "app/features/chat/widgets/voice_bubble_rules.h"

#include "chat/database/tables/messages_tables.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace orvo {

enum class VoiceAction { none, play, pause, retrySend, retryDownload, cancelUpload, cancelDownload, cycleSpeed, seek, resend };

// What the bubbles read of playback and where their taps go; the screen's is `VoiceBubbleController`.
class VoiceBubbleHost {
public:
    virtual ~VoiceBubbleHost() = default;
    // The progress the message's bubble shows: 0 unless it is the loaded note.
    [[nodiscard]] virtual double shownProgress(const QString& messageId) const = 0;
    [[nodiscard]] virtual bool isPlaying(const QString& messageId) const = 0;
    [[nodiscard]] virtual double speed() const = 0;
    // The note's levels: cached by id, read from the stored text once.
    [[nodiscard]] virtual QList<double> levels(const QString& messageId, const std::optional<QString>& text) = 0;
    virtual void act(const QString& messageId, VoiceAction action, double fraction) = 0;
};

class VoiceBubble {
public:
    static constexpr double padX = 12;
    static constexpr double padY = 10;
    static constexpr double control = 40;
    static constexpr double gap = 10;
    static constexpr double chipWidth = 38;
    static constexpr double rowHeight = 16;

    // `left` and `top` place the bubble in the row; `width` is the bubble's width limit;
    // `above` is the height kept over the play row (a reply's quoted strip).
    VoiceBubble(const chat::Message& message, bool own, double left, double top, double width, VoiceBubbleHost* host,
                double above = 0);

    [[nodiscard]] const QRectF& rect() const { return rect_; }
    [[nodiscard]] const QRectF& controlRect() const { return control_; }
    [[nodiscard]] const QRectF& waveformRect() const { return waveform_; }
    [[nodiscard]] const QRectF& speedRect() const { return chip_; }
    [[nodiscard]] const QRectF& sendRect() const { return send_; }
    [[nodiscard]] const QList<double>& bars() const { return bars_; }
    [[nodiscard]] bool isSending() const { return sending_; }
    [[nodiscard]] QString durationText() const { return duration_; }
    [[nodiscard]] VoicePlayControl playControl() const;
    // The fill of an own note still on its way (grey); none: the usual bubble colour.
    [[nodiscard]] std::optional<QColor> fill(bool dark) const;

    // In row coordinates; `none` outside the bubble's active parts.
    [[nodiscard]] VoiceAction actionAt(QPointF at) const;
    // The seek fraction of a pointer at `x` (row coordinates).
    [[nodiscard]] double seekFraction(double x) const;

    // `fill`: the bubble's own colour, the SEND chip's label.
    void paint(QPainter& painter, const QColor& text, const QColor& fill, const QString& timeText) const;

    // Tap names carried by the row's hit.
    [[nodiscard]] static QString actionName(VoiceAction action);
    [[nodiscard]] static VoiceAction actionFromName(const QString& name);

private:
    void paintControl(QPainter& painter, const QColor& text) const;
    void paintRow(QPainter& painter, const QColor& text, const QColor& fill, const QString& timeText) const;

    chat::Message message_;
    bool own_ = false;
    VoiceBubbleHost* host_ = nullptr;
    bool sending_ = false;
    QString duration_;
    QString percent_;
    VoiceMark mark_ = VoiceMark::none;
    QRectF rect_, control_, percentRect_, waveform_, chip_, row_, send_;
    QRectF lengthRow_;  // narrow: the length above the time
    QList<double> bars_;
};

}  // namespace orvo
