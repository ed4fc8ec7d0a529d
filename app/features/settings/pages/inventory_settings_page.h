// The "Inventory" category: switches product packaging and product
// attributes on and off through FeatureManager, stored the moment they
// change, so the page has nothing to save. While one change runs both
// switches are disabled; the switches show what FeatureManager holds after a
// change, never the tapped position. UI thread.
#pragma once

#include "app/features/settings/pages/settings_category_page.h"
#include "app/features/settings/pages/settings_services.h"

#include <QWidget>

namespace orvo {

class SettingsSwitchRow;

class InventorySettingsPage : public QWidget, public SettingsCategoryPage {
    Q_OBJECT
public:
    InventorySettingsPage(SettingsServices services, const SettingsPageContext& context, QWidget* parent = nullptr);

    void reload() override;

    [[nodiscard]] SettingsSwitchRow* packagingRow() const { return packaging_; }
    [[nodiscard]] SettingsSwitchRow* attributesRow() const { return attributes_; }
    [[nodiscard]] bool isToggling() const { return toggling_; }

    void togglePackaging(bool wanted);
    void toggleProductAttributes(bool wanted);

private:
    void toggle(const QString& featureId, const char* english, const char* arabic, bool wanted, bool errorOnFailure);
    void render();
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    SettingsServices services_;
    SettingsPageContext context_;
    bool english_ = true;
    bool toggling_ = false;
    SettingsSwitchRow* packaging_ = nullptr;
    SettingsSwitchRow* attributes_ = nullptr;
};

}  // namespace orvo
