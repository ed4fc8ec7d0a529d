/*
 * Builds small styled widgets and moves between pages. The builders read the theme at the moment
 * of the call and bake its colours into style sheets and pixmaps, so a widget made before a theme
 * change keeps its old colours until it is built again or restyled. A chip takes its look from
 * chipStyle() and an avatar its picture from avatarPixmap(), so a label that is kept can be
 * refreshed to the same look. openRoute() in the header has the registry make the page and passes
 * it to openPage(), which looks for the navigator to push it on. Nothing here keeps state between
 * calls.
 */
#include "app/pages/screen_parts.h"

#include "app/l10n/program_language.h"
#include "app/pages/page_registry.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvo {

QWidget* ScreenParts::sectionTitle(const QString& title, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QColor primary = AppTheme::current().scheme.primary;
    auto* bar = new QFrame(box);
    bar->setFixedSize(3, 20);
    bar->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(primary.name()));
    auto* label = new QLabel(title, box);
    label->setObjectName(QStringLiteral("sectionTitle"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(primary.name()));
    row->addWidget(bar);
    row->addWidget(label);
    row->addStretch();
    return box;
}

QFrame* ScreenParts::card(QWidget* parent, const QString& objectName, const QColor& border, int borderWidth)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    const auto& theme = AppTheme::current();
    const QColor edge = border.isValid() ? border : theme.colors.border;
    // The selector carries the object name so that fill and border stay on this frame: a QLabel is
    // a QFrame too, and a bare QFrame rule would box each label inside the card. Renaming the
    // frame later drops its look.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 12px; }")
                             .arg(objectName, theme.cardColor.name(QColor::HexArgb))
                             .arg(borderWidth)
                             .arg(edge.name(QColor::HexArgb)));
    return frame;
}

QLabel* ScreenParts::chip(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(chipStyle(color));
    return label;
}

QString ScreenParts::chipStyle(const QColor& color)
{
    QColor tint = color;
    // The ink is chosen against this 12 % tint as it looks over the card colour, so the text is
    // fitted to chips that stand on a card.
    tint.setAlphaF(0.12);
    // The hue in a shade that reads on its own tint.
    const QColor ink = readableTone(color, toneOver(tint, AppTheme::current().cardColor));
    return QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px; "
                          "font-size: 12px; font-weight: 600;")
        .arg(tint.name(QColor::HexArgb), ink.name());
}

QLabel* ScreenParts::icon(char16_t codePoint, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(MaterialIcons::pixmap(codePoint, color, size));
    label->setFixedSize(size, size);
    return label;
}

QLabel* ScreenParts::avatar(const std::optional<QByteArray>& image, char16_t fallbackIcon, int size,
                               QWidget* parent, const QString& initials)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(avatarPixmap(image, fallbackIcon, size, initials));
    return label;
}

QPixmap ScreenParts::avatarPixmap(const std::optional<QByteArray>& image, char16_t fallbackIcon, int size,
                                     const QString& initials)
{
    const auto& theme = AppTheme::current();
    QPixmap canvas(size, size);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, size, size);
    QImage picture;
    // Missing, empty and undecodable bytes all leave `picture` null and end in the same fallback.
    if (image && !image->isEmpty()) picture.loadFromData(*image);
    if (!picture.isNull()) {
        p.setClipPath(circle);
        // Scaled to cover the circle, then centred: for size 40 a 200 x 100 picture becomes 80 x
        // 40 and is drawn at x = -20, so its middle shows and the clip cuts the sides.
        const QImage scaled = picture.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((size - scaled.width()) / 2, (size - scaled.height()) / 2), scaled);
    } else {
        QColor tint = theme.scheme.primary;
        tint.setAlphaF(0.15);
        p.fillPath(circle, tint);
        if (!initials.isEmpty()) {
            QFont f = p.font();
            f.setPixelSize(size / 3);
            f.setBold(true);
            p.setFont(f);
            p.setPen(theme.scheme.primary);
            p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials);
        } else {
            p.drawPixmap(size / 4, size / 4, MaterialIcons::pixmap(fallbackIcon, theme.scheme.primary, size / 2));
        }
    }
    // Ends the painting first, so no painter is active on the pixmap when it is handed back.
    p.end();
    return canvas;
}

bool ScreenParts::openPage(QWidget* from, QWidget* page, std::function<void()> onPopped)
{
    // Nothing when the record behind the route is gone.
    if (!page) return false;
    Navigator* navigator = nullptr;
    // Starts at `from` itself and climbs, so the nearest navigator wins; a null `from` goes
    // straight to the root one.
    for (QWidget* w = from; w && !navigator; w = w->parentWidget()) navigator = qobject_cast<Navigator*>(w);
    if (!navigator) navigator = Navigator::root();
    if (!navigator) {
        // With no navigator the page is shown by itself and deletes itself on closing; `onPopped`
        // does not run on this path.
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->show();
        return true;
    }
    navigator->push(page, [onPopped = std::move(onPopped)](const QVariant&) {
        if (onPopped) onPopped();
    });
    return true;
}

void ScreenParts::clearLayout(QWidget* widget)
{
    QLayout* layout = widget->layout();
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() acts only once control is back in the event loop; hidden now, the old
            // widget does not show among new ones added in the meantime.
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) {
            // The recursion works on widgets, so a nested layout is lent to a temporary one. The
            // item is that layout itself, so deleting the item below deletes it too.
            auto* holder = new QWidget;
            holder->setLayout(inner);
            ScreenParts::clearLayout(holder);
            holder->deleteLater();
        }
        delete item;
    }
}

}  // namespace orvo
