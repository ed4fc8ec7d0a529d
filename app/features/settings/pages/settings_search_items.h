// The seven categories of the settings hub and the 26 settings its search can
// find, as data in both languages. A query matches an item when it is a
// substring of the item's title, description or category name in the active
// language, or of any of its keywords (both languages), all lower-cased; it
// is never split into words. Stateless.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvo {

struct SettingsText {
    const char* english;
    const char* arabic;
    [[nodiscard]] QString in(bool english) const;
};

struct SettingsCategoryInfo {
    SettingsText name;
    QColor color;
    char16_t icon;
};

struct SearchableSettingItem {
    SettingsText title;
    SettingsText description;
    QStringList keywords;
    int categoryIndex = 0;
    SettingsText sectionTitle;

    [[nodiscard]] bool matchesQuery(const QString& query, bool english) const;
};

class SettingsSearchItems {
public:
    static constexpr int kGeneral = 0;
    static constexpr int kCompany = 1;
    static constexpr int kPos = 2;
    static constexpr int kInventory = 3;
    static constexpr int kRestaurant = 4;
    static constexpr int kSync = 5;
    static constexpr int kAccount = 6;
    static constexpr int kCategoryCount = 7;

    [[nodiscard]] static const QList<SettingsCategoryInfo>& categories();
    [[nodiscard]] static const QList<SearchableSettingItem>& items();
    // 0 to 6 in order, without the restaurant while it is off.
    [[nodiscard]] static QList<int> visibleCategories(bool restaurantEnabled);
    // Every item of a visible category matching the trimmed query, in list order.
    [[nodiscard]] static QList<const SearchableSettingItem*> search(const QString& text, bool english,
                                                                    bool restaurantEnabled);
    // `3 results for "  tax  "`, `1 result for "x"`, `No results found for "x"`.
    [[nodiscard]] static QString resultsHeading(int count, const QString& text);
};

}  // namespace orvo
