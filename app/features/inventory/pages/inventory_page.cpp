/*
 * Runs the inventory page as two stacks: layers_ holds the tabs and, over them, an open product's
 * details; tabs_ holds the first tab, whose content productsView_ chooses, and after it pages from
 * the registry. Products are read on a worker into products_, which is then handed to content_;
 * table changes, an updated product and closed details all lead back to that read. checkFeatures
 * compares the switches with tabsBuiltFor_ and rebuilds what differs, and refreshCards draws the
 * cards again after a change of tab, view, switch or theme. content_ is null while the first tab
 * shows another view, so its users test it first.
 */
#include "app/features/inventory/pages/inventory_page.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/inventory/pages/inventory_content.h"
#include "app/features/inventory/widgets/attribute_groups_page.h"
#include "app/features/inventory/widgets/category_management_view.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/l10n/locale_service.h"
#include "app/pages/page_registry.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/focus_keeper.h"
#include "app/widgets/language_change.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/product_image_cache.h"
#include "app/widgets/theme_change.h"
#include "base/sqlite/connection.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

namespace {

QString viewName(const QString& view)
{
    if (view == QLatin1String("categories")) return productText("Categories", "الفئات");
    if (view == QLatin1String("productAttributes")) return productText("Product attributes", "خصائص المنتج");
    return productText("Products", "المنتجات");
}

// The products card is one button: a press anywhere opens its dropdown, and
// the arrow at its end turns over while the dropdown is open.
class ProductsCard : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // The button paints itself first, then the arrow goes on top, in the room made by the padding
    // that refreshCards adds. Until the dropdown has been shown once the property is unset, which
    // counts as closed.
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        QPainter painter(this);
        const bool open = property("dropdownOpen").toBool();
        const QPixmap& arrow = MaterialIcons::cachedPixmap(open ? 0xe5c7 : 0xe5c5, AppTheme::current().colors.textSecondary, 18);
        const int x = layoutDirection() == Qt::RightToLeft ? 10 : width() - 10 - 18;
        painter.drawPixmap(x, (height() - 18) / 2, arrow);
    }
};

// Gives a card what stays the same for its life. The icon code is only stored here, as a property:
// refreshCards reads it back to make the icon in the colours of the theme and of the card's state.
// With `made` given, that button is dressed and `parent` is not used.
QToolButton* cardButton(QWidget* parent, const QString& name, char16_t icon, const QString& label,
                        QToolButton* made = nullptr)
{
    auto* card = made ? made : new QToolButton(parent);
    card->setObjectName(name);
    card->setText(label);
    card->setProperty("iconCode", int(icon));
    card->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    card->setCursor(Qt::PointingHandCursor);
    card->setFocusPolicy(Qt::TabFocus);
    card->setMinimumHeight(44);
    return card;
}

}  // namespace

InventoryPage::InventoryPage(AppDatabase& db, std::function<bool(const QString& featureId)> featureOn, StockAdjust adjustStock,
                             std::unique_ptr<InventoryPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), featureOn_(std::move(featureOn)), adjustStock_(std::move(adjustStock)), prompts_(std::move(prompts)),
      images_(new ProductImageCache([&db](const QString& id) { return DataService(db).catalogue().loadProductImage(id); },
                                    this))
{
    setObjectName(QStringLiteral("inventoryPage"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    // Made again in place on a language switch, so an open product keeps its edits.
    setFollowsLanguage(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    layers_ = new QStackedWidget(this);
    outer->addWidget(layers_);
    tabsLayer_ = new QWidget(layers_);
    auto* column = new QVBoxLayout(tabsLayer_);
    column->setContentsMargins(12, 12, 12, 0);
    cardRow_ = new QHBoxLayout;
    cardRow_->setSpacing(8);
    column->addLayout(cardRow_);
    tabs_ = new QStackedWidget(tabsLayer_);
    column->addWidget(tabs_, 1);
    layers_->addWidget(tabsLayer_);
    // This first call builds the cards and tabs whatever the switches say, since the empty
    // tabsBuiltFor_ equals neither true nor false. It needs layers_, cardRow_ and tabs_, so it
    // stands after them.
    checkFeatures();
    reloadProducts();
    watchTables();
    // The cards' icons and shades are worked out from the theme they were made in.
    ThemeChange::whenApplied(this, [this] { refreshCards(); });
}

InventoryPage::~InventoryPage() = default;

// The callback only notes what changed and starts a zero timer; the reading waits for
// applyTableChanges in a later turn of the event loop. Announcements of products and then of
// warehouse_stock in one turn thus set both flags and lead to one call.
void InventoryPage::watchTables()
{
    changeBatch_ = new QTimer(this);
    changeBatch_->setSingleShot(true);
    changeBatch_->setInterval(0);
    connect(changeBatch_, &QTimer::timeout, this, &InventoryPage::applyTableChanges);
    QPointer<InventoryPage> self(this);
    tableChanges_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        if (!self) return;
        const bool products = tables.contains(QStringLiteral("products"));
        // A new default warehouse (its flag and the settings' id) changes
        // whose figures the list shows when none is chosen.
        const bool stock = tables.contains(QStringLiteral("warehouse_stock")) ||
                           tables.contains(QStringLiteral("product_packages")) ||
                           tables.contains(QStringLiteral("warehouses")) || tables.contains(QStringLiteral("settings"));
        if (!products && !stock) return;
        self->productsChanged_ |= products;
        self->stockChanged_ |= stock;
        self->changeBatch_->start();
    }));
}

// The flags are cleared before any work, so a change announced meanwhile starts a batch of its own
// instead of being wiped at the end.
void InventoryPage::applyTableChanges()
{
    const bool products = std::exchange(productsChanged_, false);
    const bool stock = std::exchange(stockChanged_, false);
    if (products) {
        // Written elsewhere (a sync, an import): a picture may have changed too.
        images_->revalidate();
        reloadProducts();
    }
    if ((products || stock) && content_) content_->reloadWarehouseStock();
}

bool InventoryPage::event(QEvent* event)
{
    // Back in the foreground: the switches may have changed elsewhere.
    if (event->type() == QEvent::WindowActivate) checkFeatures();
    return QWidget::event(event);
}

// Further language events are dropped until followLanguage clears the flag, so several in a row
// rebuild the page once.
void InventoryPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || languageQueued_) return;
    // Once the change has reached every widget of the old build.
    languageQueued_ = true;
    QTimer::singleShot(0, this, &InventoryPage::followLanguage);
}

void InventoryPage::followLanguage()
{
    languageQueued_ = false;
    // Set when the page was made, the direction does not follow the program's
    // by itself: it takes the one the language switch gave the application.
    setLayoutDirection(QGuiApplication::layoutDirection());
    // Both rebuilds below end on the first tab, so the tab is noted before them and set again
    // after.
    const int tab = currentTab();
    rebuildFirstTab();
    rebuildTabs();
    setCurrentTab(tab);
}

// Runs at construction and whenever the window is activated, so the tabs are rebuilt only on a
// difference. The cards are refreshed each time, which also adds or drops the Attributes entry of
// the dropdown.
void InventoryPage::checkFeatures()
{
    warehouseEnabled_ = featureOn_(switches::warehouse.name());
    attributesEnabled_ = featureOn_(switches::productAttributes.name());
    // The view on show has lost its switch, so the page falls back to products. Before the first
    // build there is no tab to replace, and rebuildTabs below makes it.
    if (!attributesEnabled_ && productsView_ == QLatin1String("productAttributes")) {
        productsView_ = QStringLiteral("products");
        if (tabsBuiltFor_) rebuildFirstTab();
    }
    if (tabsBuiltFor_ != warehouseEnabled_) rebuildTabs();
    refreshCards();
}

void InventoryPage::rebuildTabs()
{
    // A keyboard user on a card stays on it (or on the first) as the cards are made anew.
    const FocusKeeper focus(tabsLayer_);
    tabsBuiltFor_ = warehouseEnabled_;
    for (QToolButton* card : cards_) card->deleteLater();
    cards_.clear();
    // Removing tab 1 moves the rest down, so index 1 is taken until only the first tab is left.
    // removeWidget does not delete the page, hence the deleteLater.
    while (tabs_->count() > 1) {
        QWidget* w = tabs_->widget(1);
        tabs_->removeWidget(w);
        w->deleteLater();
    }
    // Made once and kept. The stretch behind it stays the row's last item, before which the other
    // cards are inserted. The first tab must exist before the others are appended, or their
    // indexes would start at 0.
    if (!productsCard_) {
        productsCard_ = cardButton(tabsLayer_, QStringLiteral("inventoryCard"), 0xe1a1, QString(), new ProductsCard(tabsLayer_));
        productsCard_->setPopupMode(QToolButton::InstantPopup);
        cardRow_->addWidget(productsCard_);
        cardRow_->addStretch(1);
        rebuildFirstTab();
    }
    struct Extra {
        const char* name;
        char16_t icon;
        const char* english;
        const char* arabic;
        Route route;
    };
    std::vector<Extra> extras;
    if (warehouseEnabled_) {
        extras.push_back({"warehousesCard", 0xebb8, "Warehouses", "المستودعات", routes::warehouseManagement});
        extras.push_back({"transfersCard", 0xe8d4, "Transfers", "التحويلات", routes::transferOrders});
    }
    extras.push_back({"stockCard", 0xef3e, "Stock", "المخزون", routes::warehouseStock});
    for (const Extra& extra : extras) {
        QToolButton* card = cardButton(tabsLayer_, QString::fromLatin1(extra.name), extra.icon,
                                       productText(extra.english, extra.arabic));
        // The count before adding is the index the new page gets. With the warehouse switch on,
        // Warehouses, Transfers and Stock open 1, 2 and 3; with it off, Stock opens 1.
        const int index = tabs_->count();
        tabs_->addWidget(registryPage(extra.route));
        connect(card, &QToolButton::clicked, this, [this, index] { setCurrentTab(index); });
        cardRow_->insertWidget(cardRow_->count() - 1, card);
        // Kept in tab order: refreshCards relies on cards_[i] opening tab i + 1.
        cards_.push_back(card);
    }
    // The cards read in a row before the tab they open: made after it, they
    // are put back in the Tab chain after the first card.
    QWidget* before = productsCard_;
    for (QToolButton* card : cards_) {
        QWidget::setTabOrder(before, card);
        before = card;
    }
    // A new set of tabs starts on the first.
    setCurrentTab(0);
    focus.restore(productsCard_);
}

QWidget* InventoryPage::registryPage(Route route)
{
    if (QWidget* made = PageRegistry::create(route)) return made;
    // The composition registers each card's page: the registry has logged the
    // missing one (and asserts on it in the test build); the tab stays empty.
    return new QWidget;
}

// The old widget leaves the stack before the new one takes index 0, so the other tabs keep their
// numbers. It ends with the first tab on show, whichever was there before.
void InventoryPage::rebuildFirstTab()
{
    if (QWidget* old = tabs_->count() > 0 ? tabs_->widget(0) : nullptr) {
        tabs_->removeWidget(old);
        old->deleteLater();
    }
    // content_ may point at the widget just queued for deletion; unless it is cleared, a product
    // read that ends while another view is on show would still use it.
    content_ = nullptr;
    QWidget* first = nullptr;
    if (productsView_ == QLatin1String("categories")) {
        QPointer<InventoryPage> self(this);
        // Renamed categories: the products are read again.
        first = new CategoryManagementView(db_, [self] {
            if (self) self->reloadProducts();
        });
    } else if (productsView_ == QLatin1String("productAttributes")) {
        first = new AttributeGroupsPage(db_);
    } else {
        InventoryContentInputs inputs;
        inputs.featureOn = featureOn_;
        QPointer<InventoryPage> self(this);
        inputs.onProductUpdated = [self](const Product& product) {
            if (!self) return;
            ProductImageCache::evictEverywhere(product.id);
            self->reloadProducts();
        };
        inputs.onOpenProductDetails = [self](const Product& product, std::optional<int> index, bool edit) {
            if (self) self->openProductDetails(product, index, edit);
        };
        content_ = new InventoryContent(db_, images_, std::move(inputs),
                                        prompts_ ? *prompts_ : InventoryPrompts::dialogs(db_));
        content_->setProducts(products_);
        first = content_;
    }
    tabs_->insertWidget(0, first);
    tabs_->setCurrentIndex(0);
}

// The first tab comes forward even when the view is unchanged: picking Products from the Stock tab
// just returns to it, with the widget and its state kept.
void InventoryPage::setProductsView(const QString& view)
{
    setCurrentTab(0);
    if (view == productsView_) return;
    productsView_ = view;
    rebuildFirstTab();
    refreshCards();
}

void InventoryPage::setCurrentTab(int index)
{
    if (index < 0 || index >= tabs_->count()) return;
    const bool changed = tabs_->currentIndex() != index;
    tabs_->setCurrentIndex(index);
    if (changed && index == 0 && content_) content_->reloadWarehouseStock();
    refreshCards();
}

int InventoryPage::currentTab() const { return tabs_->currentIndex(); }
int InventoryPage::tabCount() const { return tabs_->count(); }

// Works everything out again from the current tab, view, switches and theme, so it can follow any
// change of them. It does nothing until rebuildTabs has made the first card.
void InventoryPage::refreshCards()
{
    if (!productsCard_) return;
    const ThemeData& theme = AppTheme::current();
    const auto look = [&](QToolButton* card, bool active) {
        const QColor accent = theme.scheme.primary;
        card->setIcon(MaterialIcons::icon(char16_t(card->property("iconCode").toInt()),
                                          active ? accent : theme.colors.textSecondary, 20));
        // The accent bar stands before the icon: on the right in Arabic.
        card->setStyleSheet(active ? QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-%4: 4px solid %2; "
                                                    "border-radius: 10px; padding: 6px 14px; font-weight: 600; color: %3; }")
                                         .arg(theme.cardColor.name(), accent.name(), theme.scheme.onSurface.name(),
                                              card->layoutDirection() == Qt::RightToLeft ? QStringLiteral("right")
                                                                                         : QStringLiteral("left"))
                                   : QStringLiteral("QToolButton { background: transparent; border: 1px solid %1; "
                                                    "border-radius: 10px; padding: 6px 14px; color: %2; }")
                                         .arg(theme.colors.border.name(),
                                              readableTone(theme.colors.textSecondary, theme.pageBackground).name()));
    };
    const bool first = tabs_->currentIndex() == 0;
    productsCard_->setText(first ? productText("Inventory", "المخزون") + QStringLiteral("  •  ") + viewName(productsView_)
                                 : productText("Inventory", "المخزون"));
    look(productsCard_, first);
    // Room at the end for the card's own arrow; the style's indicator is not drawn.
    const bool rtl = productsCard_->layoutDirection() == Qt::RightToLeft;
    // look has just replaced the whole style sheet, so this must be appended after it; the later
    // rule overrides the padding on one side only. The 36 pixels hold the arrow's 18, its 10 from
    // the edge and 8 to spare.
    productsCard_->setStyleSheet(productsCard_->styleSheet() +
                                 QStringLiteral(" QToolButton { padding-%1: 36px; } QToolButton::menu-indicator { image: none; width: 0; }")
                                     .arg(rtl ? QStringLiteral("left") : QStringLiteral("right")));
    auto* menu = new QMenu(productsCard_);
    menu->setObjectName(QStringLiteral("productsDropdown"));
    QPointer<QToolButton> card(productsCard_);
    const auto setOpen = [card](bool open) {
        if (!card) return;
        card->setProperty("dropdownOpen", open);
        card->update();
    };
    connect(menu, &QMenu::aboutToShow, productsCard_, [setOpen] { setOpen(true); });
    connect(menu, &QMenu::aboutToHide, productsCard_, [setOpen] { setOpen(false); });
    // The click handler keeps the bare `key` pointer, which works because the calls below pass
    // string literals; a temporary string would be gone by the time the entry is picked. No entry
    // is ticked while another tab is on show.
    const auto entry = [&](const char* key, char16_t icon, const char* en, const char* ar) {
        QAction* a = menu->addAction(MaterialIcons::icon(icon, theme.scheme.primary, 18), productText(en, ar));
        a->setCheckable(true);
        a->setChecked(first && productsView_ == QLatin1String(key));
        a->setData(QString::fromLatin1(key));
        connect(a, &QAction::triggered, this, [this, key] { setProductsView(QString::fromLatin1(key)); });
    };
    entry("products", 0xe1a1, "Products", "المنتجات");
    entry("categories", 0xe574, "Categories", "الفئات");
    if (attributesEnabled_) entry("productAttributes", 0xe429, "Attributes", "الخصائص");
    // Picking an entry leads here through setProductsView while the old menu's action is still
    // signalling, so that menu may only be deleted later.
    if (QMenu* old = productsCard_->menu()) old->deleteLater();
    productsCard_->setMenu(menu);
    for (size_t i = 0; i < cards_.size(); ++i) look(cards_[i], tabs_->currentIndex() == int(i) + 1);
}

// Returns at once and reads in the background. productsLoaded follows a failed read too, and then
// the former list is kept.
void InventoryPage::reloadProducts()
{
    loading_ = true;
    auto* watcher = new QFutureWatcher<std::vector<Product>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        try {
            // takeResult throws here what the worker threw. products_ gets a new vector rather
            // than changed content, so a holder of the old one can go on reading it.
            products_ = std::make_shared<const std::vector<Product>>(watcher->future().takeResult());
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading products"), error);
        }
        loading_ = false;
        if (content_) content_->setProducts(products_);
        emit productsLoaded();
    });
    watcher->setFuture(DataService::loadProductsOnWorker(db_.connection().path()));
}

// One product at a time: a call while details are open is ignored. With an index and content_, the
// details also get the filtered list and the place in it; otherwise the product is passed alone.
void InventoryPage::openProductDetails(const Product& product, std::optional<int> index, bool startInEditMode)
{
    if (details_) return;
    ProductDetailsOptions options;
    options.product = product;
    options.startInEditMode = startInEditMode;
    options.categories = inventoryCategoryNames(*products_);
    if (content_ && index && *index >= 0) {
        options.products = content_->filteredProducts();
        options.productIndex = index;
    }
    QPointer<InventoryPage> self(this);
    options.onProductSaved = [self](const Product& saved) {
        // The picture may have changed: every view reads it again.
        ProductImageCache::evictEverywhere(saved.id);
    };
    options.onClose = [self](const std::optional<Product>& saved) {
        if (self) self->closeDetails(saved);
    };
    ProductDetailsPage::readFeatureSwitches(options, featureOn_);
    options.adjustStock = adjustStock_;
    details_ = new ProductDetailsPage(db_, std::move(options));
    layers_->addWidget(details_);
    layers_->setCurrentWidget(details_);
    // The form starts where a person types first (the focus was on a button now hidden).
    details_->focusFirstField();
}

QWidget* InventoryPage::detailsPage() const { return details_; }

bool InventoryPage::hasUnsavedChanges() const
{
    return details_ && details_->hasUnsavedChanges();
}

// With no product open there is nothing to save, and `done` is called with true before this
// returns, so callers must allow for an immediate answer.
void InventoryPage::saveChanges(std::function<void(bool saved)> done)
{
    if (!details_) {
        done(true);
        return;
    }
    details_->saveChanges(std::move(done));
}

// An empty `saved` skips only the eviction; the lists are read again either way. The details page
// calls this through its own onClose, so it is deleted later, once that call has unwound, while
// details_ is cleared at once so that another product can open.
void InventoryPage::closeDetails(const std::optional<Product>& saved)
{
    if (saved) ProductImageCache::evictEverywhere(saved->id);
    if (details_) {
        layers_->removeWidget(details_);
        details_->deleteLater();
        details_ = nullptr;
    }
    layers_->setCurrentWidget(tabsLayer_);
    reloadProducts();
    if (content_) {
        content_->loadDeletedProducts();
        content_->reloadWarehouseStock();
    }
}

}  // namespace orvo

#include "moc_inventory_page.cpp"
