#include "app/features/settings/widgets/settings_option_tile.h"

#include "app/features/settings/widgets/settings_icons.h"
#include "app/theme/app_theme.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace orvo {

SettingsOptionTile::SettingsOptionTile(const QString& label, char16_t icon, bool selected, std::function<void()> onTap,
                                       QWidget* parent)
    : QFrame(parent), label_(label), selected_(selected), onTap_(std::move(onTap))
{
    const ThemeData& theme = AppTheme::current();
    setObjectName(QStringLiteral("settingsOptionTile"));
    setCursor(Qt::PointingHandCursor);
    // One of several choices: tools hear which is chosen.
    AccessibleNames::setChosen(this, selected);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QColor ink = selected ? theme.scheme.primary : theme.scheme.onSurface;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(MaterialIcons::pixmap(icon, ink, 20, devicePixelRatioF()));
    row->addWidget(glyph);
    auto* text = new QLabel(label, this);
    TextLook::apply(text, 14, selected ? QFont::DemiBold : QFont::Normal, ink);
    row->addWidget(text);
    if (selected) {
        auto* check = new QLabel(this);
        check->setObjectName(QStringLiteral("checkMark"));
        check->setPixmap(MaterialIcons::pixmap(SettingsIcons::check, ink, 18, devicePixelRatioF()));
        row->addWidget(check);
    }
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.1f);
    setStyleSheet(QStringLiteral("QFrame#settingsOptionTile{background:%1;border:1px solid %2;border-radius:10px}")
                      .arg(selected ? tint.name(QColor::HexArgb) : theme.cardColor.name(),
                           selected ? theme.scheme.primary.name() : theme.colors.border.name()));
}

void SettingsOptionTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        const SenderGuard guard(this, "settings option tile");
        onTap_();
    }
}

}  // namespace orvo

#include "moc_settings_option_tile.cpp"
