#include "app/features/restaurant/pages/floor_plan_look.h"

#include "app/features/restaurant/services/tables_texts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/material_icons.h"

namespace orvo::floor_plan_look {

QColor planInk()
{
    QColor tint = kPlanPrimary;
    tint.setAlphaF(0.3F);
    return readableTone(kPlanPrimary, toneOver(tint, AppTheme::current().pageBackground), 3.5);
}

QString rgba(QColor color, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// A floor's or section's name on an Arabic pill or list, held in its own direction
// by a mark of that direction at each end: a Latin name's closing quote or
// full stop would jump to its start. (The pill's text drawing takes no
// isolates: a mark is what it follows.)
QString nameOnPill(const QString& name)
{
    if (!tables_text::arabic()) return name;
    const QChar mark(name.isRightToLeft() ? 0x200F : 0x200E);
    return mark + name + mark;
}

QToolButton* planButton(const QString& text, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(literalAmpersands(text));
    button->setToolTip(tip);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

void setPlanGlyph(QToolButton* button, char16_t glyph, const QColor& color, int size)
{
    button->setIcon(MaterialIcons::icon(glyph, color, size));
    button->setIconSize(QSize(size, size));
    button->setToolButtonStyle(button->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

QToolButton* planPill(const QString& text, bool selected, const QColor& color, int radius, const QString& name)
{
    auto* pill = planButton(text, QString(), name);
    pill->setCheckable(true);
    pill->setChecked(selected);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(selected ? QStringLiteral("QToolButton { background: %1; color: white; font-weight: 600; "
                                                  "border-radius: %2px; padding: 6px 14px; }")
                                       .arg(color.name())
                                       .arg(radius)
                                 : QStringLiteral("QToolButton { background: %1; border: 1px solid %2; "
                                                  "border-radius: %3px; padding: 6px 14px; }")
                                       .arg(rgba(color, 0.08), rgba(color, 0.25))
                                       .arg(radius));
    return pill;
}

}  // namespace orvo::floor_plan_look
