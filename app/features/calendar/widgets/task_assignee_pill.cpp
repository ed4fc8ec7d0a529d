#include "app/features/calendar/widgets/task_assignee_pill.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace orvo {

TaskAssigneePill::TaskAssigneePill(const QColor& colour, char16_t icon, const QString& label, const QPixmap& avatar,
                                   QWidget* parent)
    : QFrame(parent), label_(label)
{
    setObjectName(QStringLiteral("assigneePill"));
    setCursor(Qt::PointingHandCursor);
    QColor tint = colour;
    tint.setAlpha(30);
    QColor edge = colour;
    edge.setAlpha(90);
    setStyleSheet(QStringLiteral("#assigneePill{background:%1;border:1px solid %2;border-radius:14px;}")
                      .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(6, 3, 4, 3);
    h->setSpacing(4);
    auto* picture = new QLabel;
    picture->setPixmap(avatar.isNull() ? MaterialIcons::pixmap(icon, colour, 16) : avatar);
    h->addWidget(picture);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("pillLabel"));
    text->setTextFormat(Qt::PlainText);  // a contact's or student's typed name
    text->setText(text->fontMetrics().elidedText(label, Qt::ElideRight, 120));
    // The words in the pill's hue, shaded until they read on its tint over
    // either ground the dialog has (light green on its own tint was 2:1).
    const ThemeData& theme = AppTheme::current();
    // A step past 4.5: the dialog's rows stand on a shade between the two grounds.
    const QColor ink = readableTone(readableTone(colour, toneOver(tint, theme.scheme.surface), 4.8),
                                    toneOver(tint, theme.scheme.background), 4.8);
    text->setStyleSheet(QStringLiteral("color:%1;font-weight:500;").arg(ink.name()));
    h->addWidget(text);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removePill"));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setIcon(MaterialIcons::icon(MaterialIcons::close, colour, 14));
    remove->setIconSize(QSize(14, 14));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, &TaskAssigneePill::removeRequested);
    h->addWidget(remove);
}

void TaskAssigneePill::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QFrame::mouseReleaseEvent(event);
}

}  // namespace orvo

#include "moc_task_assignee_pill.cpp"
