/*
 * A clickable frame whose labels are created empty by the constructor and filled by the long
 * show(). That call can be repeated and sets every text, icon and colour anew, so nothing is left
 * from the previous state. It does not make the widget visible; that stays with QFrame::show.
 */
#include "app/features/nursery/widgets/event_badge.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvo {

EventBadge::EventBadge(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("eventBadge"));
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 10, 2);
    row->setSpacing(8);
    icon_ = new QLabel(this);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    caption_ = new QLabel(this);
    value_ = new QLabel(this);
    texts->addWidget(caption_);
    texts->addWidget(value_);
    trailing_ = new QLabel(this);
    row->addWidget(icon_);
    row->addLayout(texts);
    row->addWidget(trailing_);
}

void EventBadge::show(char16_t icon, const QString& caption, const QString& value, const QString& detail,
                      const QColor& color, bool highlighted, const QString& tooltip, char16_t trailingIcon)
{
    const AppColors& colors = appColors();
    const QColor tone = highlighted ? color : colors.textSecondary;
    icon_->setPixmap(MaterialIcons::pixmap(icon, tone, 20));
    caption_->setText(caption);
    TextLook::apply(caption_, 10, QFont::Normal, colors.textSecondary);
    // caption() and value() read the labels back, so value() includes the detail: "Weekly" with
    // "Mon" reads "Weekly · Mon".
    value_->setText(detail.isEmpty() ? value : value + QStringLiteral(" · ") + detail);
    TextLook::apply(value_, 13, QFont::Bold, tone);
    trailing_->setPixmap(MaterialIcons::pixmap(trailingIcon, tone, 14));
    setToolTip(plainToolTip(tooltip));
    QColor tint = color;
    tint.setAlphaF(highlighted ? 0.15 : 0.0);
    // The selector names the badge because QLabel is a QFrame too; a plain QFrame rule would frame
    // the labels inside. The border is one pixel wide in both states, so highlighting does not
    // shift the contents.
    setStyleSheet(QStringLiteral("QFrame#eventBadge { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(tint.name(QColor::HexArgb), (highlighted ? color : colors.border).name()));
}

QString EventBadge::caption() const { return caption_->text(); }

QString EventBadge::value() const { return value_->text(); }

void EventBadge::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Releasing outside the frame, after dragging away, cancels the click. The action runs last,
    // once the base class has finished with the event.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace orvo
