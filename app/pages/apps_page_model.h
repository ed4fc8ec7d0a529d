// What the Apps page shows: the cards of the nine switchable modules and the
// four coming-soon ones (names, descriptions, icons, accents and main
// functions in the active language), the search text and which cards match
// it, and the switch values as last read or as set by a switch. Plain value;
// UI thread (the accents read the theme on screen).
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvo {

struct AppModuleInfo {
    QString id;
    QString name;
    QString description;
    char16_t icon = 0;
    QColor accent;
    QStringList functions;
};

struct ComingSoonApp {
    QString name;
    QString description;  // for the search only
    char16_t icon = 0;
};

class AppsPageModel {
public:
    // English texts when `english`, Arabic otherwise.
    explicit AppsPageModel(bool english);
    // The language of the active texts.
    [[nodiscard]] static AppsPageModel forActiveLocale();

    [[nodiscard]] bool isEnglish() const { return english_; }
    void setEnglish(bool english) { english_ = english; }
    // A module's card; an id without a card of its own is shown by its id.
    [[nodiscard]] AppModuleInfo info(const QString& featureId) const;
    [[nodiscard]] QString shownName(const QString& featureId) const { return info(featureId).name; }
    [[nodiscard]] QList<ComingSoonApp> comingSoon() const;

    // Stores the field's text lower-cased and trimmed.
    void setSearchText(const QString& fieldText);
    [[nodiscard]] const QString& searchText() const { return searchText_; }
    // True for an empty search, or when one of the texts (lower-cased) contains it.
    [[nodiscard]] bool matchesSearch(const QString& name, const QString& second, const QString& description) const;
    // A module matches on its shown name, its id and its description.
    [[nodiscard]] bool moduleMatches(const QString& featureId) const;
    [[nodiscard]] bool comingSoonMatches(const ComingSoonApp& app) const;

    [[nodiscard]] bool value(const QString& featureId) const { return values_.value(featureId, false); }
    void setValue(const QString& featureId, bool on) { values_.insert(featureId, on); }
    void setValues(QHash<QString, bool> values) { values_ = std::move(values); }

    // Grid columns for the width available: 5 from 1200, 4 from 1000, 3 from 700, 2 from 500, else 1.
    [[nodiscard]] static int columnsFor(int width);
    // Cards of the grid: this far apart, this many times as wide as high.
    static constexpr int kCardSpacing = 10;
    static constexpr double kCardAspect = 3.5;

private:
    bool english_;
    QString searchText_;
    QHash<QString, bool> values_;
};

}  // namespace orvo
