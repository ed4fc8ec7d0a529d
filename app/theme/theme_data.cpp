/*
 * Translates a theme into Qt's palette roles, first for all colour groups and then with overrides
 * for disabled widgets.
 */
#include "app/theme/theme_data.h"

namespace orvo {

QPalette ThemeData::palette() const
{
    const auto& c = components;
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, scheme.onBackground);
    p.setColor(QPalette::Base, c.input.fill);
    p.setColor(QPalette::AlternateBase, colors.surfaceVariant);
    // Text fields get no colour from the style sheet and draw their ink from this role, so it has
    // to stay the body text colour the sheet gives spin and combo boxes.
    p.setColor(QPalette::Text, text.bodyLarge.color);
    p.setColor(QPalette::PlaceholderText, c.input.hint);
    p.setColor(QPalette::Button, cardColor);
    p.setColor(QPalette::ButtonText, scheme.onSurface);
    p.setColor(QPalette::BrightText, scheme.onError);
    p.setColor(QPalette::Highlight, scheme.primary);
    p.setColor(QPalette::HighlightedText, scheme.onPrimary);
    p.setColor(QPalette::Link, scheme.primary);
    p.setColor(QPalette::LinkVisited, scheme.secondary);
    p.setColor(QPalette::ToolTipBase, c.tooltip.background);
    p.setColor(QPalette::ToolTipText, c.tooltip.text);
    p.setColor(QPalette::Light, colors.surfaceVariant);
    p.setColor(QPalette::Midlight, colors.divider);
    p.setColor(QPalette::Mid, colors.border);
    p.setColor(QPalette::Dark, colors.iconMuted);
    p.setColor(QPalette::Shadow, colors.shadow);
    // The two-argument setColor() above writes every group, disabled included, so these overrides
    // must come after it or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, colors.textDisabled);
    p.setColor(QPalette::Disabled, QPalette::Base, colors.surfaceContainer);
    return p;
}

}  // namespace orvo
