// The "POS & Sales" category of the settings hub: three tabs (settings
// cards, currency precision, cash sessions) over PosSettingsPageState. The
// receipt printer and the preparation-printer switch are stored the moment
// they change and are no part of the page's edits. The printer list is read on
// a worker. UI thread; the hub owns the page.
#pragma once

#include "app/features/settings/pages/pos_settings_page_state.h"
#include "app/features/settings/pages/settings_category_page.h"
#include "app/features/settings/pages/settings_services.h"
#include "app/features/settings/widgets/pos_printer_dialog.h"
#include "app/services/printing/printing_bridge.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvo {

class CurrencyFieldWithPresets;
class HighlightableSettingsCard;
class PosReceiptPreview;
class SettingsSwitchRow;

class PosSettingsPage : public QWidget, public SettingsCategoryPage {
    Q_OBJECT
public:
    struct Options {
        std::function<AppDatabase&()> database;  // the services' file by default
        // Opens the preparation printers; by default pushed on the root navigator.
        std::function<void(QWidget* from)> openPreparationPrinters;
        // The sessions tab's history of cash sessions (the till's, handed in
        // by the settings hub); a page test may leave it out: an empty tab.
        std::function<QWidget*(AppDatabase& db, QWidget* parent)> makeSessionsView;
    };

    PosSettingsPage(SettingsServices services, const SettingsPageContext& context, Options options = {},
                    QWidget* parent = nullptr);

    [[nodiscard]] bool hasUnsavedChanges() const override { return state_.hasUnsavedChanges(); }
    void saveSettings(std::function<void(bool saved)> done) override;
    void reload() override;

    [[nodiscard]] PosSettingsPageState& state() { return state_; }
    [[nodiscard]] int currentTab() const { return tab_; }
    void selectTab(int index);
    [[nodiscard]] QWidget* tabBar() const { return tabBar_; }
    [[nodiscard]] HighlightableSettingsCard* card(const QString& title) const;
    [[nodiscard]] QLineEdit* exchangeRateField() const { return rateField_; }
    [[nodiscard]] QLineEdit* taxField() const { return taxField_; }
    [[nodiscard]] QLineEdit* newMethodField() const { return newMethodField_; }
    [[nodiscard]] SettingsSwitchRow* switchRow(const QString& title) const;
    [[nodiscard]] CurrencyFieldWithPresets* currencyField(const QString& name) const;
    [[nodiscard]] PosReceiptPreview* receiptPreview() const { return preview_; }
    [[nodiscard]] PosPrinterDialog* printerDialog() const { return printerDialog_; }
    [[nodiscard]] const std::optional<QString>& defaultPrinterName() const { return defaultPrinter_; }
    [[nodiscard]] bool isPreparationPrinterEnabled() const { return preparationEnabled_; }
    [[nodiscard]] bool isLoadingPrinters() const { return loadingPrinters_; }

    void addPaymentMethod();
    void removePaymentMethod(const QString& method);
    void togglePreparationPrinter(bool wanted);
    // Lists the printers on a worker, then opens the printer dialog.
    void showPrinterSelectionDialog();
    void selectDefaultPrinter(const SystemPrinter& printer);
    void clearDefaultPrinter();

private:
    void buildPage();
    QWidget* buildTabBar();
    QWidget* buildSettingsContent();
    QWidget* buildCurrencyContent();
    QWidget* buildSessionsContent();
    HighlightableSettingsCard* settingsCard(const QString& title, char16_t icon, QWidget* content,
                                            bool showDivider = false);
    QWidget* currencyCard();
    QWidget* taxCard();
    QWidget* warehouseCard();
    QWidget* labelCard();
    QWidget* productGridCard();
    QWidget* cartCard();
    QWidget* paymentMethodsCard();
    QWidget* returnsCard();
    QWidget* sessionsCard();
    QWidget* receiptSettingsCard();
    QWidget* preparationCard();
    QWidget* currencyRow(const QString& code, const QString& symbol, bool usd);
    QWidget* tileStyleOption(const QString& style, const QString& title, const QString& description);
    QWidget* infoBox(const QString& text);
    SettingsSwitchRow* switchRowFor(const QString& title, const QString& description, bool PosSettingsValues::*field,
                                    bool stacked = false);
    // A field for a typed number kept as text in `field` of the edited values.
    QLineEdit* numberFieldFor(const QString& objectName, QString PosSettingsValues::*field, QWidget* parent);

    // Sets every control from the state and calls nothing back.
    void render();
    void renderChips();
    void renderPrinterBlock();
    void edited();
    void loadPrinterStates();
    void openPrinterDialog(const std::vector<SystemPrinter>& printers);
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    SettingsServices services_;
    SettingsPageContext context_;
    Options options_;
    PosSettingsPageState state_;
    bool english_ = true;
    int tab_ = 0;
    bool rendering_ = false;
    std::optional<QString> defaultPrinter_;
    bool preparationEnabled_ = false;
    bool togglingPreparation_ = false;
    bool loadingPrinters_ = false;

    QVBoxLayout* outer_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* tabBar_ = nullptr;
    QStackedWidget* tabs_ = nullptr;
    QComboBox* currencyBox_ = nullptr;
    QLineEdit* rateField_ = nullptr;
    QLineEdit* taxField_ = nullptr;
    QComboBox* ratioBox_ = nullptr;
    QLineEdit* newMethodField_ = nullptr;
    QWidget* chips_ = nullptr;
    SettingsSwitchRow* unreferencedRow_ = nullptr;
    SettingsSwitchRow* preparationRow_ = nullptr;
    QWidget* printerBlock_ = nullptr;
    PosReceiptPreview* preview_ = nullptr;
    QPointer<PosPrinterDialog> printerDialog_;
    std::vector<std::pair<bool PosSettingsValues::*, SettingsSwitchRow*>> switches_;
    std::vector<std::pair<QString, QWidget*>> tileOptions_;
    std::vector<std::pair<QString, CurrencyFieldWithPresets*>> currencyFields_;
    QList<QWidget*> tabButtons_;
};

}  // namespace orvo
