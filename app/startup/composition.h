// The program's composition root: the one place that holds the list of
// feature modules, binds every module's Needs to the implementation the
// running program uses, and registers every page and route. A Composition
// owns what it builds: made, it registers its modules' pages and hands their
// switches to the feature manager; destroyed, it takes both back, so a test
// builds it again, or with modules left out. AppMain makes one for the life
// of the program. What this platform lacks by design is bound to a named
// absent implementation, listed in absentPorts() with its reason. UI thread.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvo {

class ServerChangeCheck;

class AuthProvider;
class FeatureModule;
class LocaleService;
class SidebarSettingsService;
class SyncOrder;
struct SyncedTable;
class ThemeManager;
class ZibboService;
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

using FeatureModules = std::vector<std::unique_ptr<FeatureModule>>;

class Composition {
public:
    // The program's modules, every one's Needs bound to the implementation
    // the running program uses: the only list of them.
    [[nodiscard]] static FeatureModules modules(const CompositionServices& services);

    // The tables the program syncs: the core's, then each module's in the
    // list's order.
    [[nodiscard]] static std::vector<SyncedTable> syncedTables(const FeatureModules& modules);
    // Their one order; throws SyncOrderError naming a cycle, a reference to
    // an undeclared table or a table declared twice.
    [[nodiscard]] static SyncOrder syncOrder(const FeatureModules& modules);

    // Registers the main window's frame and every module's pages, binds the
    // ports, hands the modules' switches over, hands the sync the order of
    // their tables; marks the page registry complete.
    explicit Composition(const CompositionServices& services);
    Composition(const CompositionServices& services, FeatureModules modules);
    // Unregisters what it registered and takes the switches back.
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    // Binds the ports the start-up services call before any page exists (a
    // signed-in user's file is opened before the window is built); right
    // after the injector is set up.
    static void bindServicePorts();

    [[nodiscard]] const FeatureModules& moduleList() const { return modules_; }
    // What is wrong with the composition as it stands, a line each: a
    // module's route or page not registered under its constant, one
    // registered that no module declares, a main-window key without a page,
    // a registration refused as a double, a module's Need left unbound, the
    // synced tables without an order.
    // Empty when the program is whole.
    [[nodiscard]] QStringList selfCheck() const;
    // The routes and main-window keys this composition registered.
    [[nodiscard]] QStringList routes() const { return routes_; }
    [[nodiscard]] QStringList pageKeys() const { return keys_; }
    // The main window's rail entries with every module of the list switched on.
    [[nodiscard]] QStringList railKeys() const;
    // Every main-window key a rail, the drawer, the grid menu or a page can
    // open with every module of the list switched on.
    [[nodiscard]] QStringList homeKeys() const;
    // The ids of the switches its modules store, in the apps page's order.
    [[nodiscard]] QStringList switchIds() const;
    // Ports this platform has no implementation for, by design.
    [[nodiscard]] static std::vector<PortNote> absentPorts();

    // The main window's module switches, read for the signed-in user.
    [[nodiscard]] static HomeFeatureFlags readHomeFeatureFlags();
    // The program's assistant service, bound to the signed-in user's file and
    // switches; made on first use, for the life of the process.
    [[nodiscard]] static ZibboService& assistant();

private:
    struct Registered {
        QStringList routes;
        QStringList keys;
    };

    void build(const CompositionServices& services);
    void bindSync();

    FeatureModules modules_;
    // What each module's registration added, by the list's index.
    std::vector<Registered> registered_;
    QStringList routes_;
    QStringList keys_;
    // Why the synced tables have no order; empty when they have one.
    QString syncOrderError_;
    // The look at the server between periodic runs, bound to AutoSyncService while this lives.
    std::unique_ptr<ServerChangeCheck> changeCheck_;
};

}  // namespace orvo
