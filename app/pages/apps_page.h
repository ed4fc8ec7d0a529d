// Where a user of the business switches modules on and off: nine module cards
// with a switch, four greyed coming-soon cards, a search over both, a dialog
// of each module's main functions, and a confirmation before "pos" or
// "restaurant" is switched off. Reads the switches from FeatureManager and
// writes them through it. UI thread; the main window owns it.
#pragma once

#include "app/pages/apps_page_model.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

namespace apps_look {
class Grid;
class ModuleCard;
}  // namespace apps_look

class AppFeature;

class AppsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchWidth = 350;

    // `onFeaturesChanged` runs after every successful switch (the main window
    // re-reads the switches and redraws its menus).
    explicit AppsPage(std::function<void()> onFeaturesChanged = {}, QWidget* parent = nullptr);
    ~AppsPage() override;

    [[nodiscard]] const AppsPageModel& model() const { return model_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    // The module ids shown, in registration order.
    [[nodiscard]] const QStringList& shownModuleIds() const { return shownIds_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    // Ids of the module cards and names of the coming-soon cards the search leaves on screen.
    [[nodiscard]] QStringList visibleModuleCards() const;
    [[nodiscard]] QStringList visibleComingSoonCards() const;
    // Grid columns in use.
    [[nodiscard]] int columns() const;

    // Re-reads the modules and their switches (also F5, the page's refresh).
    void loadFeatures();
    // The switch of a card: ask to set `featureId` to `newValue`.
    void toggleFeature(const QString& featureId, bool newValue);
    void showAppFunctionsDialog(const QString& featureId);
    void clearSearch();

signals:
    // A switch ended: `ok` when the module took the new value.
    void switchFinished(const QString& featureId, bool ok);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void buildBody(QVBoxLayout* layout);
    void retranslate();
    void restyle();
    void rebuildCards();
    void focusSwitchOf(const QString& featureId);
    void applySearch();
    void onSearchChanged(const QString& text);
    void confirmDisable(const QString& name, std::function<void(bool)> answer);
    void applySwitch(const QString& featureId, bool newValue);
    void finishSwitch(const QString& featureId, bool newValue, bool ok);
    void failSwitch(const QString& featureId, bool newValue, const QString& error);
    void showValue(const QString& featureId, bool on);
    [[nodiscard]] std::optional<QString> accountDatabase() const;

    std::function<void()> onFeaturesChanged_;
    AppsPageModel model_;
    QStringList shownIds_;
    bool loading_ = true;

    QLabel* title_ = nullptr;
    QLabel* countBadge_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction* searchAction_ = nullptr;
    QAction* clearAction_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* noMatches_ = nullptr;
    QLabel* noMatchesIcon_ = nullptr;
    QLabel* noMatchesText_ = nullptr;
    QLabel* activeTitle_ = nullptr;
    QWidget* comingSoonGap_ = nullptr;  // 32 pixels above "Coming Soon" below the first grid
    QLabel* comingSoonTitle_ = nullptr;
    apps_look::Grid* moduleGrid_ = nullptr;
    apps_look::Grid* comingSoonGrid_ = nullptr;
    QHash<QString, apps_look::ModuleCard*> moduleCards_;
    QHash<QString, QWidget*> comingSoonCards_;
};

}  // namespace orvo
