#include "app/widgets/notification_card.h"

#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <limits>

#include <algorithm>

namespace orvo {

namespace {
// A long run without spaces (a saved file's path) may break after its
// separators, and a run with none (a name typed as one word) every few
// characters: a label wraps only between words, and a word longer than its
// line was cut at the card's edge. The message itself is unchanged.
QString breakableLongRuns(const QString& message)
{
    static const QRegularExpression longRun(QStringLiteral("\\S{31,}"));
    constexpr int kMostUnbroken = 20;
    QString shown;
    qsizetype at = 0;
    for (auto runs = longRun.globalMatch(message); runs.hasNext();) {
        const QRegularExpressionMatch run = runs.next();
        shown += message.mid(at, run.capturedStart() - at);
        int unbroken = 0;
        for (const QChar c : run.captured()) {
            // Never inside a character's pair of halves or before its marks.
            if (unbroken >= kMostUnbroken && !c.isLowSurrogate() && !c.isMark()) {
                shown += QChar(0x200B);
                unbroken = 0;
            }
            shown += c;
            ++unbroken;
            if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('-')) {
                shown += QChar(0x200B);
                unbroken = 0;
            }
        }
        at = run.capturedEnd();
    }
    return shown + message.mid(at);
}

QList<QPointer<QWidget>>& keptClearParts()
{
    static QList<QPointer<QWidget>> parts;
    return parts;
}
}  // namespace

void NotificationCard::keepClearOf(QWidget* part)
{
    QList<QPointer<QWidget>>& parts = keptClearParts();
    parts.removeAll(nullptr);  // those gone since
    if (!parts.contains(part)) parts << part;
}

NotificationCard::NotificationCard(QWidget* overlay, const QString& message, const QIcon& icon,
                                   const QColor& background, const QString& actionLabel,
                                   std::function<void()> onAction)
    : QWidget(overlay),
      message_(message),
      background_(background),
      // The message is white: a light kind's colour (the warning's amber, the
      // success green) is darkened in its own hue until white reads on it.
      painted_(readableTone(background, Qt::white)),
      onAction_(std::move(onAction))
{
    setObjectName(QStringLiteral("notificationCard"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    buildContent(icon, actionLabel);

    // Inside the window even when it is narrower than the card would be.
    const int room = std::max(1, overlay->width() - 2 * kMargin);
    const int width = std::min(std::clamp(sizeHint().width(), kMinWidth, kMaxWidth), room);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    resize(width, std::max(height, minimumSizeHint().height()));

    overlay->installEventFilter(this);
    for (const QPointer<QWidget>& part : keptClearParts()) {
        if (!part || !overlay->isAncestorOf(part)) continue;
        keptClear_ << part;
        part->installEventFilter(this);  // a drawer that widens or hides moves the card along
    }
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(kSlideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // A short slide within the margin: the card is never cut by the window's edge.
    slide_->setStartValue(kMargin);
    slide_->setEndValue(0);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        slideOffset_ = value.toInt();
        place();
    });
    slideOffset_ = kMargin;
    place();
    raise();
    show();
    slide_->start();
}

void NotificationCard::buildContent(const QIcon& icon, const QString& actionLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 8, 12);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(24, 24));
    iconLabel->setFixedSize(24, 24);
    row->addWidget(iconLabel, 0, Qt::AlignTop);

    auto* text = new QLabel(breakableLongRuns(message_), this);
    text->setObjectName(QStringLiteral("notificationMessage"));
    // Heard as written, without the break marks.
    text->setAccessibleName(message_);
    // Messages carry names from elsewhere (a sender's file, a contact): never markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: white; font-size: 14px; font-weight: 500;"));
    row->addWidget(text, 1);

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("notificationClose"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, Qt::white, 18));
    close->setIconSize(QSize(18, 18));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QToolButton { padding: 2px; border: none; background: transparent; }"));
    connect(close, &QToolButton::clicked, this, &NotificationCard::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(row);

    if (actionLabel.isEmpty()) return;
    auto* action = new QPushButton(actionLabel, this);
    action->setObjectName(QStringLiteral("notificationAction"));
    action->setCursor(Qt::PointingHandCursor);
    action->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: 700; font-size: 13px;"
                                         " background-color: rgba(255, 255, 255, 51); border: none;"
                                         " border-radius: 6px; padding: 6px 12px; }"));
    connect(action, &QPushButton::clicked, this, [this] {
        // The callback may show another card; dismissing this one after it
        // must leave that new card alone.
        if (onAction_) onAction_();
        dismiss();
    });
    auto* actionRow = new QHBoxLayout;
    actionRow->addStretch(1);
    actionRow->addWidget(action);
    column->addLayout(actionRow);
}

QPoint NotificationCard::restingPosition() const
{
    const QWidget* overlay = parentWidget();
    const int x = overlay->width() - width() - kMargin;
    int y = overlay->height() - height() - kMargin;
    // In a dialog the card rises above every button it would cover, so the
    // answer stays in reach while the card is read (at worst it rests at the top).
    if (!overlay->inherits("QDialog")) {
        // Beside the navigation, never over it: on a right-to-left window it
        // stands at the right edge, where the card would cover its foot.
        int clearX = x;
        for (const QPointer<QWidget>& part : keptClear_) {
            if (!part || !part->isVisibleTo(overlay)) continue;
            const QRect area(part->mapTo(overlay, QPoint(0, 0)), part->size());
            if (!area.intersects(QRect(clearX, y, width(), height()))) continue;
            clearX = area.center().x() > overlay->width() / 2 ? area.left() - width() - kMargin
                                                              : area.right() + 1 + kMargin;
        }
        // A window too narrow for both keeps the card whole inside it.
        return {std::clamp(clearX, 0, std::max(0, overlay->width() - width())), y};
    }
    QList<QRect> buttons;
    for (const QAbstractButton* button : overlay->findChildren<QAbstractButton*>()) {
        if (isAncestorOf(button) || !button->isVisibleTo(overlay)) continue;
        buttons << QRect(button->mapTo(overlay, QPoint(0, 0)), button->size());
    }
    for (bool moved = true; moved && y > kMargin;) {
        moved = false;
        const QRect card(x, y, width(), height());
        for (const QRect& button : buttons) {
            if (!button.intersects(card)) continue;
            y = button.top() - height() - kMargin / 2;
            moved = true;
        }
    }
    return {x, std::max(kMargin / 2, y)};
}

void NotificationCard::place()
{
    move(restingPosition() + QPoint(slideOffset_, 0));
}

void NotificationCard::dismiss()
{
    if (dismissed_) return;
    dismissed_ = true;
    hide();
    deleteLater();
    emit dismissed();
}

bool NotificationCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    if (watched != parentWidget() && watched->isWidgetType()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide) place();
    }
    return QWidget::eventFilter(watched, event);
}

void NotificationCard::setDurationMs(int ms)
{
    durationMs_ = ms;
    // A window that never paints it (hidden, minimised) still lets it go;
    // one meant to stay until used needs no such end.
    if (ms > 0 && ms <= std::numeric_limits<int>::max() - kUnpaintedGraceMs)
        QTimer::singleShot(ms + kUnpaintedGraceMs, this, &NotificationCard::timeUp);
}

void NotificationCard::paintEvent(QPaintEvent*)
{
    if (!painted_once_ && durationMs_ > 0) {
        painted_once_ = true;
        QTimer::singleShot(durationMs_, this, &NotificationCard::timeUp);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, painted_);
}

}  // namespace orvo

#include "moc_notification_card.cpp"
