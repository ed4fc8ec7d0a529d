#include "app/pages/nav_hover_bubble.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>

namespace orvo {

namespace {
// How far the soft shadow reaches past the label.
constexpr int kShadowReach = 12;
}  // namespace

QLabel* NavHoverBubble::make(QWidget* window, const QString& text, const QString& objectName)
{
    auto* bubble = new QLabel(text, window);
    bubble->hide();
    bubble->setObjectName(objectName);
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    bubble->setStyleSheet(QStringLiteral("QLabel { background-color: #424242; color: white; border-radius: 4px;"
                                         " padding: 0 8px; font-size: 12px; }"));
    bubble->setFixedHeight(kHeight);
    auto* shadow = new QGraphicsDropShadowEffect(bubble);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    bubble->setGraphicsEffect(shadow);
    bubble->adjustSize();
    return bubble;
}

void NavHoverBubble::remove(QPointer<QLabel>& bubble)
{
    if (!bubble) return;
    QWidget* window = bubble->parentWidget();
    const QRect drawn = bubble->geometry().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach);
    // Hidden while its shadow still belongs to it, so all it covered is
    // painted again: deleted first, the shadow's rim stayed over a page.
    bubble->hide();
    delete bubble.data();
    if (window) window->update(drawn);
}

}  // namespace orvo
