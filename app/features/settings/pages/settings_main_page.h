// The main window's "settings" page: a header (title, search field, "Save
// Changes" while the shown category holds unsaved edits) over either the
// category list beside the selected category's page, or the search results.
// Every category page is made once and kept for the hub's life, so a search
// or a switch never destroys edits; leaving a page with edits asks first,
// and a save that fails keeps the hub where it is. UI thread; owns its pages.
#pragma once

#include "app/features/settings/pages/settings_category_page.h"
#include "app/features/settings/pages/settings_services.h"
#include "app/pages/unsaved_changes_page.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvo {

class SettingsHighlightNotifier;
class SettingsTimeline;
struct SearchableSettingItem;

struct SettingsMainPageOptions {
    // A page per category; an empty one takes the registered page, else "Coming Soon".
    std::array<SettingsPageFactory, 7> pages;
    // Whether "restaurant" is on; empty: the module switches' answer.
    std::function<bool()> restaurantEnabled;
    // After every save that succeeded (the main window reloads its money settings).
    std::function<void()> onSettingsChanged;
    // Delayed steps; null: real time.
    SettingsTimeline* timeline = nullptr;
};

class SettingsMainPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    static constexpr int kHighlightDelayMs = 150;

    explicit SettingsMainPage(SettingsServices services, SettingsMainPageOptions options = {},
                              QWidget* parent = nullptr);
    ~SettingsMainPage() override;

    // The page the hub shows for a category when its options name none.
    static void registerCategoryPage(int index, SettingsPageFactory factory);
    static void unregisterCategoryPage(int index);

    [[nodiscard]] int selectedCategory() const { return selected_; }
    [[nodiscard]] bool isSearching() const { return searching_; }
    [[nodiscard]] const QList<const SearchableSettingItem*>& searchResults() const { return results_; }
    [[nodiscard]] bool isModified(int index) const { return modified_.contains(index); }
    [[nodiscard]] QWidget* page(int index) const;
    [[nodiscard]] QLineEdit* searchField() const { return searchField_; }
    [[nodiscard]] QPushButton* saveButton() const { return saveButton_; }
    [[nodiscard]] QLabel* resultsHeading() const { return resultsHeading_; }
    [[nodiscard]] QWidget* categoryList() const { return categoryList_; }
    [[nodiscard]] SettingsHighlightNotifier& notifier() const { return *notifier_; }

    void onCategorySelected(int index);
    void navigateToSetting(const SearchableSettingItem& item);
    void clearSearch();
    // Saves the selected category; `done(false)` when its page could not store its edits.
    void saveSettings(std::function<void(bool saved)> done = {});

    // UnsavedChangesPage: the main window asks before it leaves the hub.
    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override { saveSettings(std::move(done)); }

protected:
    void changeEvent(QEvent* event) override;
    // Down in the search field goes to the first result card.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildBody(QVBoxLayout* column);
    void retranslate();
    void refresh();
    void rebuildCategoryList();
    void rebuildResults();
    void onSearchChanged();
    // Shows the selected category's page: made on first use, read again when clean.
    void showSelectedPage(bool reloadWhenClean);
    [[nodiscard]] QWidget* makePage(int index);
    void reloadPage(int index);
    void remakePage(int index);
    void confirmCategoryChange(std::function<void(bool)> answered);
    void onCategoryChanged(int index);
    void onCategorySaved(int index);
    [[nodiscard]] bool restaurantEnabled() const;
    [[nodiscard]] int shownCategory() const;
    [[nodiscard]] QString text(const char* english, const char* arabic) const;

    SettingsServices services_;
    SettingsMainPageOptions options_;
    SettingsHighlightNotifier* notifier_;
    bool english_ = true;
    int selected_ = 0;
    bool searching_ = false;
    bool asking_ = false;
    QSet<int> modified_;
    QList<const SearchableSettingItem*> results_;
    std::array<QPointer<QWidget>, 7> pages_;

    QLabel* title_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QWidget* saveSpacer_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* categoryList_ = nullptr;
    QVBoxLayout* categoryLayout_ = nullptr;
    QStackedWidget* pageStack_ = nullptr;
    QWidget* resultsView_ = nullptr;
    QLabel* resultsHeading_ = nullptr;
    QStackedWidget* resultsStack_ = nullptr;
    QVBoxLayout* resultsLayout_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
};

}  // namespace orvo
