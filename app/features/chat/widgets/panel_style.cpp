#include "app/features/chat/widgets/rounded_panel.h"

#include <QColor>
#include <QWidget>

namespace orvo {

QWidget* roundedPanel(const QString& name, const QColor& background, int radius, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }").arg(name, background.name()).arg(radius));
    return panel;
}

}  // namespace orvo
