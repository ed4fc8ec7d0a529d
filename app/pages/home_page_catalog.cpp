/*
 * Answers questions about page keys from one constant table plus the switches and lists the caller
 * passes in. Texts, icons and the known-key test go through find(), and each caller picks its own
 * fallback for a key that is not there. The page lists turn the switches into ordered keys, and
 * the navigation groups are then cut down to the keys of such a list. Texts are resolved at the
 * moment of the call, so a caller that keeps them must ask again after a language change.
 */
#include "app/pages/home_page_catalog.h"

#include "app/widgets/material_icons.h"
#include "app/l10n/app_localizations.h"

#include <array>

namespace orvo {

namespace {

// labelEn and labelAr are either both null or both set: headerLabel() tests only labelEn before it
// passes the pair to tr2().
struct KeyInfo {
    const char* key;
    const char* titleEn;
    const char* titleAr;
    // Null: the header label is the title.
    const char* labelEn;
    const char* labelAr;
    char16_t icon;
};


// Titles, header labels and icons of every key; "Orvo" titles the pages
// that have no name of their own in the header.
constexpr std::array kKeys{
    KeyInfo{"apps_menu", "Apps", "التطبيقات", "apps_menu", "apps_menu", MaterialIcons::helpOutline},
    KeyInfo{"pos", "POS", "نقطة البيع", nullptr, nullptr, 0xf17e},
    KeyInfo{"inventory", "Inventory", "المخزون", nullptr, nullptr, 0xe1a1},
    KeyInfo{"product_details", "Orvo", "Orvo", "product_details", "product_details", MaterialIcons::helpOutline},
    KeyInfo{"calendar", "Calendar", "التقويم", nullptr, nullptr, 0xe935},
    KeyInfo{"contacts", "Contacts", "جهات الاتصال", nullptr, nullptr, 0xe0ba},
    KeyInfo{"messages", "Messenger", "المراسلة", nullptr, nullptr, 0xe0c9},
    KeyInfo{"students", "Students", "الطلاب", nullptr, nullptr, 0xe80c},
    KeyInfo{"attendance", "Attendance", "الحضور", nullptr, nullptr, 0xe174},
    KeyInfo{"sales", "Sales", "مبيعات", nullptr, nullptr, 0xef42},
    KeyInfo{"purchase", "Purchase", "شراء", nullptr, nullptr, 0xe8cc},
    KeyInfo{"scheduled", "Scheduled", "المجدولة", nullptr, nullptr, 0xe8b5},
    KeyInfo{"recurring", "Services", "الخدمات", nullptr, nullptr, 0xe040},
    KeyInfo{"expenses", "Expenses", "المصروفات", nullptr, nullptr, 0xe850},
    KeyInfo{"hr", "Human Resources", "الموارد البشرية", nullptr, nullptr, 0xeb3f},
    KeyInfo{"warehouse_management", "Orvo", "Orvo", "Warehouses", "Warehouses", 0xebb8},
    KeyInfo{"warehouse_stock", "Orvo", "Orvo", "Warehouse Stock", "Warehouse Stock", 0xe179},
    KeyInfo{"transfer_orders", "Orvo", "Orvo", "Transfer Orders", "Transfer Orders", 0xe8d4},
    KeyInfo{"reports", "Reports", "التقارير", nullptr, nullptr, 0xe26b},
    KeyInfo{"tables", "Tables Management", "إدارة الطاولات", nullptr, nullptr, 0xeac6},
    KeyInfo{"apps", "Apps", "التطبيقات", nullptr, nullptr, 0xe5c3},
    KeyInfo{"settings", "Settings", "الإعدادات", nullptr, nullptr, 0xe8b8},
};

// Matches the whole key, case included, and returns null when no row has it. The pointer leads
// into the constant table, so it stays valid and must not be deleted.
const KeyInfo* find(const QString& key)
{
    for (const KeyInfo& info : kKeys)
        if (key == QLatin1String(info.key)) return &info;
    return nullptr;
}

QStringList keys(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list << QString::fromLatin1(name);
    return list;
}

}  // namespace

// Compares the whole locale name: "en" alone counts as English, while a name such as "en_US" would
// select the Arabic texts.
bool HomePageCatalog::isEnglish()
{
    return AppLocalizations::of().localeName() == QLatin1String("en");
}

QString HomePageCatalog::tr2(const char* english, const char* arabic)
{
    // The Arabic literals are UTF-8; reading them as Latin-1, as is done for the plain ASCII keys,
    // would garble them.
    return QString::fromUtf8(isEnglish() ? english : arabic);
}

QStringList HomePageCatalog::compactList(const HomeFeatureFlags& flags)
{
    // The order of the appends is the order of the entries. With the default flags, where only pos
    // is on, the result has 11 keys: pos, the four from inventory to messages, the three from
    // sales to scheduled, then reports, apps and settings.
    QStringList list;
    if (flags.pos) list << QStringLiteral("pos");
    list << keys({"inventory", "calendar", "contacts", "messages"});
    if (flags.nursery) list << keys({"students", "attendance"});
    list << keys({"sales", "purchase", "scheduled"});
    if (flags.recurring) list << QStringLiteral("recurring");
    if (flags.expenses) list << QStringLiteral("expenses");
    if (flags.hr) list << QStringLiteral("hr");
    list << keys({"reports", "apps", "settings"});
    return list;
}

QStringList HomePageCatalog::fullList(const HomeFeatureFlags& flags, bool menuExpanded)
{
    // "apps_menu" takes index 0, so an entry at index i of the compact list stands at i + 1 here.
    // While the menu is collapsed index 0 is the only valid one, and keyAt(list, 1) gives
    // "unknown".
    QStringList list{QLatin1String(kAppsMenu)};
    if (menuExpanded) list << compactList(flags);
    return list;
}

QString HomePageCatalog::keyAt(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString::fromLatin1(kUnknown);
}

QString HomePageCatalog::effectiveKey(const QString& key, const HomeFeatureFlags& flags)
{
    // Only these two keys are redirected. Any other key comes back as it is, known or not.
    // "reports" itself is not redirected, so resolving a key twice gives the same result as
    // resolving it once.
    if ((key == QLatin1String("expenses") && !flags.expenses) || (key == QLatin1String("hr") && !flags.hr))
        return QStringLiteral("reports");
    return key;
}

QString HomePageCatalog::title(const QString& key)
{
    const KeyInfo* info = find(key);
    // An unknown key gets the program name here but its own raw text in headerLabel(). For a known
    // key the two can differ as well: "warehouse_stock" has the title "Orvo" and the header label
    // "Warehouse Stock".
    if (!info) return QStringLiteral("Orvo");
    return tr2(info->titleEn, info->titleAr);
}

QString HomePageCatalog::headerLabel(const QString& key)
{
    const KeyInfo* info = find(key);
    if (!info) return key;
    if (!info->labelEn) return tr2(info->titleEn, info->titleAr);
    return tr2(info->labelEn, info->labelAr);
}

char16_t HomePageCatalog::icon(const QString& key)
{
    const KeyInfo* info = find(key);
    return info ? info->icon : MaterialIcons::helpOutline;
}

bool HomePageCatalog::isKnownKey(const QString& key)
{
    // A row in the table is all that counts, so "apps_menu" is known too.
    return find(key) != nullptr;
}

namespace {

// Every page under its group, in sidebar order.
std::vector<PageGroup> pageGroups()
{
    using P = HomePageCatalog;
    // Built anew on each call, since tr2() fixes the captions in the language of that moment.
    // Together the groups hold every key compactList() can yield; a key added there but not here
    // would be missing from the grouped menus.
    return {
        PageGroup{P::tr2("Core", "الرئيسية"), 0xe88a, keys({"pos", "inventory", "calendar"})},
        PageGroup{P::tr2("Communication", "التواصل"), 0xe0b7, keys({"contacts", "messages"})},
        PageGroup{P::tr2("LMS", "تعليم"), 0xe80c, keys({"students", "attendance"})},
        PageGroup{P::tr2("Orders", "الطلبات"), 0xe8b0, keys({"sales", "purchase", "scheduled"})},
        PageGroup{P::tr2("Business", "الأعمال"), 0xe0af, keys({"recurring", "expenses", "reports"})},
        PageGroup{P::tr2("Human Resources", "الموارد البشرية"), 0xe7fb, keys({"hr"})},
        PageGroup{P::tr2("System", "النظام"), 0xe8b8, keys({"apps", "settings"})},
    };
}

}  // namespace

std::vector<PageGroup> HomePageCatalog::navigationGroups(const QStringList& compact)
{
    std::vector<PageGroup> kept;
    for (PageGroup group : pageGroups()) {
        // Walking the group's keys rather than the compact list keeps the group's own order,
        // whatever the order of `compact`. With recurring and expenses off, Business keeps just
        // reports; with nursery off, LMS ends up empty and is dropped.
        QStringList present;
        for (const QString& key : group.keys)
            if (compact.contains(key)) present << key;
        if (present.isEmpty()) continue;
        group.keys = present;
        kept.push_back(std::move(group));
    }
    return kept;
}

std::vector<PageGroup> HomePageCatalog::splitSetupGroups(const QString& currentKey)
{
    std::vector<PageGroup> kept;
    for (PageGroup group : pageGroups()) {
        // Neither the people pages nor the apps page open beside another page; no icons here.
        group.icon = 0;
        // For "sales", Orders keeps purchase and scheduled. The Human Resources group holds
        // nothing but hr, so it always drops out, and System drops out too when the current key is
        // "settings".
        for (const QString& key : {QStringLiteral("hr"), QStringLiteral("apps"), currentKey}) group.keys.removeAll(key);
        if (!group.keys.isEmpty()) kept.push_back(std::move(group));
    }
    return kept;
}

qreal HomePageCatalog::captionSpacing(const QString& caption, qreal spacing)
{
    // One Arabic character is enough to turn the spacing off for the whole caption, mixed text
    // included. An empty caption gets `spacing` back unchanged.
    for (const QChar c : caption)
        if (c.script() == QChar::Script_Arabic) return 0;
    return spacing;
}

}  // namespace orvo
