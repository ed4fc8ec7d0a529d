/*
 * Builds a clickable tile from an icon, a label and an optional check mark. The selection is fixed
 * at construction, so showing another choice takes new tiles. Layout and size policy are set once,
 * while colours, fonts and pixmaps are set in restyle, which is registered with ThemeChange.
 */
#include "app/features/settings/widgets/settings_option_tile.h"

#include "app/features/settings/widgets/settings_icons.h"
#include "app/theme/app_theme.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/text_look.h"
#include "app/widgets/theme_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace orvo {

SettingsOptionTile::SettingsOptionTile(const QString& label, char16_t icon, bool selected, std::function<void()> onTap,
                                       QWidget* parent)
    : QFrame(parent), label_(label), selected_(selected), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("settingsOptionTile"));
    setCursor(Qt::PointingHandCursor);
    // One of several choices: tools hear which is chosen.
    AccessibleNames::setChosen(this, selected);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    glyph_ = new QLabel(this);
    row->addWidget(glyph_);
    text_ = new QLabel(label, this);
    row->addWidget(text_);
    if (selected) {
        check_ = new QLabel(this);
        check_->setObjectName(QStringLiteral("checkMark"));
        row->addWidget(check_);
    }
    // The icon is not kept in a member; the callback carries it for each restyle.
    ThemeChange::follow(this, [this, icon] { restyle(icon); });
}

void SettingsOptionTile::restyle(char16_t icon)
{
    const ThemeData& theme = AppTheme::current();
    // The frame's own sheet first: setting it polishes the labels anew.
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.1f);
    // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would also
    // put the border and background on the labels. HexArgb keeps the tint's alpha, which plain
    // name() would drop.
    setStyleSheet(QStringLiteral("QFrame#settingsOptionTile{background:%1;border:1px solid %2;border-radius:10px}")
                      .arg(selected_ ? tint.name(QColor::HexArgb) : theme.cardColor.name(),
                           selected_ ? theme.scheme.primary.name() : theme.colors.border.name()));
    const QColor ink = selected_ ? theme.scheme.primary : theme.scheme.onSurface;
    glyph_->setPixmap(MaterialIcons::pixmap(icon, ink, 20, devicePixelRatioF()));
    TextLook::apply(text_, 14, selected_ ? QFont::DemiBold : QFont::Normal, ink);
    // Null on an unselected tile.
    if (check_) check_->setPixmap(MaterialIcons::pixmap(SettingsIcons::check, ink, 18, devicePixelRatioF()));
}

void SettingsOptionTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the tile and released outside does nothing, and an empty action
    // is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        const SenderGuard guard(this, "settings option tile");
        onTap_();
    }
}

}  // namespace orvo

#include "moc_settings_option_tile.cpp"
