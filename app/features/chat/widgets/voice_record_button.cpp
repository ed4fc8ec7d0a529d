#include "app/features/chat/widgets/voice_record_button.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/widgets/voice_bubble_rules.h"
#include "app/features/chat/widgets/voice_note_recorder.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include "chat/utils/logger.h"

#include <QEvent>
#include <QFile>
#include <QHideEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace orvo {

namespace {

const QColor kRecordRed(0xE5, 0x39, 0x35);
constexpr auto kSnackMs = std::chrono::milliseconds(3000);

QVariantAnimation* animation(QObject* parent, double from, double to, int ms, QEasingCurve::Type curve)
{
    auto* a = new QVariantAnimation(parent);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(ms);
    a->setEasingCurve(curve);
    return a;
}

double valueOf(const QVariantAnimation* a) { return a->currentValue().toDouble(); }

}  // namespace

// The slide bar over the composer, the red circle that follows the pointer
// and the lock hint above it; it takes no pointer input (the button keeps
// the press).
class VoiceRecordingOverlay final : public QWidget {
public:
    static constexpr int hintRoom = 96;  // above the cover, for the lock hint
    VoiceRecordingOverlay(const VoiceRecordButton& button, QWidget* parent) : QWidget(parent), button_(button)
    {
        setObjectName(QStringLiteral("voiceRecordingOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    double scale = 1, pulse = 1, lockRise = 0, hintOpacity = 1;
    QRectF bar;     // in own coordinates
    QPointF centre; // of the button at rest

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintBar(QPainter& p, bool mirrored) const;
    void paintCircle(QPainter& p, bool mirrored) const;

    const VoiceRecordButton& button_;
};

void VoiceRecordingOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Right to left the button stands at the left: the bar reads from the other end.
    const bool mirrored = centre.x() < width() / 2.0;
    if (!button_.isLocked()) paintBar(p, mirrored);
    paintCircle(p, mirrored);
}

void VoiceRecordingOverlay::paintBar(QPainter& p, bool mirrored) const
{
    const ThemeData& theme = AppTheme::current();
    const double side = mirrored ? -1 : 1;
    p.setPen(Qt::NoPen);
    p.setBrush(theme.scheme.surface);
    p.drawRoundedRect(bar, 24, 24);
    p.setBrush(kRecordRed);
    const QPointF dot(mirrored ? bar.right() - 20 : bar.left() + 20, bar.center().y());
    p.drawEllipse(dot, 4, 4);
    QFont f = font();
    f.setPixelSize(15);
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(theme.scheme.onSurface);
    const QRectF time = mirrored ? QRectF(dot.x() - 72, bar.top(), 60, bar.height())
                                 : QRectF(dot.x() + 12, bar.top(), 60, bar.height());
    // Absolute alignments: Arabic words would otherwise turn AlignLeft into right.
    p.drawText(time, (mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
               VoiceBubbleRules::recordingText(button_.durationMs()));
    const bool cancel = button_.showsCancelHint();
    const QColor hint = cancel ? theme.scheme.error : theme.scheme.onSurface;
    f.setPixelSize(14);
    f.setWeight(cancel ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(hint);
    // From beside the button towards the time, leaving room for the chevron.
    // The hint keeps clear of the grown circle and moves along with it.
    const double near = centre.x() - side * (VoiceRecordButton::size * 0.75 + 8 - std::min(0.0, button_.slideOffset()));
    // As far as 8 px short of the time, chevron included, on either side.
    const double far = mirrored ? time.left() - 8 : time.left() + 90;
    const QRectF text = mirrored ? QRectF(near, bar.top(), std::max(0.0, far - near - 22), bar.height())
                                 : QRectF(far, bar.top(), std::max(0.0, near - far), bar.height());
    p.setClipRect(mirrored ? QRectF(near - 24, bar.top(), std::max(0.0, bar.right() - near + 24), bar.height())
                           : QRectF(bar.left(), bar.top(), std::max(0.0, near - bar.left()) + 24, bar.height()));
    const QString label = button_.hintText();
    p.drawText(text, (mirrored ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter, label);
    const double advance = QFontMetricsF(f).horizontalAdvance(label);
    const double chevronX = mirrored ? text.left() + advance + 2 : text.right() - advance - 22;
    p.setOpacity(hintOpacity);
    p.drawPixmap(QPointF(chevronX, bar.center().y() - 10),
                 MaterialIcons::cachedPixmap(mirrored ? chat_glyphs::chevronRight : chat_glyphs::chevronLeft, hint, 20));
    p.setOpacity(1);
    p.setClipping(false);
}

void VoiceRecordingOverlay::paintCircle(QPainter& p, bool mirrored) const
{
    const ThemeData& theme = AppTheme::current();
    const double side = mirrored ? -1 : 1;
    // The red circle, grown and pulsing, following the pointer towards the cancel side only.
    const QPointF at = centre + QPointF(side * std::min(0.0, button_.slideOffset()), 0);
    const double r = VoiceRecordButton::size / 2.0 * scale;
    QColor glow = kRecordRed;
    glow.setAlphaF(float(0.25 * (pulse - 0.9) / 0.4));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(at, r * pulse, r * pulse);
    p.setBrush(kRecordRed);
    p.drawEllipse(at, r, r);
    p.drawPixmap(at - QPointF(12, 12), MaterialIcons::cachedPixmap(chat_glyphs::mic, Qt::white, 24));
    if (button_.showsLockHint()) {
        p.setOpacity(lockRise);
        const QPointF hintAt(centre.x(), centre.y() - r - 60 + 20 * (1 - lockRise));
        p.setBrush(theme.scheme.surface);
        p.setPen(QPen(theme.scheme.outline(), 1));
        p.drawEllipse(hintAt, 28, 28);
        p.drawPixmap(hintAt - QPointF(12, 18), MaterialIcons::cachedPixmap(chat_glyphs::lockOpen, theme.scheme.onSurface, 24));
        p.drawPixmap(hintAt - QPointF(9, -4), MaterialIcons::cachedPixmap(chat_glyphs::arrowUpward, theme.scheme.onSurface, 18));
    }
}

VoiceRecordButton::VoiceRecordButton(VoiceNoteRecorder& recorder, VoiceRecordButtonActions actions, QWidget* cover,
                                     QWidget* parent)
    : QWidget(parent), recorder_(recorder), actions_(std::move(actions)), cover_(cover)
{
    MaterialIcons::ensureLoaded();
    setFixedSize(size, size);
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(chat_text::pick("Hold to record", "اضغط مطولًا للتسجيل"));
    // A failed check counts as no permission: the next press asks.
    try {
        hasPermission_ = recorder_.hasPermission();
    } catch (const std::exception& e) {
        chat::Logger::warning(QStringLiteral("Microphone permission check: %1").arg(QString::fromUtf8(e.what())));
    }
    scale_ = animation(this, 1.0, 1.5, 150, QEasingCurve::OutCubic);
    pulse_ = animation(this, 1.0, 1.3, 1500, QEasingCurve::InOutCubic);
    lockRise_ = animation(this, 0.0, 1.0, 200, QEasingCurve::OutCubic);
    for (QVariantAnimation* a : {scale_, pulse_, lockRise_})
        connect(a, &QVariantAnimation::valueChanged, this, &VoiceRecordButton::refreshOverlay);
    // Forth and back: the direction turns at each end.
    connect(pulse_, &QVariantAnimation::finished, this, [this] {
        if (!recording_) return;
        pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                               : QAbstractAnimation::Forward);
        pulse_->start();
    });
    // The recorder is the process's: only a recording this button started is followed.
    connect(&recorder_, &VoiceNoteRecorder::recordingChanged, this, [this](bool on) {
        if (!isVisible() || !mine_) return;
        const bool ended = recording_ && !on;
        recording_ = on;
        // Ended by the recorder itself: the composer leaves its recording state too.
        if (ended) resetGesture();
        refreshOverlay();
    });
    connect(&recorder_, &VoiceNoteRecorder::durationChanged, this, [this](qint64 ms) {
        if (!isVisible() || !mine_) return;
        durationMs_ = ms;
        if (actions_.onDurationChanged) actions_.onDurationChanged(ms);
        refreshOverlay();
    });
    connect(&recorder_, &VoiceNoteRecorder::levelsChanged, this, [this](const QList<double>& levels) {
        if (isVisible() && mine_) levels_ = levels;
    });
}

VoiceRecordButton::~VoiceRecordButton()
{
    // Its conversation closed while recording, held or locked: nothing else
    // could stop the microphone, and the shared recording state would stay
    // busy for the next composer. The note is discarded.
    if (mine_ && recording_) {
        recording_ = false;
        mine_ = false;
        recorder_.cancel();
        if (actions_.onRecordingStop) actions_.onRecordingStop();
    }
    delete overlay_.data();
}

QString VoiceRecordButton::hintText() const
{
    return showCancel_ ? chat_text::pick(releaseText, "حرر للإلغاء") : chat_text::pick(slideText, "اسحب للإلغاء");
}

QWidget* VoiceRecordButton::overlay() const { return overlay_.data(); }

double VoiceRecordButton::screenWidth() const { return window()->width(); }

void VoiceRecordButton::paintEvent(QPaintEvent*)
{
    if (recording_ && !locked_) return;  // the overlay draws the red circle
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawPixmap(QPointF(12, 12), MaterialIcons::cachedPixmap(chat_glyphs::mic, AppTheme::current().scheme.primary, 24));
}

bool VoiceRecordButton::event(QEvent* event)
{
    // A cancelled touch cancels an unlocked recording.
    if (event->type() == QEvent::TouchCancel) {
        held_ = false;
        if (recording_ && !locked_) cancelRecording();
        return true;
    }
    return QWidget::event(event);
}

void VoiceRecordButton::hideEvent(QHideEvent* event)
{
    // Hidden under the press (another page shown): its release will never
    // come, so like a cancelled touch the unlocked recording goes.
    if (recording_ && !locked_ && !event->spontaneous()) {
        held_ = false;
        cancelRecording();
    }
    QWidget::hideEvent(event);
}

void VoiceRecordButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    pointerDown(event->globalPosition());
}

void VoiceRecordButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    pointerMove(event->globalPosition());
}

void VoiceRecordButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    pointerUp();
}

void VoiceRecordButton::pointerDown(QPointF at)
{
    dragStart_ = at;
    if (processing_ || requestingPermission_ || locked_) return;
    // The release of the hold never came (the pointer was taken elsewhere): this
    // press holds the running note again. Starting anew would be refused, and
    // the refusal would leave the note running with nothing to stop it.
    if (recording_ && mine_) {
        held_ = true;
        showCancel_ = false;
        slideOffset_ = 0;
        refreshOverlay();
        return;
    }
    if (hasPermission_) startRecording();
    else requestPermission();
}

void VoiceRecordButton::startRecording()
{
    if (processing_) return;
    processing_ = true;
    held_ = true;
    releasedEarly_ = false;
    mine_ = true;
    // Vibration is a no-op on the desktop.
    recorder_.stopPlayback();
    QPointer<VoiceRecordButton> self(this);
    recorder_.start(this, [this, self](std::optional<QString> error) {
        if (!self) return;
        processing_ = false;
        if (error) {
            held_ = false;
            mine_ = false;
            EnhancedSnackBar::showError(window(), chat_text::voiceError(*error), kSnackMs);
            return;
        }
        durationMs_ = 0;
        levels_.clear();
        recording_ = true;
        showLockHint_ = true;
        showCancel_ = false;
        slideOffset_ = 0;
        if (actions_.onRecordingStart) actions_.onRecordingStart();
        runAnimations(true);
        refreshOverlay();
        // Let go while starting: nothing holds the recording any more.
        if (releasedEarly_) {
            releasedEarly_ = false;
            stopRecordingAndSend();
        }
    });
}

void VoiceRecordButton::requestPermission()
{
    if (requestingPermission_) return;
    requestingPermission_ = true;
    recorder_.requestPermission(this, [this](std::optional<bool> granted) {
        requestingPermission_ = false;
        if (!granted) {
            chat::Logger::warning(QStringLiteral("Microphone permission request failed"));
            return;
        }
        hasPermission_ = *granted;
        if (!hasPermission_) EnhancedSnackBar::showError(window(), chat_text::voiceError(QString::fromLatin1(permissionText)), kSnackMs);
    });
}

void VoiceRecordButton::pointerMove(QPointF at)
{
    if (!recording_ || locked_) return;
    // Towards the field is "left": mirrored on a right-to-left screen, where the button stands at the left.
    const double dx = (isRightToLeft() ? -1 : 1) * (at.x() - dragStart_.x());
    const double dy = dragStart_.y() - at.y();
    slideOffset_ = dx;
    showCancel_ = dx < -cancelLine;
    if (dx < -(screenWidth() / 2)) {
        cancelRecording();
        return;
    }
    if (dy > lockLine) {
        lock();
        return;
    }
    refreshOverlay();
}

void VoiceRecordButton::lock()
{
    locked_ = true;
    showLockHint_ = false;
    showCancel_ = false;
    slideOffset_ = 0;
    if (actions_.onRecordingLocked) actions_.onRecordingLocked();
    QPointer<VoiceRecordButton> self(this);
    if (actions_.onLockedActionsReady) {
        actions_.onLockedActionsReady([self] { if (self) self->sendRecording(); },
                                      [self] { if (self) self->cancelRecordingExternal(); });
    }
    refreshOverlay();
    update();
}

void VoiceRecordButton::pointerUp()
{
    const bool wasHeld = held_;
    held_ = false;
    if (locked_) return;
    if (processing_ && wasHeld && !recording_) {
        releasedEarly_ = true;
        return;
    }
    if (showCancel_) cancelRecording();
    else if (recording_) stopRecordingAndSend();
}

void VoiceRecordButton::stopRecordingAndSend()
{
    if (!recording_ || processing_) return;
    processing_ = true;
    if (durationMs_ < shortestMs) {
        processing_ = false;
        cancelRecording();
        return;
    }
    runAnimations(false);
    const QString duration = VoiceBubbleRules::recordingText(durationMs_);
    QList<double> levels;
    levels.reserve(levels_.size());
    for (double v : levels_) levels.append(std::round(v * 100) / 100);
    recording_ = false;
    recorder_.stop(this, [this, duration, levels](std::optional<QString> path) {
        processing_ = false;
        if (!path) return;
        if (isVisible() && actions_.onSendVoice) return actions_.onSendVoice(*path, duration, levels);
        // Not sent: the note would stay behind in the voice folder unseen.
        QFile::remove(*path);
        chat::Logger::info(QStringLiteral("RECORDING: a stopped note had nobody to send it; deleted"));
    });
    resetGesture();
}

void VoiceRecordButton::cancelRecording()
{
    if (!recording_) return;
    runAnimations(false);
    recording_ = false;  // before the recorder's own notice of the end
    recorder_.cancel();
    resetGesture();
}

void VoiceRecordButton::resetGesture()
{
    mine_ = false;
    locked_ = false;
    showLockHint_ = false;
    showCancel_ = false;
    slideOffset_ = 0;
    if (actions_.onRecordingStop) actions_.onRecordingStop();
    refreshOverlay();
    update();
}

void VoiceRecordButton::sendRecording()
{
    if (recording_ && locked_) stopRecordingAndSend();
}

void VoiceRecordButton::cancelRecordingExternal()
{
    if (recording_ && locked_) cancelRecording();
}

void VoiceRecordButton::runAnimations(bool forward)
{
    if (forward) {
        scale_->setDirection(QAbstractAnimation::Forward);
        scale_->start();
        pulse_->setDirection(QAbstractAnimation::Forward);
        pulse_->start();
        lockRise_->setDirection(QAbstractAnimation::Forward);
        lockRise_->start();
        return;
    }
    pulse_->stop();
    for (QVariantAnimation* a : {scale_, lockRise_}) {
        if (a->state() == QAbstractAnimation::Running || valueOf(a) > a->startValue().toDouble()) {
            a->setDirection(QAbstractAnimation::Backward);
            if (a->state() != QAbstractAnimation::Running) a->start();
        }
    }
}

void VoiceRecordButton::refreshOverlay()
{
    const bool shown = recording_ && !locked_;
    if (!shown) {
        if (overlay_) overlay_->hide();
        update();
        return;
    }
    QWidget* top = window();
    if (!overlay_ || overlay_->parentWidget() != top) {
        delete overlay_.data();
        overlay_ = new VoiceRecordingOverlay(*this, top);
    }
    QWidget* cover = cover_ ? cover_.data() : parentWidget();
    const QRect covered(cover->mapTo(top, QPoint(0, 0)), cover->size());
    const int room = VoiceRecordingOverlay::hintRoom;
    overlay_->setGeometry(covered.adjusted(0, -room, 0, 0));
    const QPointF centre = QPointF(mapTo(top, rect().center())) - QPointF(overlay_->pos()) + QPointF(0.5, 0.5);
    overlay_->centre = centre;
    overlay_->bar = QRectF(8, room + (covered.height() - size) / 2.0, overlay_->width() - 16, size);
    overlay_->scale = valueOf(scale_);
    overlay_->pulse = pulse_->state() == QAbstractAnimation::Running ? valueOf(pulse_) : 1.0;
    overlay_->lockRise = valueOf(lockRise_);
    overlay_->hintOpacity = showCancel_ ? 0.3 : 1.0;
    overlay_->show();
    overlay_->raise();
    overlay_->update();
    update();
}

}  // namespace orvo
