/*
 * Holds the page's fixed texts in two static tables, one for switchable modules and one for
 * coming-soon apps, and turns their rows into Qt values on request. The language flag picks the
 * English or the Arabic half of a text at that moment, so a change of language shows only in
 * values fetched afterwards. The search text is normalised once when it is stored, and the match
 * methods rely on that by lower-casing just the texts they compare. The column rule is a pure
 * function of the width.
 */
#include "app/pages/apps_page_model.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"

namespace orvo {

namespace {

// These values lie in Unicode's private use area, so they mean something only in the icon font
// that draws them.
constexpr char16_t kSchool = 0xe80c;
constexpr char16_t kWallet = 0xe850;
constexpr char16_t kRepeat = 0xe040;
constexpr char16_t kPointOfSale = 0xf17e;
constexpr char16_t kShoppingBag = 0xf1cc;
constexpr char16_t kWarehouse = 0xebb8;
constexpr char16_t kApps = 0xe5c3;
constexpr char16_t kBriefcase = 0xe8f9;
constexpr char16_t kInventory = 0xe179;
constexpr char16_t kCalendar = 0xe935;
constexpr char16_t kAnalytics = 0xef3e;
constexpr char16_t kTask = 0xf075;

// One text in both languages.
struct Bi {
    // UTF-8 text, or null in an unused entry. info() tests only this half before it picks a
    // language, so the two halves must be set together.
    const char* en;
    const char* ar;
};

struct ModuleRow {
    const char* id;
    Bi name;
    Bi description;
    char16_t icon;
    // Written as 0xAARRGGBB. Zero is free to serve as the marker because the accents in use are
    // opaque and so never zero.
    QRgb accent;  // 0: the theme's secondary text colour
    // "pos" already fills all five places, so a sixth function needs a larger array.
    Bi functions[5];  // unused entries stay empty
};

// Rows are found by id, so their order does not decide the order of the cards. The ids are
// compared exactly, including case, and must stay unique because the first match wins.
const ModuleRow kModules[] = {
    {"nursery", {"Students", "الطلاب"}, {"Student management", "إدارة الطلاب"}, kSchool, 0xFF8B5CF6,
     {{"Student registration and profiles", "تسجيل الطلاب وملفاتهم"},
      {"Daily attendance tracking", "تتبع الحضور اليومي"},
      {"Parent information management", "إدارة معلومات أولياء الأمور"},
      {"Class and group organization", "تنظيم الفصول والمجموعات"}}},
    {"expenses", {"Expenses", "المصروفات"}, {"Track spending", "تتبع المصروفات"}, kWallet, 0xFFF59E0B,
     {{"Track business expenses", "تتبع مصروفات العمل"},
      {"Expense categorization", "تصنيف المصروفات"},
      {"Expense reports and analysis", "تقارير وتحليلات المصروفات"}}},
    {"recurring_subscriptions", {"Recurring Products & Subscriptions", "المنتجات والاشتراكات المتكررة"},
     {"Billing cycles", "دورات الفوترة"}, kRepeat, 0xFF3B82F6,
     {{"Recurring product management", "إدارة المنتجات المتكررة"},
      {"Customer subscriptions", "اشتراكات العملاء"},
      {"Automated billing cycles", "دورات الفوترة الآلية"},
      {"Renewal alerts and reminders", "تنبيهات وتذكيرات التجديد"}}},
    {"pos", {"Point of Sale", "نقطة البيع"}, {"Sales & transactions", "المبيعات والمعاملات"}, kPointOfSale,
     0xFF10B981,
     {{"Process sales transactions", "معالجة معاملات البيع"},
      {"Create and manage invoices", "إنشاء وإدارة الفواتير"},
      {"Manage products catalog", "إدارة كتالوج المنتجات"},
      {"Customer management", "إدارة العملاء"},
      {"Sales reports and analytics", "تقارير وتحليلات المبيعات"}}},
    {"ecommerce", {"E-commerce", "التجارة الإلكترونية"}, {"Online store", "المتجر الإلكتروني"}, kShoppingBag,
     0xFFF97316,
     {{"Online store management", "إدارة المتجر الإلكتروني"},
      {"Online order processing", "معالجة الطلبات عبر الإنترنت"},
      {"Product catalog sync", "مزامنة كتالوج المنتجات"},
      {"Payment integration", "تكامل الدفع"}}},
    {"warehouse", {"Multi-Warehouse", "المستودعات المتعددة"}, {"Stock management", "إدارة المخزون"}, kWarehouse,
     0xFF06B6D4,
     {{"Multiple warehouse locations", "مواقع مستودعات متعددة"},
      {"Stock level management", "إدارة مستويات المخزون"},
      {"Inter-warehouse transfers", "التحويلات بين المستودعات"}}},
    {"restaurant", {"Restaurant", "المطعم"},
     {"Tables, floors, dine-in", "الطوابق، الأقسام، الطاولات، تناول في المكان"}, kApps, 0,
     {{"Tables Management", "إدارة الطاولات"},
      {"Kitchen Display", "شاشة المطبخ"},
      {"Tables, floors, dine-in", "الطوابق، الأقسام، الطاولات، تناول في المكان"}}},
    {"hr", {"Human Resources", "الموارد البشرية"}, {"Employee records", "سجلات الموظفين"}, kBriefcase, 0xFFEC4899,
     {{"Employee records management", "إدارة سجلات الموظفين"},
      {"Department organization", "تنظيم الأقسام"},
      {"Time and attendance tracking", "تتبع الوقت والحضور"},
      {"Leave management", "إدارة الإجازات"}}},
};

// Carries no id and no accent, since these entries have no switch and are drawn in grey.
struct ComingSoonRow {
    Bi name;
    Bi description;
    char16_t icon;
};

// The order here is the order in which comingSoon() returns the apps.
const ComingSoonRow kComingSoon[] = {
    {{"Inventory", "المخزون"}, {"Stock tracking", "تتبع المخزون"}, kInventory},
    {{"Appointments", "المواعيد"}, {"Schedule bookings", "جدولة الحجوزات"}, kCalendar},
    {{"Analytics", "التحليلات"}, {"Business insights", "رؤى الأعمال"}, kAnalytics},
    {{"Tasks", "المهام"}, {"Task management", "إدارة المهام"}, kTask},
};

}  // namespace

AppsPageModel::AppsPageModel(bool english) : english_(english) {}

// Only the exact locale name "en" selects English; any other name gives the Arabic texts.
AppsPageModel AppsPageModel::forActiveLocale()
{
    return AppsPageModel(AppLocalizations::of().localeName() == QLatin1String("en"));
}

// Builds a new value on each call by walking the table. The theme's secondary colour, used for
// "restaurant" and for ids without a row, is read at that time, so a value kept across a theme
// change holds the old colour.
AppModuleInfo AppsPageModel::info(const QString& featureId) const
{
    const auto pick = [this](const Bi& text) { return QString::fromUtf8(english_ ? text.en : text.ar); };
    for (const ModuleRow& row : kModules) {
        if (featureId != QLatin1String(row.id)) continue;
        AppModuleInfo info{featureId, pick(row.name), pick(row.description), row.icon,
                           row.accent ? QColor::fromRgb(row.accent) : appColors().textSecondary, {}};
        // Empty places have a null pointer and are skipped, so "expenses" yields three functions
        // and not five.
        for (const Bi& function : row.functions)
            if (function.en) info.functions << pick(function);
        return info;
    }
    // The assistant module (and any other) is named by its id.
    return {featureId, featureId, pick({"App module", "وحدة التطبيق"}), kApps, appColors().textSecondary, {}};
}

QList<ComingSoonApp> AppsPageModel::comingSoon() const
{
    QList<ComingSoonApp> apps;
    for (const ComingSoonRow& row : kComingSoon)
        apps.append({QString::fromUtf8(english_ ? row.name.en : row.name.ar),
                     QString::fromUtf8(english_ ? row.description.en : row.description.ar), row.icon});
    return apps;
}

// Spaces inside the text stay: "  Point OF " becomes "point of". A field of blanks becomes empty
// and so matches every card.
void AppsPageModel::setSearchText(const QString& fieldText)
{
    searchText_ = fieldText.toLower().trimmed();
}

// A plain substring test, so a part of a word is enough: "ware" finds "Multi-Warehouse".
// searchText_ is lower-case already.
bool AppsPageModel::matchesSearch(const QString& name, const QString& second, const QString& description) const
{
    if (searchText_.isEmpty()) return true;
    return name.toLower().contains(searchText_) || second.toLower().contains(searchText_) ||
           description.toLower().contains(searchText_);
}

// Searching the id as well lets "pos" find "Point of Sale", whose name and description do not
// contain it. It also makes the Latin ids work while the texts are Arabic.
bool AppsPageModel::moduleMatches(const QString& featureId) const
{
    const AppModuleInfo module = info(featureId);
    return matchesSearch(module.name, featureId, module.description);
}

// There is no id to search, so the name fills both places; testing it twice does not alter the
// result.
bool AppsPageModel::comingSoonMatches(const ComingSoonApp& app) const
{
    return matchesSearch(app.name, app.name, app.description);
}

// Tested from the widest down, so the first bound reached decides: 1000 gives 4 columns, 999 gives
// 3. In the opposite order every width from 500 up would stop at 2. The result is never below 1,
// which the grid needs because it divides by it.
int AppsPageModel::columnsFor(int width)
{
    if (width >= 1200) return 5;
    if (width >= 1000) return 4;
    if (width >= 700) return 3;
    if (width >= 500) return 2;
    return 1;
}

}  // namespace orvo
