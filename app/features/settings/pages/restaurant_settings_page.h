// The "Restaurant" category: switches tables management and the kitchen
// display on and off through FeatureManager, edits the table options while
// tables management is on, opens the floors and tables inside the page and
// the order display in a window of its own. Everything is stored the moment
// it changes, so the page has nothing to save. While a module switch is being
// written every switch and the format list are disabled; the switches show
// what is stored, never the tapped position. UI thread.
#pragma once

#include "app/features/settings/pages/settings_category_page.h"
#include "app/features/restaurant/services/embedded_tables_view_inputs.h"
#include "app/features/settings/pages/settings_services.h"
#include "app/utils/required.h"
#include "app/widgets/focus_keeper.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvo {

class AppDatabase;
struct Invoice;
class SettingsSwitchRow;

struct RestaurantSettingsOptions {
    // The business file the floors and tables view works on; null: the services' file.
    AppDatabase* database = nullptr;
    // Shows the order display inside this window when its own process cannot
    // start; empty: pushes routes::kitchenDisplay on the root navigator.
    std::function<void()> openDisplayInWindow;
    // The program started for the order display; empty: this program.
    QString displayProgram;
    // "Add items" on a table's order: the till takes it; empty: the button does nothing.
    std::function<void(const QString& tableId, const Invoice& invoice)> openTableOrderInTill;
    // The floors and tables view (the restaurant's), shown inside the page.
    Required<MakeEmbeddedTablesView> makeTablesView;
};

class RestaurantSettingsPage : public QWidget, public SettingsCategoryPage {
    Q_OBJECT
public:
    RestaurantSettingsPage(SettingsServices services, RestaurantSettingsOptions options,
                           const SettingsPageContext& context, QWidget* parent = nullptr);

    // Reads the switches and options again and shows the settings.
    void reload() override;
    // 1 while the floors and tables are open.
    [[nodiscard]] int openedView() const override { return tablesView_ ? 1 : 0; }
    void openView(int view) override { showTablesManagement(view == 1); }

    void toggleTablesManagement(bool wanted);
    void toggleKitchenDisplay(bool wanted);
    // Between the settings and the floors and tables view.
    void showTablesManagement(bool shown);
    void openOrderDisplay();

    [[nodiscard]] bool isToggling() const { return toggling_; }
    [[nodiscard]] QString loadError() const { return loadError_; }
    [[nodiscard]] SettingsSwitchRow* tablesRow() const { return tablesRow_; }
    [[nodiscard]] SettingsSwitchRow* kitchenRow() const { return kitchenRow_; }
    [[nodiscard]] QPushButton* manageTablesButton() const { return manageTables_; }
    [[nodiscard]] QPushButton* openDisplayButton() const { return openDisplay_; }
    [[nodiscard]] QWidget* behaviourCard() const { return behaviourCard_; }
    // Require table, auto-clear, time elapsed, reservations.
    [[nodiscard]] SettingsSwitchRow* optionRow(int index) const { return optionRows_[index]; }
    [[nodiscard]] QComboBox* formatList() const { return formatList_; }
    [[nodiscard]] QLineEdit* prefixField() const { return prefixField_; }
    // The floors and tables view while it is shown.
    [[nodiscard]] QWidget* tablesView() const;

private:
    struct State {
        bool tablesManagement = false;
        bool kitchenDisplay = false;
        bool requireTable = false;
        bool autoClear = false;
        bool showTimeElapsed = true;
        bool reservations = false;
        int format = 0;
        QString prefix = QStringLiteral("T");
    };

    void buildSettings();
    [[nodiscard]] QWidget* buildModulesCard();
    [[nodiscard]] QWidget* buildBehaviourCard();
    [[nodiscard]] QPushButton* actionButton(char16_t icon, const QString& text, QWidget* parent);
    void loadState();
    void render();
    void toggle(const QString& featureId, const char* english, const char* arabic, bool wanted);
    void finishToggle(const QString& featureId, const QString& name, bool wanted, bool changed);
    void storeOption(int index, bool wanted);
    void storeFormat(int index);
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    SettingsServices services_;
    RestaurantSettingsOptions options_;
    SettingsPageContext context_;
    bool english_ = true;
    bool toggling_ = false;
    DisabledKeys toggleKeys_;  // the switch pressed by keys keeps them while its change runs
    State state_;
    QString loadError_;
    QStackedWidget* stack_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    SettingsSwitchRow* tablesRow_ = nullptr;
    SettingsSwitchRow* kitchenRow_ = nullptr;
    QPushButton* manageTables_ = nullptr;
    QPushButton* openDisplay_ = nullptr;
    QWidget* behaviourCard_ = nullptr;
    SettingsSwitchRow* optionRows_[4] = {};
    QComboBox* formatList_ = nullptr;
    QWidget* prefixBox_ = nullptr;
    QLineEdit* prefixField_ = nullptr;
    QPointer<QWidget> tablesView_;
};

}  // namespace orvo
