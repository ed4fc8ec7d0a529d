/*
 * Lays out icon, spinner and caption as child widgets of a push button whose own text and icon
 * stay unset, so the spinner can take the icon's place beside an unchanged caption. Busy and
 * enabled are separate states: setBusy swaps the two pictures, while an enabled change recolours
 * all three parts through paintIcon.
 */
#include "app/features/sync_screens/widgets/busy_button.h"

#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace orvo {

BusyButton::BusyButton(const QString& label, char16_t icon, Look look, QWidget* parent)
    : QPushButton(parent), look_(look), icon_(icon)
{
    if (look == Look::filled) SyncScreenLook::styleFilled(this);
    else SyncScreenLook::styleOutlined(this);
    setAutoDefault(false);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 6, 16, 6);
    row_->setSpacing(8);
    row_->addStretch(1);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(18, 18);
    spinner_ = new BusySpinner(16, this);
    spinner_->hide();
    text_ = new QLabel(label, this);
    text_->setObjectName(QStringLiteral("busyButtonLabel"));
    QFont font = text_->font();
    font.setWeight(QFont::DemiBold);
    text_->setFont(font);
    // The three children ignore the mouse, so a press on the caption or the icon lands on the
    // button itself.
    for (QWidget* w : {static_cast<QWidget*>(iconLabel_), static_cast<QWidget*>(spinner_), static_cast<QWidget*>(text_)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->addWidget(w);
    }
    row_->addStretch(1);
    paintIcon();
}

void BusyButton::setLabel(const QString& label)
{
    if (text_->text() == label) return;
    text_->setText(label);
    updateGeometry();
    // Assistive tools read the caption: the name derived at its showing
    // would otherwise keep "Syncing…" after the run has ended.
    AccessibleNames::refresh(this);
}

QString BusyButton::label() const { return text_->text(); }

void BusyButton::setBusy(bool busy)
{
    if (busy == busy_) return;
    busy_ = busy;
    // The row skips hidden widgets, so only one of the two takes up room at a time.
    iconLabel_->setVisible(!busy);
    spinner_->setVisible(busy);
}

QSize BusyButton::sizeHint() const
{
    // The button's own text is empty, so the size comes from the row: a row 30 pixels high gives
    // 40, one of 52 stays 52.
    return row_->sizeHint().expandedTo(QSize(0, 40));
}

void BusyButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // isEnabled already gives the new state here, so foreground picks the matching strength.
    if (event->type() == QEvent::EnabledChange) paintIcon();
}

QColor BusyButton::foreground() const
{
    const ThemeData& theme = AppTheme::current();
    QColor color = look_ == Look::filled ? theme.scheme.onPrimary : theme.scheme.primary;
    if (!isEnabled()) color.setAlphaF(0.6);
    return color;
}

void BusyButton::paintIcon()
{
    const QColor color = foreground();
    iconLabel_->setPixmap(MaterialIcons::pixmap(icon_, color, 18, devicePixelRatioF()));
    spinner_->setColor(color);
    // The application's style sheet colours labels; this one takes the button's colour.
    text_->setStyleSheet(QStringLiteral("QLabel{color:rgba(%1,%2,%3,%4);background:transparent}")
                             .arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF()));
}

}  // namespace orvo

#include "moc_busy_button.cpp"
