// What the card files of PosSettingsPage share: the divider line and the
// clear icon.
#pragma once

#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QLabel>

namespace orvo::pos_cards {

inline constexpr char16_t kClear = 0xe14c;

inline QFrame* thinLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1; border:none;").arg(AppTheme::current().colors.divider.name()));
    return line;
}

}  // namespace orvo::pos_cards
