/*
 * Translates the two sidebar enums to and from their stored names, and holds the current pair for
 * the window. Values come from the constructor, may be replaced by stored ones on initialisation,
 * and afterwards change through the setters, which update memory, notify and then write the
 * preference.
 */
#include "app/services/layout/sidebar_settings_service.h"

#include "app/core/preferences.h"

namespace orvo {

QString sidebarStyleName(SidebarStyle style)
{
    switch (style) {
    case SidebarStyle::rail: return QStringLiteral("rail");
    case SidebarStyle::drawer: return QStringLiteral("drawer");
    case SidebarStyle::grid: return QStringLiteral("grid");
    }
    return QStringLiteral("drawer");
}

std::optional<SidebarStyle> sidebarStyleFromName(const QString& name)
{
    // Compares with the names produced above, so the strings exist in one place. The match is
    // case-sensitive, and a new style must join this list too, or its stored name would load as
    // the drawer.
    for (SidebarStyle style : {SidebarStyle::rail, SidebarStyle::drawer, SidebarStyle::grid})
        if (sidebarStyleName(style) == name) return style;
    return std::nullopt;
}

QString sidebarDisplayModeName(SidebarDisplayMode mode)
{
    return mode == SidebarDisplayMode::expanded ? QStringLiteral("expanded") : QStringLiteral("compact");
}

std::optional<SidebarDisplayMode> sidebarDisplayModeFromName(const QString& name)
{
    for (SidebarDisplayMode mode : {SidebarDisplayMode::compact, SidebarDisplayMode::expanded})
        if (sidebarDisplayModeName(mode) == name) return mode;
    return std::nullopt;
}

SidebarSettingsService::SidebarSettingsService(SidebarStyle style, SidebarDisplayMode displayMode, QObject* parent)
    : QObject(parent), style_(style), displayMode_(displayMode)
{
}

void SidebarSettingsService::initialize()
{
    // A missing preference keeps the constructor's value, while an unreadable name replaces it:
    // built with the rail, the service stays on it when nothing is stored but turns to the drawer
    // for an unknown name.
    if (const auto stored = Preferences::getString(QLatin1String(kStyleKey)))
        style_ = sidebarStyleFromName(*stored).value_or(SidebarStyle::drawer);
    if (const auto stored = Preferences::getString(QLatin1String(kDisplayModeKey)))
        displayMode_ = sidebarDisplayModeFromName(*stored).value_or(SidebarDisplayMode::compact);
    emit changed();
}

void SidebarSettingsService::setStyle(SidebarStyle style)
{
    // Stops here for an unchanged value, so a slot that sets the same style again cannot start a
    // loop.
    if (style == style_) return;
    style_ = style;
    emit changed();
    Preferences::setString(QLatin1String(kStyleKey), sidebarStyleName(style));
}

void SidebarSettingsService::setDisplayMode(SidebarDisplayMode mode)
{
    if (mode == displayMode_) return;
    // Assigned before the signal, so slots that read the mode see the new one.
    displayMode_ = mode;
    emit changed();
    Preferences::setString(QLatin1String(kDisplayModeKey), sidebarDisplayModeName(mode));
}

}  // namespace orvo

#include "moc_sidebar_settings_service.cpp"
