#include "app/features/pos/widgets/cash_session_overlay.h"

#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/app_icon.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPaintEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

#include <algorithm>

namespace orvo {

namespace {

constexpr int kOverlayCardWidth = 360;

}  // namespace

CashSessionOverlay::CashSessionOverlay(std::function<void()> onStartSession, QWidget* parent)
    : QWidget(parent), onStartSession_(std::move(onStartSession))
{
    setObjectName(QStringLiteral("cashSessionOverlay"));
    // Every click lands here, never on the till beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    buildCard();
    auto* effect = new QGraphicsOpacityEffect(card_);
    effect->setOpacity(1.0);
    card_->setGraphicsEffect(effect);
    fade_ = new QPropertyAnimation(effect, "opacity", this);
    fade_->setDuration(kFadeMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
}

void CashSessionOverlay::buildCard()
{
    const ThemeData& theme = AppTheme::current();
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("cashSessionCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#cashSessionCard { background: %1; border-radius: 16px; }")
                             .arg(theme.scheme.surface.name()));
    card_->setFixedWidth(kOverlayCardWidth);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);

    auto* brand = new QHBoxLayout;
    brand->addStretch(1);
    auto* icon = new QLabel(card_);
    icon->setPixmap(AppIcon::pixmap(48, devicePixelRatioF()));
    auto* mark = new QLabel(QStringLiteral("orvo"), card_);
    mark->setStyleSheet(QStringLiteral("color: %1; font-weight: 800; font-size: 28px; letter-spacing: 2px;")
                            .arg(theme.scheme.primary.name()));
    brand->addWidget(icon);
    brand->addWidget(mark);
    brand->addStretch(1);
    column->addLayout(brand);

    auto* badge = new QLabel(card_);
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 32px;").arg(tint.name(QColor::HexArgb)));
    badge->setPixmap(MaterialIcons::icon(till_icon::payment, theme.scheme.primary, 32).pixmap(32, 32));
    column->addWidget(badge, 0, Qt::AlignHCenter);

    title_ = new QLabel(card_);
    title_->setProperty("textStyle", QStringLiteral("titleLarge"));
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    line_ = new QLabel(card_);
    line_->setWordWrap(true);
    line_->setAlignment(Qt::AlignCenter);
    line_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
    column->addWidget(line_);

    start_ = new QPushButton(MaterialIcons::icon(till_icon::playArrow, theme.scheme.onPrimary, 20), QString(), card_);
    start_->setObjectName(QStringLiteral("overlayStartSession"));
    start_->setMinimumHeight(44);
    // Reached by Tab, the one stop while the cover shows; it takes no click's focus.
    start_->setFocusPolicy(Qt::TabFocus);
    connect(start_, &QPushButton::clicked, this, [this] {
        if (onStartSession_) onStartSession_();
    });
    column->addWidget(start_);
    setTexts();
}

void CashSessionOverlay::setTexts()
{
    title_->setText(tillText("Start Session", "بدء الجلسة"));
    line_->setText(tillText("Open a session to begin processing sales", "افتح جلسة للبدء بمعالجة المبيعات"));
    start_->setText(tillText("Start Session", "بدء الجلسة"));
    card_->adjustSize();
}

void CashSessionOverlay::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The language may change while the cover shows.
    if (event->type() == QEvent::LanguageChange && card_) {
        setTexts();
        card_->move((width() - card_->width()) / 2, std::max(0, (height() - card_->height()) / 2));
    }
}

bool CashSessionOverlay::isSettled() const
{
    return fade_->state() == QAbstractAnimation::Stopped;
}

void CashSessionOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // 70 % black, in bands: Qt's raster engine hands a translucent fill of
    // 96 lines or more to its thread pool and waits for it, every repaint of
    // the till beneath.
    constexpr int kBand = 64;
    const QRect dirty = event->rect();
    for (int top = dirty.top(); top <= dirty.bottom(); top += kBand)
        painter.fillRect(QRect(dirty.left(), top, dirty.width(), std::min(kBand, dirty.bottom() + 1 - top)), QColor(0, 0, 0, 178));
}

void CashSessionOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    raise();
    coverSiblings(true);
    fade_->stop();
    fade_->start();
}

void CashSessionOverlay::hideEvent(QHideEvent* event)
{
    coverSiblings(false);
    QWidget::hideEvent(event);
}

// What the cover hides is out of the keyboard's reach too (Tab went on
// through the till's controls beneath it): while it shows, Tab and
// Shift+Tab pass the stops beneath it by.
void CashSessionOverlay::coverSiblings(bool cover)
{
    if (cover) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

bool CashSessionOverlay::covers(const QWidget* widget) const
{
    return widget && parentWidget() && parentWidget()->isAncestorOf(widget) && !isAncestorOf(widget);
}

bool CashSessionOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The key goes to the focused control, or to the window while none has the focus.
    const bool toFocus = watched == QApplication::focusWidget() || (!QApplication::focusWidget() && watched == window());
    if (event->type() != QEvent::KeyPress || !isVisible() || !toFocus) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool backtab = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
    auto* from = static_cast<QWidget*>(watched);
    if ((!tab && !backtab) || from->window() != window()) return false;
    const auto stop = [this](const QWidget* w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
               w->window() == window();
    };
    // The stop Tab would reach; only one beneath the cover is passed by.
    QWidget* next = from;
    bool passed = false;
    do {
        next = backtab ? next->previousInFocusChain() : next->nextInFocusChain();
        if (next && stop(next) && covers(next)) passed = true;
    } while (next && next != from && (!stop(next) || covers(next)));
    if (!passed || !next) return false;
    // The cover's own button may be the only stop left: the keys stay there.
    if (next != from) next->setFocus(backtab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

void CashSessionOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, std::max(0, (height() - card_->height()) / 2));
}

}  // namespace orvo

#include "moc_cash_session_overlay.cpp"
