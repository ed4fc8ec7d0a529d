/*
 * Builds the fixed bilingual tables behind the settings search and answers queries against them.
 * The categories and the searchable settings are each built once, on first use, and are only read
 * afterwards. A search trims the text, works out which categories are visible, then asks each item
 * in those categories whether it matches. The results are pointers into the item table, not
 * copies, so they rely on that table never being changed or rebuilt. An item refers to its
 * category by number, which is also a position in the category list, so the two tables must be
 * changed together.
 */
#include "app/features/settings/pages/settings_search_items.h"

namespace orvo {

namespace {

// Decodes the literals as UTF-8, since the keyword lists mix English and Arabic. Case is kept
// here; matchesQuery lower-cases each keyword when it compares.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list) out << QString::fromUtf8(w);
    return out;
}

// These shared texts hold only pointers to string literals, which live as long as the program, so
// copying them into items is cheap and leaves nothing to free.
constexpr SettingsText kGeneralDescription{"Theme, language, navigation", "المظهر، اللغة، التنقل"};
constexpr SettingsText kCompanyDetails{"Company Details", "تفاصيل الشركة"};
// Descriptions are searched too, so rewording a shared one changes what several items match. In
// English, "tax" finds three items, Currency Settings, Tax Settings and Product Label Settings,
// because all of them carry this description.
constexpr SettingsText kPosDescription{"Currency, tax, payments, labels", "الفواتير، المخزون، الدفع"};
constexpr SettingsText kFeatures{"Features", "الميزات"};
constexpr SettingsText kImportExport{"Database Import/Export", "استيراد/تصدير قاعدة البيانات"};

// A text that reads the same in both languages.
constexpr SettingsText same(const char* text)
{
    // Both members get the same pointer, so the argument must outlive every copy of the result; a
    // string literal does.
    return SettingsText{text, text};
}

// The order of the entries is the order in which search returns its results. Each category number
// must be a valid position in categories(), because matchesQuery looks the category name up by it.
QList<SearchableSettingItem> buildItems()
{
    using I = SearchableSettingItem;
    // Takes its arguments in an order that reads well in the table, which differs from the member
    // order of the struct.
    const auto item = [](SettingsText title, int category, std::optional<SettingsText> section,
                         SettingsText description, QStringList keywords) {
        // Aggregate initialisation goes by position, so this order must follow the struct's
        // members. Without a section of its own an item uses its title: "Theme" gets the section
        // "Theme", while "Server Name" gets "Company Details".
        return I{title, description, std::move(keywords), category, section.value_or(title)};
    };
    // Marks an item that is its own section.
    const std::nullopt_t self = std::nullopt;
    return {
        item({"Theme", "المظهر"}, 0, self, kGeneralDescription,
             words({"theme", "dark mode", "light mode", "appearance", "color", "ocean blue", "المظهر", "داكن", "فاتح", "لون"})),
        item({"Language", "اللغة"}, 0, self, kGeneralDescription,
             words({"language", "locale", "arabic", "english", "translation", "اللغة", "عربي", "انجليزي"})),
        item({"Navigation Style", "أسلوب التنقل"}, 0, self, same("Change sidebar navigation style"),
             words({"navigation", "sidebar", "menu", "rail", "drawer", "grid", "compact", "expanded", "التنقل", "القائمة"})),
        item({"Logo", "الشعار"}, 1, self, kCompanyDetails,
             words({"logo", "image", "brand", "company logo", "upload", "الشعار", "صورة", "علامة"})),
        item(kCompanyDetails, 1, self, {"Logo, name, receipt preview", "تفاصيل الشركة، العملة، الضريبة"},
             words({"company name", "business name", "store name", "shop name", "اسم الشركة", "اسم المتجر", "تفاصيل الشركة"})),
        item({"Server Name", "اسم الخادم"}, 1, kCompanyDetails, kCompanyDetails,
             words({"server", "branch", "location", "store", "السيرفر", "الفرع", "الموقع"})),
        item({"Currency Settings", "إعدادات العملة"}, 2, self, kPosDescription,
             words({"currency", "dollar", "usd", "lbp", "exchange rate", "money", "العملة", "دولار", "ليرة", "سعر الصرف"})),
        item({"Tax Settings", "إعدادات الضريبة"}, 2, self, kPosDescription,
             words({"tax", "vat", "inclusive", "exclusive", "tax rate", "percentage", "الضريبة", "ضريبة القيمة المضافة", "نسبة"})),
        item({"POS Warehouse", "مستودع نقطة البيع"}, 2, self, same("Set default warehouse for sales"),
             words({"warehouse", "inventory", "stock", "location", "storage", "المستودع", "المخزون", "المخزن"})),
        item({"Product Label Settings", "إعدادات ملصقات المنتجات"}, 2, self, kPosDescription,
             words({"labels", "print", "qr code", "price", "barcode", "الملصقات", "طباعة", "باركود", "السعر"})),
        item({"Payment Methods", "طرق الدفع"}, 2, self, {"Manage accepted payment methods", "إدارة طرق الدفع المتاحة"},
             words({"payment", "cash", "card", "credit", "debit", "payment method", "الدفع", "نقدي", "بطاقة", "كريدت"})),
        item({"Receipt Preview", "معاينة الإيصال"}, 2, self, same("Preview how receipts will look"),
             words({"receipt", "invoice", "print", "preview", "ticket", "الفاتورة", "الإيصال", "طباعة", "معاينة"})),
        item({"Returns", "المرتجعات"}, 2, self,
             {"Allow creating returns and refunds directly from the POS order type selector",
              "السماح بإنشاء المرتجعات والاستردادات مباشرة من قائمة أنواع الطلبات في نقطة البيع"},
             words({"returns", "pos returns", "refund", "return", "unreferenced", "المرتجعات", "استرداد", "مرتجع"})),
        item(same("POS Sessions"), 2, self,
             {"When enabled, users must start a POS session (with opening cash balance) before completing sales. "
              "Supports Cash In/Out and session close summary.",
              "عند التفعيل، يجب على المستخدم بدء جلسة نقطة بيع (مع رصيد افتتاحي) قبل إتمام المبيعات. يدعم إدخال/إخراج "
              "نقدي وملخص إغلاق الجلسة."},
             words({"session", "pos session", "sessions", "cash balance", "opening balance", "close session", "جلسة", "جلسات", "الجلسة"})),
        item(kFeatures, 3, self, {"Product packaging, units, stock features", "التغليف، الوحدات، ميزات المخزون"},
             words({"inventory", "packaging", "product packaging", "packages", "units", "المخزون", "التغليف", "الوحدات"})),
        item({"Product Packaging", "تغليف المنتجات"}, 3, kFeatures,
             {"Enable package products (e.g. 6-pack) with unit conversion. When ON, the Packaging tab appears in product details.",
              "تفعيل منتجات الحزم (مثلاً 6 قطع) مع تحويل الوحدات. عند التفعيل يظهر تاب التغليف في تفاصيل المنتج."},
             words({"packaging", "package", "product packaging", "التغليف", "حزم"})),
        item({"Product Attributes", "خصائص المنتج"}, 3, kFeatures,
             {"Enable variants (e.g. size) and modifiers (e.g. extra cheese) for products. When ON, you can define "
              "attribute groups and assign them to products; POS will show an option dialog when adding those products.",
              "تفعيل المتغيرات (مثل الحجم) والإضافات (مثل جبن إضافي) للمنتجات. عند التفعيل يمكنك تعريف مجموعات الخصائص "
              "وتعيينها للمنتجات؛ ستظهر نقطة البيع نافذة خيارات عند إضافة تلك المنتجات."},
             words({"attributes", "variants", "modifiers", "options", "خصائص", "متغيرات"})),
        item({"Tables Management", "إدارة الطاولات"}, 4, self,
             {"Floors, sections, and tables for dine-in. When ON, you can manage tables and link orders to tables from POS.",
              "طوابق وأقسام وطاولات لتناول الطعام في المكان. عند التفعيل يمكنك إدارة الطاولات وربط الطلبات بالطاولات من نقطة البيع."},
             words({"tables", "floors", "sections", "dine-in", "restaurant", "طاولات", "طوابق", "مطعم"})),
        item({"Manual Sync", "المزامنة اليدوية"}, 5, self,
             {"Manually trigger product synchronization with the remote server", "مزامنة بياناتك يدوياً"},
             words({"sync", "synchronize", "cloud", "upload", "download", "backup", "المزامنة", "رفع", "تنزيل", "نسخ احتياطي"})),
        item({"Auto-Sync Settings", "إعدادات المزامنة التلقائية"}, 5, self,
             {"Configure automatic synchronization behavior", "تكوين سلوك المزامنة التلقائية"},
             words({"auto sync", "automatic", "background sync", "periodic", "مزامنة تلقائية", "تلقائي"})),
        item({"Export Data", "تصدير البيانات"}, 5, kImportExport, same("Export database to CSV or Excel"),
             words({"export", "download", "csv", "excel", "xlsx", "json", "backup", "data export", "تصدير", "تنزيل", "نسخ احتياطي"})),
        item({"Import Data", "استيراد البيانات"}, 5, kImportExport, same("Import data from CSV or Excel files"),
             words({"import", "upload", "csv", "excel", "xlsx", "json", "restore", "data import", "استيراد", "رفع", "استعادة"})),
        item({"Database Users", "مستخدمو قاعدة البيانات"}, 5, self, same("View users sharing this database"),
             words({"users", "team", "share", "database", "members", "access", "المستخدمين", "الفريق", "مشاركة", "قاعدة البيانات"})),
        item({"Account Status", "حالة الحساب"}, 6, self, same("View your account information"),
             words({"account", "status", "profile", "user", "login status", "الحساب", "الملف الشخصي", "حالة الدخول"})),
        item({"Change Password", "تغيير كلمة المرور"}, 6, self, same("Update your account password"),
             words({"password", "change password", "security", "credentials", "كلمة المرور", "تغيير كلمة المرور", "الأمان"})),
        item({"Sign Out", "تسجيل الخروج"}, 6, self,
             {"Sign out of your account. Your local data will be preserved.", "تسجيل الخروج من حسابك"},
             words({"logout", "sign out", "exit", "disconnect", "تسجيل الخروج", "خروج"})),
    };
}

}  // namespace

QString SettingsText::in(bool english) const
{
    // The parameter hides the member of the same name, so the member needs this->. Each call
    // decodes the literal into a new QString.
    return QString::fromUtf8(english ? this->english : arabic);
}

// Expects a query that is already trimmed and not empty: every string contains the empty string,
// so an empty query would match every item. The checks stop at the first hit. In English, "VAT"
// becomes "vat", misses the title, description and category name of Tax Settings, and matches its
// keyword "vat".
bool SearchableSettingItem::matchesQuery(const QString& query, bool english) const
{
    // contains() is case-sensitive by default, so both sides are lower-cased. Arabic letters have
    // no case and pass through unchanged.
    const QString q = query.toLower();
    if (title.in(english).toLower().contains(q)) return true;
    if (description.in(english).toLower().contains(q)) return true;
    // A hit on the category name brings in all of that category's items: "account" in English
    // finds Change Password through its category. The index must be 0 to 6, as at() does not
    // accept a position outside the list.
    if (SettingsSearchItems::categories().at(categoryIndex).name.in(english).toLower().contains(q)) return true;
    // Keywords ignore the active language, so an Arabic keyword also finds its item while the
    // interface is in English.
    for (const QString& k : keywords)
        if (k.toLower().contains(q)) return true;
    return false;
}

const QList<SettingsCategoryInfo>& SettingsSearchItems::categories()
{
    // The position in this list is the category index, so the order must agree with the constants
    // in SettingsSearchItems and the length with kCategoryCount. Inserting or moving an entry
    // would also put existing items under another category.
    static const QList<SettingsCategoryInfo> list{
        {{"General", "عام"}, QColor(0x21, 0x96, 0xF3), 0xe429},
        {{"Company", "الشركة"}, QColor(0x3F, 0x51, 0xB5), 0xe0af},
        {{"POS & Sales", "نقطة البيع والمبيعات"}, QColor(0x43, 0xA0, 0x47), 0xf17e},
        {{"Inventory", "المخزون"}, QColor(0xFB, 0x8C, 0x00), 0xe1a1},
        {{"Restaurant", "المطعم"}, QColor(0xF4, 0x51, 0x1E), 0xe9b0},
        {{"Sync & Data", "المزامنة والبيانات"}, QColor(0x00, 0x89, 0x7B), 0xe627},
        {{"Account", "الحساب"}, QColor(0x8E, 0x24, 0xAA), 0xe7fd},
    };
    return list;
}

const QList<SearchableSettingItem>& SettingsSearchItems::items()
{
    // Built on the first call and kept until the program ends. Search hands out addresses of these
    // elements, so returning a fresh list from here would leave callers with dangling pointers.
    static const QList<SearchableSettingItem> list = buildItems();
    return list;
}

// The values are category indexes, not positions in the returned list: with the restaurant off the
// result is 0, 1, 2, 3, 5, 6, so position 4 holds category 5.
QList<int> SettingsSearchItems::visibleCategories(bool restaurantEnabled)
{
    QList<int> out;
    for (int i = 0; i < kCategoryCount; ++i)
        if (i != kRestaurant || restaurantEnabled) out << i;
    return out;
}

QList<const SearchableSettingItem*> SettingsSearchItems::search(const QString& text, bool english,
                                                                 bool restaurantEnabled)
{
    const QString query = text.trimmed();
    QList<const SearchableSettingItem*> found;
    // Blank text finds nothing; without this return it would match every visible item.
    if (query.isEmpty()) return found;
    // Worked out once, ahead of the loop, as it is the same for all items.
    const QList<int> visible = visibleCategories(restaurantEnabled);
    // The loop variable must stay a reference, because its address is what goes into the result;
    // the address of a copy would dangle. The visibility test comes first, so "floors" finds
    // Tables Management only while the restaurant is on.
    for (const SearchableSettingItem& item : items())
        if (visible.contains(item.categoryIndex) && item.matchesQuery(query, english)) found << &item;
    return found;
}

// Puts the text between the quotes exactly as passed, without trimming it, although search ignores
// the outer spaces. The wording is English, as no language is passed in.
QString SettingsSearchItems::resultsHeading(int count, const QString& text)
{
    const QString quoted = QLatin1Char('"') + text + QLatin1Char('"');
    if (count == 0) return QStringLiteral("No results found for ") + quoted;
    // Only a count of 1 takes the singular. The parts are joined directly rather than through
    // arg(), so a "%1" typed by the user stays as it is.
    return QString::number(count) + (count == 1 ? QStringLiteral(" result") : QStringLiteral(" results")) +
           QStringLiteral(" for ") + quoted;
}

}  // namespace orvo
