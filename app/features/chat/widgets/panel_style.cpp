/*
 * Builds a panel widget and a colour string for style sheets, without any shared state.
 */
#include "app/features/chat/widgets/panel_style.h"

#include <QColor>
#include <QWidget>

namespace orvo {

QWidget* roundedPanel(const QString& name, const QColor& background, int radius, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The name is also the selector, so it must be a valid style sheet identifier. QColor::name()
    // drops the alpha: the panel is opaque.
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }").arg(name, background.name()).arg(radius));
    return panel;
}

QString cssTint(const QColor& color, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

}  // namespace orvo
