// The products view's actions: filter choices, scans, selection and the bulk
// actions, restoring archived products, and the dialogs behind them.
#include "app/features/inventory/pages/inventory_content.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/inventory/models/inventory_product_model.h"
#include "app/features/inventory/pages/inventory_filter_popup.h"
#include "app/features/inventory/pages/inventory_grid_view.h"
#include "app/features/inventory/pages/price_filter_sheet.h"
#include "app/features/inventory/services/inventory_bulk_service.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/product_image_cache.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

// Turns the user's choices into changes of the filter, the selection or the stored products, and
// most paths end in refresh(), which shows the new state. Questions go through prompts_, whose
// dialogs block in their own event loop, so the bulk actions hold a QPointer to the view and look
// at it again after each prompt and page callback. A bulk action copies the chosen products first,
// asks, writes through the service, leaves selection mode, tells the page, and shows its notice
// last. The default prompts built here return plain answers and touch no view state themselves.
InventoryPrompts InventoryPrompts::dialogs(AppDatabase&)
{
    InventoryPrompts prompts;
    // Only the Archive button accepts, so Cancel, Escape and closing the dialog all count as no.
    // The dialog lives on the stack and its widgets are its children, so they go with it when the
    // lambda returns.
    prompts.confirmArchive = [](QWidget* parent, int count) {
        // Its title drawn inside (no window frame draws it here), then the
        // question, and Archive filled in the error colour after Cancel.
        QDialog dialog(parent ? parent->window() : nullptr);
        dialog.setObjectName(QStringLiteral("bulkArchiveDialog"));
        dialog.setWindowTitle(productText("Archive", "أرشفة"));
        if (parent) dialog.setLayoutDirection(parent->layoutDirection());
        dialog.setMinimumWidth(320);
        const ThemeData& theme = AppTheme::current();
        auto* column = new QVBoxLayout(&dialog);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        auto* title = new QLabel(productText("Archive", "أرشفة"), &dialog);
        title->setObjectName(QStringLiteral("bulkArchiveTitle"));
        QFont bold = title->font();
        bold.setPixelSize(18);
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        column->addWidget(title);
        // Singular and plural are separate texts: 1 gives "Archive 1 product?" and 3 gives
        // "Archive 3 products?". The Arabic text for one product is a fixed phrase with no number
        // in it.
        const QString english = QStringLiteral("Archive %1 %2?").arg(count).arg(count == 1 ? "product" : "products");
        const QString arabic = count == 1 ? QStringLiteral("أرشفة منتج واحد؟") : QStringLiteral("أرشفة %1 من المنتجات؟").arg(count);
        auto* question = new QLabel(productPageIsArabic() ? arabic : english, &dialog);
        question->setObjectName(QStringLiteral("bulkArchiveQuestion"));
        question->setWordWrap(true);
        column->addWidget(question);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), &dialog);
        cancel->setObjectName(QStringLiteral("bulkArchiveCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        auto* yes = new QPushButton(productText("Archive", "أرشفة"), &dialog);
        yes->setObjectName(QStringLiteral("bulkArchiveConfirm"));
        yes->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; }")
                               .arg(theme.scheme.error.name(), theme.scheme.surface.name()));
        row->addWidget(cancel);
        row->addWidget(yes);
        column->addLayout(row);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
        return dialog.exec() == QDialog::Accepted;
    };
    // The list is not editable, so the answer is one of the names handed in. A cancelled dialog
    // and an empty name both come back as nothing, which the caller takes as no change.
    prompts.chooseCategory = [](QWidget* parent, const QString& title, const QStringList& names) -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getItem(parent, title, title, names, 0, false, &ok);
        return ok && !name.isEmpty() ? std::optional<QString>(name) : std::nullopt;
    };
    // The sheet starts from the filter's bounds and its present range, so both must be up to date
    // before this is called.
    prompts.priceSheet = [](QWidget* parent, const InventoryFilter& f) {
        PriceFilterSheet sheet(f.minPrice, f.maxPrice, f.rangeStart, f.rangeEnd, parent);
        sheet.exec();
        return sheet.result();
    };
    prompts.chooseWarehouse = [](QWidget* parent, const std::vector<InventoryWarehouseChoice>& active) {
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("selectWarehouseDialog"));
        dialog.setWindowTitle(productText("Select Warehouse", "اختر المستودع"));
        // The page's own direction, which follows the language.
        if (parent) dialog.setLayoutDirection(parent->layoutDirection());
        dialog.setMinimumWidth(320);
        const ThemeData& theme = AppTheme::current();
        auto* column = new QVBoxLayout(&dialog);
        auto* title = new QLabel(productText("Select Warehouse", "اختر المستودع"), &dialog);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        column->addWidget(title);
        // Written by the row clicks through a reference. That holds because exec() returns before
        // this variable goes out of scope.
        std::optional<QString> answer;
        // Builds one clickable row. A row without an id is named warehouseChoice_all, the others
        // warehouseChoice_ followed by their id, so a row can be found by its object name.
        const auto entry = [&](const std::optional<QString>& id, char16_t icon, const QColor& colour, const QString& name,
                               bool isDefault) {
            auto* row = new QPushButton(&dialog);
            row->setObjectName(QStringLiteral("warehouseChoice_") + id.value_or(QStringLiteral("all")));
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(40);
            auto* inner = new QHBoxLayout(row);
            inner->setContentsMargins(8, 4, 8, 4);
            auto* iconLabel = new QLabel(row);
            iconLabel->setPixmap(MaterialIcons::pixmap(icon, colour, 20, dialog.devicePixelRatioF()));
            inner->addWidget(iconLabel);
            inner->addWidget(new QLabel(name, row), 1);
            if (isDefault) {
                auto* chip = new QLabel(QStringLiteral("Orders WH"), row);
                chip->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 1px 6px; "
                                                   "font-size: 11px;")
                                        .arg(theme.colors.info.name()));
                inner->addWidget(chip, 0, Qt::AlignVCenter);
            }
            // The button's own hint knows nothing of the labels laid in it.
            row->setMinimumWidth(inner->sizeHint().width());
            // The id is captured by value because the parameter is a reference that ends with this
            // call, while the click comes later, inside exec().
            QObject::connect(row, &QPushButton::clicked, &dialog, [&dialog, &answer, id] {
                answer = id;
                dialog.accept();
            });
            column->addWidget(row);
        };
        entry(std::nullopt, 0xebb8, theme.colors.textSecondary, productText("All Warehouses", "جميع المستودعات"), false);
        // The default warehouse stands out by its icon, the info colour and the chip; the other
        // rows keep the secondary text colour.
        for (const InventoryWarehouseChoice& w : active)
            entry(w.id, w.isDefault ? 0xebb8 : 0xea12, w.isDefault ? theme.colors.info : theme.colors.textSecondary,
                  w.name, w.isDefault);
        dialog.exec();
        return answer;
    };
    return prompts;
}

// No warehouse id means all warehouses. Choosing the one already set returns early, so repeating a
// choice neither refreshes the header nor starts another stock load.
void InventoryContent::chooseWarehouse(const std::optional<QString>& warehouseId)
{
    if (warehouseId == selectedWarehouseId_) return;
    selectedWarehouseId_ = warehouseId;
    refreshHeader();
    reloadWarehouseStock();
}

// Maps a key from the filter popup to its change. Each branch brings the view up to date itself,
// directly or through chooseWarehouse(), and a key that matches no branch changes nothing.
void InventoryContent::chooseFilterOption(const QString& key)
{
    if (key == QLatin1String("warehouse_select")) {
        std::vector<InventoryWarehouseChoice> active;
        // The warehouses are read anew each time the choice is opened and copied into plain
        // structs for the prompt. A failed read is logged and ends the action before any dialog
        // appears.
        try {
            for (const auto& w : WarehouseService(db_).getActiveWarehouses()) active.push_back({w.id, w.name, w.isDefault});
        } catch (const std::exception& error) {
            // The choice stays as it was.
            AppLogger::e(QStringLiteral("Inventory: Error loading warehouses"), error);
            return;
        }
        // Nothing to choose among: the choice stays as it was.
        if (active.empty()) return;
        chooseWarehouse(prompts_.chooseWarehouse(this, active));
    } else if (key == QLatin1String("price_filter")) {
        // The price bounds are worked out lazily, so they may still be owed for the products last
        // handed in. The sheet reads them from filter_, so this has to come first.
        updatePriceRange();
        if (const auto range = prompts_.priceSheet(this, filter_)) {
            filter_.rangeStart = range->first;
            filter_.rangeEnd = range->second;
            refresh();
        }
    } else if (key.startsWith(QLatin1String("type_"))) {
        static const QHash<QString, ProductType> kTypes{{QStringLiteral("type_product"), ProductType::product},
                                                        {QStringLiteral("type_service"), ProductType::service},
                                                        {QStringLiteral("type_consumable"), ProductType::consumable}};
        // A "type_" key that is not in the table clears the type filter, so products of every type
        // pass it again.
        filter_.selectedType = kTypes.contains(key) ? std::optional(kTypes.value(key)) : std::nullopt;
        refresh();
    } else if (key == QLatin1String("warehouse_all")) {
        chooseWarehouse(std::nullopt);
    } else if (key == QLatin1String("show_archived")) {
        filter_.showArchived = !filter_.showArchived;
        // The archived list is read again each time it is switched on. Switching it off needs no
        // load, only the refresh below.
        if (filter_.showArchived) loadDeletedProducts();
        refresh();
    }
}

void InventoryContent::openFilterPopup()
{
    InventoryFilterPopupInputs in;
    in.selectedType = filter_.selectedType;
    in.selectedWarehouseId = selectedWarehouseId_;
    in.showWarehouseFilter = warehouseEnabled_;
    in.showArchived = filter_.showArchived;
    // The popup gets a copy of the state as it is now; a load that lands while it is open does not
    // change this count.
    in.archivedCount = static_cast<int>(deleted_.size());
    in.hasPriceFilter = filter_.hasPriceFilter();
    QPointer<InventoryContent> self(this);
    // The popup reports back through a guarded pointer, so a choice that arrives after the view is
    // gone is dropped.
    in.onSelected = [self](const QString& key) {
        if (self) self->chooseFilterOption(key);
    };
    auto* popup = new InventoryFilterPopup(std::move(in), this);
    popup->showUnder(filterButton_);
}

// Puts a scanned code in the search box and reports how many products carry it. An empty scan is
// ignored silently, but one of blanks only trims to length 0 and gets the "too short" warning, as
// does any code under three characters.
void InventoryContent::handleBarcodeInput(const QString& scanned)
{
    if (scanned.isEmpty()) return;
    const QString code = scanned.trimmed();
    if (code.size() < 3) {
        EnhancedSnackBar::showWarning(this, productText("Invalid barcode: too short", "باركود غير صالح: قصير جداً"),
                                      EnhancedSnackBar::Duration(2000));
        return;
    }
    // The search is set before the matches are counted, so the list follows the scan even when
    // nothing is found.
    setSearchQuery(code);
    int matches = 0;
    // Counts over all of products_, not the filtered list, so a product hidden by the category or
    // type filter still counts as found. The whole barcode must be equal, including letter case; a
    // part of it is not a match.
    for (const Product& p : *products_)
        if (p.barcode && *p.barcode == code) ++matches;
    // Joined on after arg() has filled in the count, so a percent sign in the scanned code is
    // shown as it is and never read as a placeholder.
    const QString quoted = QStringLiteral("\"") + code + QStringLiteral("\"");
    if (matches > 0) {
        EnhancedSnackBar::showSuccess(this,
                                      productPageIsArabic()
                                          ? QStringLiteral("تم العثور على %1 منتج(ات) بالباركود ").arg(matches) + quoted
                                          : QStringLiteral("Found %1 product(s) with barcode ").arg(matches) + quoted,
                                      {}, {}, EnhancedSnackBar::Duration(2000));
        return;
    }
    // The notice can stay for up to 24 hours, longer than the view may live, so its action checks
    // the pointer first. The code is captured by value for the same reason.
    QPointer<InventoryContent> self(this);
    // Stays until its action or a dismissal.
    EnhancedSnackBar::showCustom(this, AppTheme::current().colors.warning, QIcon(),
                                 productText("No products found with barcode ", "لم يتم العثور على منتجات بالباركود ") + quoted,
                                 productText("Add Product", "إضافة منتج"),
                                 [self, code] {
                                     if (self) self->addNewProduct(code);
                                 },
                                 std::chrono::hours(24));
}

// Opens the details in edit mode on a blank product with no index, which marks it as not being in
// the list. Without a barcode the optional stays unset rather than holding an empty string.
void InventoryContent::addNewProduct(const QString& barcode)
{
    Product blank;
    if (!barcode.isEmpty()) blank.barcode = barcode;
    if (inputs_.onOpenProductDetails) inputs_.onOpenProductDetails(blank, std::nullopt, true);
}

// In selection mode a tap toggles the product; otherwise it opens the details for viewing. A row
// the model has no product for is ignored.
void InventoryContent::tap(int row)
{
    const Product* product = model_->productAt(row);
    if (!product) return;
    if (multiSelect_) {
        toggleProductSelection(product->id);
        return;
    }
    // The row is the product's place in the listed products.
    if (inputs_.onOpenProductDetails) inputs_.onOpenProductDetails(*product, row, false);
}

// Starts from a clean selection each time: whatever was chosen before is dropped, and only the
// given product, if any, is selected.
void InventoryContent::enterMultiSelectMode(const std::optional<QString>& productId)
{
    multiSelect_ = true;
    selected_.clear();
    if (productId) selected_.insert(*productId);
    refresh();
}

void InventoryContent::exitMultiSelectMode()
{
    multiSelect_ = false;
    selected_.clear();
    refresh();
}

// Taking out the last selected product also leaves selection mode: with two chosen, the second
// removal ends it. When called from tap(), the id refers into the model's own product, so it must
// not be read after refresh(), which may replace the rows.
void InventoryContent::toggleProductSelection(const QString& id)
{
    if (selected_.remove(id)) {
        if (selected_.isEmpty()) multiSelect_ = false;
    } else {
        selected_.insert(id);
    }
    refresh();
}

// Adds the listed products to the selection without clearing it, so products chosen earlier and
// now filtered out stay selected.
void InventoryContent::selectAllVisible()
{
    for (const Product& p : filteredProducts()) selected_.insert(p.id);
    refresh();
}

// Unlike removing the last product by tapping, this keeps selection mode on with nothing chosen.
void InventoryContent::deselectAll()
{
    selected_.clear();
    refresh();
}

// Only products both selected and listed now are returned, in list order. With A and B selected
// and a search that hides B, a bulk action gets A alone. The copies stay valid after the selection
// and the model change.
std::vector<Product> InventoryContent::selectedProducts() const
{
    std::vector<Product> chosen;
    for (const Product& p : filteredProducts())
        if (selected_.contains(p.id)) chosen.push_back(p);
    return chosen;
}

// Gives "1 product", "0 products" or "5 products". English only; the Arabic notices build their
// own text.
QString InventoryContent::countText(int count) const
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("product") : QStringLiteral("products"));
}

void InventoryContent::bulkArchiveProducts()
{
    const std::vector<Product> chosen = selectedProducts();
    if (chosen.empty()) return;
    QPointer<InventoryContent> self(this);
    // The view can be destroyed while the question is open, so self is tested before any member is
    // used again.
    if (!prompts_.confirmArchive(this, static_cast<int>(chosen.size())) || !self) return;
    QStringList ids, names;
    // The two lists are filled together, so a name has the same position as its id.
    for (const Product& p : chosen) {
        ids << p.id;
        names << p.name;
    }
    const BulkArchiveResult result = InventoryBulkService(db_).archiveProducts(ids, names);
    // The selection is cleared before the page is told, so a refresh set off by the callback no
    // longer shows the archived products as chosen.
    exitMultiSelectMode();
    loadDeletedProducts();
    // One call with the first product stands for the whole batch. It comes from the local copy, as
    // it was before archiving, and the callback may end the view, hence the check after it.
    if (inputs_.onProductUpdated) inputs_.onProductUpdated(chosen.front());
    if (!self) return;
    // An Arabic page reads its notices in Arabic too.
    const QString done = productPageIsArabic()
                             ? (result.archived == 1 ? QStringLiteral("تمت أرشفة منتج واحد")
                                                     : QStringLiteral("تمت أرشفة %1 من المنتجات").arg(result.archived))
                             : countText(result.archived) + QStringLiteral(" archived");
    // Part of a batch can fail. With two archived and one refused, the error notice reads "2
    // products archived; not archived: " followed by the reason; the success notice appears only
    // with no failures at all.
    if (result.failures.isEmpty()) {
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), done);
    } else {
        EnhancedSnackBar::showError(this, done + QStringLiteral("; not archived: ") + result.failures.join(QStringLiteral("; ")));
    }
}

void InventoryContent::bulkChangeCategory()
{
    const std::vector<Product> chosen = selectedProducts();
    if (chosen.empty()) return;
    QPointer<InventoryContent> self(this);
    const int count = int(chosen.size());
    const QString title = productPageIsArabic() ? (count == 1 ? QStringLiteral("تغيير فئة منتج واحد")
                                                              : QStringLiteral("تغيير فئة %1 من المنتجات").arg(count))
                                                : QStringLiteral("Change category for ") + countText(count);
    // The categories offered come from all of products_, so a filter on the list does not narrow
    // the choice.
    const auto name = prompts_.chooseCategory(this, title,
                                              inventoryCategoryNames(*products_));
    if (!name || !self) return;
    QStringList ids;
    for (const Product& p : chosen) ids << p.id;
    int moved = 0;
    QString failure;
    // An exception becomes text here so that the steps after it run either way: selection mode
    // ends and the page is told, and only then is the failure shown.
    try {
        moved = InventoryBulkService(db_).moveToCategory(ids, *name);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    exitMultiSelectMode();
    if (inputs_.onProductUpdated) inputs_.onProductUpdated(chosen.front());
    if (!self) return;
    if (!failure.isEmpty()) {
        EnhancedSnackBar::showError(this, QStringLiteral("Failed to change category: ") + failure);
        return;
    }
    // In the Arabic text the category name is filled in after the count, so a "%1" inside the name
    // is not taken for a placeholder.
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(),
                                             productPageIsArabic()
                                                 ? (moved == 1 ? QStringLiteral("تم نقل منتج واحد إلى \"%1\"").arg(*name)
                                                               : QStringLiteral("تم نقل %1 من المنتجات إلى \"%2\"")
                                                                     .arg(moved)
                                                                     .arg(*name))
                                                 : countText(moved) + QStringLiteral(" moved to \"") + *name +
                                                       QStringLiteral("\""));
}

// Brings back the archived product shown at a row. If the write fails, the notice is shown and
// nothing in the view changes.
void InventoryContent::restoreProduct(int row)
{
    const Product* shown = model_->productAt(row);
    if (!shown) return;
    // Copied because the shown product belongs to the model, whose rows may be replaced by the
    // callback or the reloads below.
    Product product = *shown;
    try {
        DataService(db_).products().restoreProduct(product.id);
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, QStringLiteral("Failed to unarchive product: ") + QString::fromUtf8(error.what()));
        return;
    }
    // The copy was read while archived; clearing the mark lets the page receive the product as
    // active.
    product.deletedAt.reset();
    QPointer<InventoryContent> self(this);
    if (inputs_.onProductUpdated) inputs_.onProductUpdated(product);
    if (!self) return;
    // The archived list is reloaded only while it is on show, since chooseFilterOption() reads it
    // again when it is switched on. Stock is reloaded only with the warehouse feature on.
    if (filter_.showArchived) loadDeletedProducts();
    if (warehouseEnabled_) reloadWarehouseStock();
    refresh();
}

}  // namespace orvo
