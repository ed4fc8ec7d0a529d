// The program's composition root: the one place that registers every page
// and route and binds every port a feature needs from another to the
// implementation the running program uses. AppMain builds it once; the
// composition test builds the same one. What this platform lacks by design
// is bound to a named absent implementation, listed in absentPorts() with its
// reason; a port still on a stand-in until its feature is built is listed in
// placeholderPorts(). UI thread.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvo {

class AuthProvider;
class FeatureModule;
class LocaleService;
class SidebarSettingsService;
class ThemeManager;
struct HomeFeatureFlags;

// The program-wide objects the pages are built with.
struct CompositionServices {
    AuthProvider* auth = nullptr;
    ThemeManager* theme = nullptr;
    LocaleService* locale = nullptr;
    SidebarSettingsService* sidebar = nullptr;
};

// A port and what stands behind it, with the reason.
struct PortNote {
    QString port;
    QString bound;
    QString reason;
};

class Composition {
public:
    // Registers every page and binds every port; once per process (a second
    // call only logs). Marks the page registry complete.
    static void build(const CompositionServices& services);
    [[nodiscard]] static bool isBuilt();
    // The program's modules, every one's Needs bound to the implementation the
    // running program uses: the only list of them.
    [[nodiscard]] static std::vector<std::unique_ptr<FeatureModule>> modules(const CompositionServices& services);
    // Binds the ports the start-up services call before any page exists (a
    // signed-in user's file is opened before the window is built); right
    // after the injector is set up.
    static void bindServicePorts();

    // What is wrong with the composition as it stands: routes without a page,
    // main-window keys without a factory, registrations refused as doubles,
    // ports left unbound. Empty when the program is whole.
    [[nodiscard]] static QStringList selfCheck();
    // Every main-window key a rail, the drawer, the grid menu or a page can
    // open (all modules on).
    [[nodiscard]] static QStringList homeKeys();
    // Ports this platform has no implementation for, by design.
    [[nodiscard]] static std::vector<PortNote> absentPorts();
    // Ports still on a stand-in until the feature behind them is built.
    [[nodiscard]] static std::vector<PortNote> placeholderPorts();

    // The main window's module switches, read for the signed-in user.
    [[nodiscard]] static HomeFeatureFlags readHomeFeatureFlags();
};

}  // namespace orvo
