// What the product details page reads for the product on show: categories,
// contacts and vendors, custom fields, packages, the stock per warehouse and
// the attributes; each load a turn of the event loop after the opening.
#include "app/features/inventory/widgets/product_details_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/inventory/widgets/product_attributes_tab.h"
#include "app/features/inventory/widgets/product_information_tab.h"
#include "app/features/inventory/widgets/product_organisation_tab.h"
#include "app/features/inventory/widgets/product_packaging_tab.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"

#include "app/widgets/navigator.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

namespace orvo {

// Loads run once the event loop turns; a result for a product no longer on
// show is dropped, so it can never be saved onto the next one.
void ProductDetailsPage::defer(std::function<void()> load)
{
    // The token is copied when the load is queued and compared when it runs. A load queued under
    // token 5 does nothing once startLoads has raised loadToken_ to 6. With the page as the
    // timer's context, a destroyed page's loads never run.
    QTimer::singleShot(0, this, [this, token = loadToken_, load = std::move(load)] {
        if (token == loadToken_) load();
    });
}

void ProductDetailsPage::startLoads(bool opening)
{
    // Raised before the first defer below, so these loads carry the new token and those still
    // queued for the previous product lapse.
    ++loadToken_;
    const Product& product = state_.currentProduct_;
    const bool isNew = product.id.isEmpty();
    if (opening) {
        defer([this] {
            // Merged into the names the page was opened with: the empty ones and those already
            // listed are passed over, so the given order stays and new names go to the end.
            for (const QString& name : DataService(db_).catalogue().loadCategories())
                if (!name.isEmpty() && !categories_.contains(name)) categories_ << name;
            informationTab_->refresh();
        });
    }
    informationTab_->loadSubcategories();
    warehouseStockBreakdown_.clear();
    // A new product has no id to read by, so its flag is false from the start instead of waiting
    // for a load that is never queued.
    isLoadingWarehouseStock_ = !isNew;
    if (options_.packagingEnabled) {
        state_.packages_.clear();
        state_.packageRelation_.reset();
        state_.isLoadingPackages_ = !isNew;
        if (!isNew) defer([this] { loadPackages(); });
    }
    // Queued after loadPackages, because the breakdown looks at packageRelation_ to decide whose
    // stock it reads.
    if (!isNew) defer([this] { loadWarehouseStockBreakdown(); });
    // Set for a new product too; loadVendors clears it in either case. Until then
    // afterLoadsSettled takes no snapshot.
    state_.isLoadingVendors_ = true;
    state_.vendorsUnread_ = false;
    state_.customFieldsUnread_ = false;
    defer([this, opening] {
        // The contacts don't depend on the product, so a later call reuses the list unless it is
        // empty. Contacts without an id are skipped, and of several with the same id the first is
        // kept.
        if (opening || contacts_.empty()) {
            contacts_.clear();
            QSet<QString> seen;
            for (const Contact& c : DataService(db_).contacts().loadContacts()) {
                if (!c.id || seen.contains(*c.id)) continue;
                seen.insert(*c.id);
                contacts_.push_back(c);
            }
        }
        // In the same turn as the contacts, so contacts_ is filled before the organisation tab is
        // refreshed.
        loadVendors();
    });
    if (attributesTab_) attributesTab_->reset();
    if (!isNew) {
        // The previous product's fields leave the editor until this one's arrive.
        state_.customFields_.clear();
        state_.isLoadingCustomFields_ = true;
        defer([this] { loadCustomFields(); });
        if (attributesTab_) defer([this] { loadAttributeAssignments(); });
    } else {
        // A new product has no stored fields to wait for, so only the vendor load, queued earlier,
        // holds back the snapshot.
        state_.isLoadingCustomFields_ = false;
        defer([this] { afterLoadsSettled(); });
    }
}

// Holds one picture, that of the last id asked for, so repeated refreshes don't go back to the
// database. The id is noted before the read: a product without a picture gives a null pixmap and
// isn't looked up again until another id has been asked for.
QPixmap ProductDetailsPage::storedPicture(const QString& productId)
{
    if (productId != storedPictureId_) {
        storedPictureId_ = productId;
        storedPicture_ = QPixmap();
        if (const auto bytes = DataService(db_).catalogue().loadProductImage(productId); bytes && !bytes->isEmpty())
            storedPicture_.loadFromData(*bytes);
    }
    return storedPicture_;
}

void ProductDetailsPage::loadCustomFields()
{
    try {
        state_.customFields_ = DataService(db_).catalogue().loadProductCustomFields(state_.currentProduct_.id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading custom fields"), error);
        state_.customFields_.clear();
        // Tells a failed read apart from a product that has no custom fields; both leave the list
        // empty.
        state_.customFieldsUnread_ = true;
    }
    state_.isLoadingCustomFields_ = false;
    // A snapshot that exists already gets the loaded fields as well, so that their arrival doesn't
    // look like an edit.
    if (auto* s = state_.snapshot()) s->customFields = state_.customFields_;
    // Comes after the loading flag is cleared, since afterLoadsSettled tests that flag.
    afterLoadsSettled();
    organisationTab_->refresh();
}

void ProductDetailsPage::loadVendors()
{
    if (state_.currentProduct_.id.isEmpty()) {
        state_.isLoadingVendors_ = false;
        afterLoadsSettled();
        organisationTab_->refresh();
        return;
    }
    QStringList ids;
    QStringList types;
    try {
        for (const Contact& c : DataService(db_).catalogue().getProductVendors(state_.currentProduct_.id)) {
            // Skipped before either append, so ids and types stay parallel: entry i of one belongs
            // to entry i of the other.
            if (!c.id) continue;
            ids << *c.id;
            types << ProductDetailsState::vendorIdType(c.remoteId);
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading product vendors"), error);
        // A read that fails midway must not leave half the vendors looking like the whole list.
        ids.clear();
        types.clear();
        state_.vendorsUnread_ = true;
    }
    state_.vendorIds_ = ids;
    state_.vendorIdTypes_ = types;
    state_.isLoadingVendors_ = false;
    if (auto* s = state_.snapshot()) {
        s->vendorIds = ids;
        s->vendorIdTypes = types;
    }
    afterLoadsSettled();
    organisationTab_->refresh();
}

// In edit mode the snapshot is taken once both custom fields and vendors are in.
void ProductDetailsPage::afterLoadsSettled()
{
    // Whichever load ends last takes the snapshot: if the fields arrive first, the vendors' flag
    // still stops it, and loadVendors calls here again. One already taken is not replaced.
    if (state_.isEditing_ && !state_.hasSnapshot() && !state_.isLoadingCustomFields_ && !state_.isLoadingVendors_)
        state_.captureSnapshot();
}

void ProductDetailsPage::loadPackages()
{
    if (!options_.packagingEnabled) return;
    const QString id = state_.currentProduct_.id;
    if (id.isEmpty()) {
        state_.packages_.clear();
        state_.isLoadingPackages_ = false;
    } else {
        PackagingService packaging(db_);
        state_.packages_ = packaging.getPackagesForBaseProduct(id);
        // Set when the product on show is itself a package of another one; the stock figures then
        // come from that base product.
        state_.packageRelation_ = packaging.getBaseProductForPackage(id);
        state_.isLoadingPackages_ = false;
    }
    refreshHeader();
    if (packagingTab_) packagingTab_->refresh();
}

void ProductDetailsPage::loadWarehouseStockBreakdown()
{
    const QString id = state_.currentProduct_.id;
    warehouseStockBreakdown_.clear();
    // Cleared before the read, so a failure also ends the loading state and leaves an empty
    // breakdown.
    isLoadingWarehouseStock_ = false;
    if (state_.productType_ != ProductType::service && !id.isEmpty()) {
        // A package has its base product's stock read in place of its own; displayStockQuantity
        // turns the sum into packages.
        const QString target = state_.packageRelation_ ? state_.packageRelation_->baseProductId : id;
        try {
            warehouseStockBreakdown_ = WarehouseStockService(db_).getWarehouseStockBreakdown(target);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading warehouse stock breakdown"), error);
        }
    }
    refreshHeader();
    if (packagingTab_) packagingTab_->refresh();
}

void ProductDetailsPage::loadAttributeAssignments()
{
    if (attributesTab_) attributesTab_->load();
}

void ProductDetailsPage::buildAgainInLanguage()
{
    // Cleared first, so another language change can queue a further rebuild.
    languageQueued_ = false;
    // Tab and focus are noted now because the widgets that hold them are deleted below.
    const int tab = tabs_->currentIndex();
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    // A widget takes only one layout; buildLayout could not install its own while this one stands.
    delete layout();
    // The built parts go; the dialogs open over the page (windows) and the
    // page's own helpers (the theme's follower) stay.
    QList<QPointer<QObject>> built;
    // Collected before deleting, as each deletion changes children(). The QPointers turn null if
    // deleting one child takes another with it.
    for (QObject* child : children()) {
        const auto* widget = qobject_cast<QWidget*>(child);
        if ((widget && !widget->isWindow()) || qobject_cast<QShortcut*>(child)) built.append(child);
    }
    for (const QPointer<QObject>& child : built) delete child.data();
    compactHeader_ = false;  // as a new build starts
    buildLayout();
    // The rest of the data lives in state_ and the page and outlasts the widgets; only what the
    // new tabs load themselves is asked for again.
    informationTab_->loadSubcategories();
    if (attributesTab_ && !state_.currentProduct_.id.isEmpty()) attributesTab_->load();
    refresh();
    tabs_->setCurrentIndex(tab);
    applyHeaderWidth();
    if (hadFocus)
        if (QWidget* field = Navigator::firstField(this)) field->setFocus(Qt::OtherFocusReason);
}

}  // namespace orvo
