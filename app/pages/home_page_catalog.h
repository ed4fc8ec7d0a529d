// The vocabulary of the main window's logical pages: the module switches that
// decide which pages exist, the full list (the tall rail, behind its Menu
// entry) and the compact list (the low rail, the drawer, the grid menu), the
// titles, header labels and icons of every key, and the fixed groups of the
// drawer, the grid menu and the split set-up. Pure functions, any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

// The module switches the page lists depend on, as read at start and after a change.
struct HomeFeatureFlags {
    bool pos = true;
    bool nursery = false;
    bool recurring = false;
    bool expenses = false;
    bool hr = false;
    bool warehouse = false;
    bool tables = false;
    bool kitchenDisplay = false;

    friend bool operator==(const HomeFeatureFlags&, const HomeFeatureFlags&) = default;
};

// A caption and the page keys under it.
struct PageGroup {
    QString caption;
    char16_t icon = 0;
    QStringList keys;
};

class HomePageCatalog {
public:
    static constexpr char kAppsMenu[] = "apps_menu";
    static constexpr char kUnknown[] = "unknown";
    static constexpr char kSettings[] = "settings";

    // "apps_menu" first; the other pages only while the menu is expanded.
    [[nodiscard]] static QStringList fullList(const HomeFeatureFlags& flags, bool menuExpanded);
    // The allowed pages without "apps_menu".
    [[nodiscard]] static QStringList compactList(const HomeFeatureFlags& flags);
    // The key at `index`, or "unknown" outside the list.
    [[nodiscard]] static QString keyAt(const QStringList& list, int index);

    // The page a key shows: expenses and people management fall back to the
    // reports while their module is off.
    [[nodiscard]] static QString effectiveKey(const QString& key, const HomeFeatureFlags& flags);

    // Texts follow the active language (English, else Arabic).
    [[nodiscard]] static QString title(const QString& key);
    [[nodiscard]] static QString headerLabel(const QString& key);
    [[nodiscard]] static char16_t icon(const QString& key);
    // Whether the key has a page of its own (anything else shows "Coming Soon").
    [[nodiscard]] static bool isKnownKey(const QString& key);

    // Drawer and grid menu groups, already filtered by the compact list; empty groups dropped.
    [[nodiscard]] static std::vector<PageGroup> navigationGroups(const QStringList& compact);
    // The split set-up's fixed groups, without `currentKey`; empty groups dropped.
    [[nodiscard]] static std::vector<PageGroup> splitSetupGroups(const QString& currentKey);

    [[nodiscard]] static bool isEnglish();
    // English or Arabic by the active language.
    [[nodiscard]] static QString tr2(const char* english, const char* arabic);
    // The letter spacing of a group caption: `spacing` for words written in
    // separate letters, none for joined (Arabic) script, whose letters
    // spacing would pull apart.
    [[nodiscard]] static qreal captionSpacing(const QString& caption, qreal spacing);
};

}  // namespace orvo
