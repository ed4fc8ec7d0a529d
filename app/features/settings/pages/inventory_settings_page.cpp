/*
 * Offers a switch each for product packaging and product attributes and has FeatureManager carry
 * out the change. The switches are drawn from the manager's state, not from the click, so a failed
 * change puts them back. Both go through toggle(), which lets one change run at a time: disabling
 * finishes within the call, enabling finishes later through a future. Either way the same closing
 * step refreshes the states, enables the switches and reports the result.
 */
#include "app/features/settings/pages/inventory_settings_page.h"

#include "app/core/switch_ids.h"

#include "app/features/core/feature_manager.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/l10n/app_localizations.h"
#include "app/services/remote/postgres_service.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/focus_keeper.h"

#include <QCheckBox>
#include <QFutureWatcher>
#include <QPointer>
#include <QVBoxLayout>

namespace orvo {

namespace {
// The same ids serve for reading a state in render() and for changing it in toggle(), so the two
// cannot drift apart.
const QString kPackaging = switches::packaging.name();
const QString kAttributes = switches::productAttributes.name();
}  // namespace

InventorySettingsPage::InventorySettingsPage(SettingsServices services, const SettingsPageContext& context,
                                             QWidget* parent)
    : QWidget(parent), services_(std::move(services)), context_(context)
{
    setObjectName(QStringLiteral("inventorySettingsPage"));
    // Decides the wording only; the layout direction comes separately from the locale service.
    // Both texts of a row are chosen when it is made, so this must come first.
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    setLayoutDirection(readingDirection(services_.locale));
    QVBoxLayout* column = fillPageWithScrollingColumn(this).column;
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    packaging_ = new SettingsSwitchRow(
        tr2("Product Packaging", "تغليف المنتجات"),
        tr2("Enable package products (e.g. 6-pack) with unit conversion. When ON, the Packaging tab appears in product details.",
            "تفعيل منتجات الحزم (مثلاً 6 قطع) مع تحويل الوحدات. عند التفعيل يظهر تاب التغليف في تفاصيل المنتج."),
        false, rows);
    attributes_ = new SettingsSwitchRow(
        tr2("Product Attributes", "خصائص المنتج"),
        tr2("Enable variants (e.g. size) and modifiers (e.g. extra cheese) for products. When ON, you can define attribute "
            "groups and assign them to products; POS will show an option dialog when adding those products.",
            "تفعيل المتغيرات (مثل الحجم) والإضافات (مثل جبن إضافي) للمنتجات. عند التفعيل يمكنك تعريف مجموعات الخصائص "
            "وتعيينها للمنتجات؛ ستظهر نقطة البيع نافذة خيارات عند إضافة تلك المنتجات."),
        false, rows);
    rowsLayout->addWidget(packaging_);
    rowsLayout->addWidget(attributes_);
    connect(packaging_, &SettingsSwitchRow::toggled, this, &InventorySettingsPage::togglePackaging);
    connect(attributes_, &SettingsSwitchRow::toggled, this, &InventorySettingsPage::toggleProductAttributes);
    column->addWidget(new HighlightableSettingsCard({tr2("Features", "الميزات"), SettingsIcons::tune, context_.highlightNotifier, {}, true},
                                                    rows));
    column->addStretch(1);
    reload();
}

QString InventorySettingsPage::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

void InventorySettingsPage::reload()
{
    // Once per process; later calls return at once.
    services_.features.initialize();
    // Safe to call during a change: toggling_ is left alone, so both switches stay disabled until
    // the change ends.
    render();
}

// toggling_ covers both switches, so a change to one also locks the other.
void InventorySettingsPage::render()
{
    const FeatureManager& features = services_.features;
    packaging_->toggle()->setChecked(features.isFeatureEnabled(kPackaging));
    attributes_->toggle()->setChecked(features.isFeatureEnabled(kAttributes));
    packaging_->toggle()->setEnabled(!toggling_);
    attributes_->toggle()->setEnabled(!toggling_);
}

void InventorySettingsPage::togglePackaging(bool wanted)
{
    toggle(kPackaging, "Product Packaging", "تغليف المنتجات", wanted, true);
}

void InventorySettingsPage::toggleProductAttributes(bool wanted)
{
    toggle(kAttributes, "Product Attributes", "خصائص المنتج", wanted, false);
}

// `errorOnFailure` decides whether a failed change shows a message; without it the only sign is
// the switch returning to its old state.
void InventorySettingsPage::toggle(const QString& featureId, const char* english, const char* arabic, bool wanted,
                                   bool errorOnFailure)
{
    if (toggling_) return;
    toggling_ = true;
    // The switch pressed by keys keeps them while the change runs.
    DisabledKeys keys(this);
    // Runs before the change starts, so it also undoes the click on screen. Turning on a feature
    // that is off shows the switch off and disabled until the change ends, then on if it
    // succeeded.
    render();
    keys.moved();
    FeatureManager& features = services_.features;
    QPointer<InventorySettingsPage> self = this;
    const QString name = tr2(english, arabic);
    // Closing step for both directions. It may run long after toggle() has returned, so it holds
    // copies and a guarded pointer instead of references to locals.
    const auto finish = [self, name, wanted, errorOnFailure, keys](bool changed) {
        if (!self) return;
        // Asked before render() enables the switches again, so the answer covers the time they
        // were disabled. The keys are given back only after that, since a disabled switch cannot
        // take focus.
        const bool keysUntouched = keys.untouched();
        // Must come before render(), which reads the manager's states. After a failure there is
        // nothing new to read.
        if (changed) self->services_.features.refreshAllFeatureStates();
        self->toggling_ = false;
        self->render();
        if (keysUntouched) keys.giveBack();
        if (!changed) {
            if (errorOnFailure) EnhancedSnackBar::showError(self, self->tr2("Error", "خطأ"));
            return;
        }
        if (self->context_.onSettingsChanged) self->context_.onSettingsChanged();
        const bool on = wanted;
        // Word order differs by language: English puts the name first, as in "Product Packaging
        // app enabled successfully", while Arabic puts it between the verb phrase and the closing
        // word.
        EnhancedSnackBar::showSuccess(self, self->english_ ? name + (on ? QStringLiteral(" app enabled successfully")
                                                                        : QStringLiteral(" app disabled successfully"))
                                                           : (on ? QStringLiteral("تم تفعيل تطبيق ")
                                                                 : QStringLiteral("تم تعطيل تطبيق ")) +
                                                                 name + QStringLiteral(" بنجاح"));
    };
    if (!wanted) {
        // Disabling returns its result directly, so the switches are enabled again before toggle()
        // returns.
        finish(features.disableFeature(featureId));
        return;
    }
    // Enabling also needs the account's database name and answers through a future. toggling_
    // stays set until `finish` runs, and further presses return early.
    whileAlive(this, features.enableFeature(featureId, services_.account.dbname())).then(finish);
}

}  // namespace orvo

#include "moc_inventory_settings_page.cpp"
