#include "app/features/pos/widgets/till_page.h"

#include "app/features/pos/widgets/product_grid.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/pos/services/cart_editor.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/services/numbering/order_numbers.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/widgets/till_offline_marker.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/widgets/key_handler_chain.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/product_card.h"
#include "app/features/pos/widgets/scheduled_orders_till.h"
#include "app/features/pos/widgets/table_selector.h"
#include "app/features/pos/widgets/till_checkout.h"
#include "app/features/pos/widgets/till_keys_help.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/till_text.h"
#include "app/models/business_rule_error.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/theme_change.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

namespace orvo {

namespace {

QString pageText(const char* english, const char* arabic)
{
    return QString::fromUtf8(AppLocalizations::of().localeName() == QLatin1String("en") ? english : arabic);
}

// The catalogue and the till's stock read and made ready on a worker, so that
// a sync's burst of products costs the UI thread only the swap and a page of
// tiles. Throws when the products cannot be read; a failed stock read is
// logged and leaves the overlay in place.
QFuture<TillCatalogue::Prepared> prepareCatalogueOnWorker(const QString& path)
{
    return QtConcurrent::run(orvo::workerPool(), [path] {
        const auto db = AppDatabase::open(path);
        std::vector<Product> products = DataService(*db).products().loadProducts();
        std::optional<QHash<QString, qint64>> stock;
        try {
            stock = TillCatalogue::loadPosWarehouseStock(*db).stock;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading POS warehouse stock"), error);
        }
        db->connection().close();
        return TillCatalogue::prepare(std::move(products), std::move(stock));
    });
}

}  // namespace

TillPage::TillPage(AppDatabase& db, TillPagePorts ports, QWidget* parent)
    : QWidget(parent), db_(db), ports_(std::move(ports))
{
    setObjectName(QStringLiteral("tillPage"));
    drafts_ = std::make_unique<DraftCartService>(db_.connection().path());
    tabs_ = std::make_unique<CartTabs>(*drafts_);
    editor_ = std::make_unique<CartEditor>(*tabs_, CartService::packageLookup(db_));
    images_ = new ProductImageCache(
        [this](const QString& id) -> std::optional<QByteArray> {
            try {
                return DataService(db_).catalogue().loadProductImage(id);
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error loading product image"), error);
                return std::nullopt;
            }
        },
        this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTabBar();
    column->addWidget(tabBar_);
    content_ = new POSContent(images_, this);
    column->addWidget(content_, 1);
    buildSidebar();
    buildScheduled();
    // The cash drawer's cover lies over the content area, below the tab bar.
    cash_ = new CashSessionController(db_, this, content_);
    connect(cash_, &CashSessionController::changed, this, &TillPage::refresh);
    tables_ = new TableSelector(db_, *tabs_, settings().tablesEnabled, this);
    static_cast<QHBoxLayout*>(tabBar_->layout())->insertWidget(0, tables_->chip());
    connect(tables_, &TableSelector::changed, this, &TillPage::rebuildTabChips);

    connect(tabs_.get(), &CartTabs::tabsChanged, this, [this] {
        rebuildTabChips();
        refresh();
    });
    registerShortcuts();

    refresh();
    loadCatalogue();
    watchCatalogue();
}

void TillPage::watchCatalogue()
{
    catalogueBatch_ = new QTimer(this);
    catalogueBatch_->setSingleShot(true);
    connect(catalogueBatch_, &QTimer::timeout, this, &TillPage::applyCatalogueChanges);
    QPointer<TillPage> self(this);
    catalogueChanges_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        if (!self) return;
        const bool products = tables.contains(QStringLiteral("products"));
        // The till sells from the settings' warehouse, else the default one:
        // a change of either choice is a change of the stock shown.
        const bool stock = tables.contains(QStringLiteral("warehouse_stock")) ||
                           tables.contains(QStringLiteral("product_packages")) ||
                           tables.contains(QStringLiteral("warehouses")) || tables.contains(QStringLiteral("settings"));
        const bool contacts = tables.contains(QStringLiteral("contacts"));
        // Orders for later taken, completed or cancelled elsewhere (another
        // till's, pulled by a sync): the Scheduled panel lists what is open now.
        const bool scheduled = tables.contains(QStringLiteral("order_events"));
        if (!products && !stock && !contacts && !scheduled) return;
        self->productsChanged_ |= products;
        self->stockChanged_ |= stock;
        self->contactsChanged_ |= contacts;
        self->scheduledChanged_ |= scheduled;
        self->scheduleCatalogueApply();
    }));
}

void TillPage::scheduleCatalogueApply()
{
    // A first sync stored 40 pages in a few seconds, and the till read the
    // whole catalogue and its stock after each.
    constexpr qint64 kBurstSpacingMs = 1000;
    if (catalogueBatch_->isActive()) return;
    const qint64 since = lastCatalogueApply_.isValid() ? lastCatalogueApply_.elapsed() : kBurstSpacingMs;
    catalogueBatch_->start(int(since >= kBurstSpacingMs ? 0 : kBurstSpacingMs - since));
}

void TillPage::applyCatalogueChanges()
{
    // Until the first load's read is in; what was written meanwhile (a first
    // sync's products, stored while the load read an empty file) is read once
    // that read is in, not left until the drafts are back or the run ends.
    if (!catalogueRead_) return;
    lastCatalogueApply_.start();
    // A customer pulled or imported is offered by the next customer choice.
    if (std::exchange(contactsChanged_, false)) reloadContacts();
    if (std::exchange(scheduledChanged_, false) && scheduled_) scheduled_->load();
    if (std::exchange(productsChanged_, false)) {
        stockChanged_ = false;
        // Written elsewhere (a sync, an import): a picture may have changed too.
        images_->revalidate();
        reloadProducts();
    } else if (std::exchange(stockChanged_, false)) {
        reloadWarehouseStockOnWorker();
    }
}

void TillPage::reloadProducts()
{
    if (reloadingProducts_) {
        productsChanged_ = true;  // read once more when this load is in
        return;
    }
    reloadingProducts_ = true;
    // The stock is read with the products; a stock read begun before lands on nothing.
    ++stockReads_;
    auto* watcher = new QFutureWatcher<TillCatalogue::Prepared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        reloadingProducts_ = false;
        try {
            catalogue_.adopt(watcher->future().takeResult());
            followSavedProducts();
            addScannedFromServer();
        } catch (const std::exception& error) {
            // The grid keeps what it showed.
            AppLogger::e(QStringLiteral("Error reloading products"), error);
        }
        refresh();
        if (productsChanged_) scheduleCatalogueApply();
    });
    watcher->setFuture(prepareCatalogueOnWorker(db_.connection().path()));
}

void TillPage::fetchScanned(const QString& code)
{
    QPointer<TillPage> self(this);
    ports_.fetchScannedProduct(code, [self, code](bool stored) {
        if (!self) return;
        if (!stored) {
            if (self->content_) self->content_->showBarcodeNotFound(code);
            return;
        }
        self->scannedFromServer_ << code;
        self->reloadProducts();
    });
}

void TillPage::addScannedFromServer()
{
    QStringList waiting;
    for (const QString& code : std::exchange(scannedFromServer_, {})) {
        if (const auto product = catalogue_.findByBarcode(code)) addToCart(*product);
        else if (productsChanged_) waiting << code;  // the load just in began before it was stored
        else if (content_) content_->showBarcodeNotFound(code);
    }
    scannedFromServer_ = waiting;
}

void TillPage::saveDrafts()
{
    try {
        tabs_->saveNow();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Closing step failed: the till's drafts"), error);
    }
}

TillPage::~TillPage()
{
    KeyHandlerChain::application().remove(this);
    // The last changes are handed in; the draft store finishes them before it ends.
    tabs_->saveNow();
    completion_.reset();
    tabs_.reset();
}

void TillPage::loadCatalogue()
{
    QPointer<TillPage> guard(this);
    ++stockReads_;
    auto* watcher = new QFutureWatcher<TillCatalogue::Prepared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        TillCatalogue::Prepared prepared;
        try {
            prepared = watcher->future().takeResult();
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading products"), error);
            EnhancedSnackBar::showError(this, QStringLiteral("Failed to load products: ") +
                                                  QString::fromUtf8(error.what()));
            prepared = TillCatalogue::prepare({}, std::nullopt);
        }
        catalogue_.adopt(std::move(prepared));
        try {
            contacts_ = DataService(db_).contacts().loadContacts();
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading contacts"), error);
        }
        catalogueRead_ = true;
        refresh();
        if (productsChanged_ || stockChanged_ || contactsChanged_) scheduleCatalogueApply();
        QPointer<TillPage> self(this);
        whileAlive(this, tabs_->restoreDrafts(catalogue_.products(), contacts_))
            .then([self](const CartTabs::RestoreResult& restored) {
                if (!self) return;
                self->tables_->occupyRestored(restored.tableIds);
                self->followSavedProducts();
                if (self->tabs_->sessions().empty()) self->tabs_->createNewSession();
                if (restored.kept > 0) EnhancedSnackBar::showInfo(self, CartTabs::restoredNotice(restored.kept));
                self->loaded_ = true;
                self->refresh();
                emit self->loaded();
            });
    });
    watcher->setFuture(prepareCatalogueOnWorker(db_.connection().path()));
}

void TillPage::reloadContacts()
{
    // On a worker, one read at a time and one more for what came meanwhile:
    // a sync's pull of the customers announces each of its commits.
    if (readingContacts_) {
        contactsAgain_ = true;
        return;
    }
    readingContacts_ = true;
    auto* watcher = new QFutureWatcher<std::vector<Contact>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        readingContacts_ = false;
        try {
            contacts_ = watcher->future().takeResult();
        } catch (const std::exception& error) {
            // The customers read before stay on offer.
            AppLogger::e(QStringLiteral("Error reloading contacts"), error);
        }
        if (std::exchange(contactsAgain_, false)) reloadContacts();
    });
    watcher->setFuture(DataService::loadContactsOnWorker(db_.connection().path()));
}

void TillPage::reloadWarehouseStock()
{
    ++stockReads_;  // a read still running on a worker began before this one
    try {
        TillCatalogue::WarehouseStock loaded = TillCatalogue::loadPosWarehouseStock(db_);
        catalogue_.setWarehouseStock(std::move(loaded.stock));
    } catch (const std::exception& error) {
        // The previous overlay stays.
        AppLogger::e(QStringLiteral("Error loading POS warehouse stock"), error);
    }
    refresh();
}

void TillPage::reloadWarehouseStockOnWorker()
{
    // A run's announcements come in bursts while the stock of a large
    // catalogue is read: one read at a time, and one more for what came meanwhile.
    if (readingStock_) {
        stockAgain_ = true;
        return;
    }
    readingStock_ = true;
    const int read = ++stockReads_;
    auto* watcher = new QFutureWatcher<TillCatalogue::PreparedStock>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, read] {
        watcher->deleteLater();
        readingStock_ = false;
        if (read == stockReads_) {
            try {
                TillCatalogue::PreparedStock stock = watcher->future().takeResult();
                if (stock.products != catalogue_.snapshot()) {
                    // Products came in meanwhile: read again for them rather
                    // than lay the figures over 20,000 products here.
                    releaseOnWorker(std::move(stock.products));
                    releaseOnWorker(std::move(stock.sellable));
                    stockAgain_ = true;
                } else {
                    catalogue_.adoptStock(std::move(stock));
                    refresh();
                }
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error loading POS warehouse stock"), error);  // the previous overlay stays
            }
        }
        if (std::exchange(stockAgain_, false)) reloadWarehouseStockOnWorker();
    });
    const QString path = db_.connection().path();
    // The grid's list is laid over on the worker, for the products shown now.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [path, products = catalogue_.snapshot()]() mutable {
        const auto db = AppDatabase::open(path);
        TillCatalogue::WarehouseStock stock = TillCatalogue::loadPosWarehouseStock(*db);
        db->connection().close();
        return TillCatalogue::prepareStock(std::move(products), std::move(stock.stock));
    }));
}

void TillPage::buildTabBar()
{
    tabBar_ = new QWidget(this);
    tabBar_->setObjectName(QStringLiteral("tillTabBar"));
    auto* row = new QHBoxLayout(tabBar_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    tabChips_ = new QHBoxLayout;
    tabChips_->setSpacing(8);
    row->addLayout(tabChips_);
    // The chips' label shades are worked out from the theme they were made in.
    ThemeChange::whenApplied(tabBar_, [this] { rebuildTabChips(); });
    auto* newTab = new QToolButton(tabBar_);
    newTab->setObjectName(QStringLiteral("newOrderButton"));
    newTab->setIcon(MaterialIcons::icon(0xe145, AppTheme::current().scheme.primary, 24));  // add
    newTab->setToolTip(pageText("New Order", "طلب جديد"));
    newTab->setFixedSize(32, 32);
    newTab->setFocusPolicy(Qt::NoFocus);
    connect(newTab, &QToolButton::clicked, this, [this] { tabs_->createNewSession(); });
    row->addWidget(newTab);
    row->addWidget(new TillOfflineMarker(db_, ports_.server, tabBar_));
    row->addStretch(1);

    searchButton_ = new QToolButton(tabBar_);
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    searchButton_->setIcon(MaterialIcons::icon(0xe8b6, AppTheme::current().scheme.onSurface, 24));  // search
    searchButton_->setToolTip(TillKeysHelp::hint(pageText("Search products...", "البحث عن المنتجات..."), QStringLiteral("Ctrl+F")));
    searchButton_->setFocusPolicy(Qt::NoFocus);
    connect(searchButton_, &QToolButton::clicked, this, [this] { setSearchVisible(true); });
    searchField_ = new QLineEdit(tabBar_);
    searchField_->setObjectName(QStringLiteral("productSearchField"));
    searchField_->setPlaceholderText(pageText("Search by name or barcode", "البحث بالاسم أو الباركود"));
    searchField_->setFixedWidth(250);
    searchField_->hide();
    // The grid follows the field on the turn after a key: filtering 20,000
    // products before the field painted held each typed character back by
    // the filter's time, and keys that come together filter once.
    searchRefresh_ = new QTimer(this);
    searchRefresh_->setSingleShot(true);
    searchRefresh_->setInterval(0);
    connect(searchRefresh_, &QTimer::timeout, this, &TillPage::refresh);
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        catalogue_.setSearchQuery(text);
        searchRefresh_->start();
    });
    // Return adds the first product the search shows, as a tap on its tile would.
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        if (searchRefresh_->isActive()) {
            searchRefresh_->stop();
            refresh();
        }
        if (content_ && content_->grid() && !searchField_->text().trimmed().isEmpty()) content_->grid()->choose(0);
    });
    closeSearch_ = new QToolButton(tabBar_);
    closeSearch_->setObjectName(QStringLiteral("closeSearchButton"));
    closeSearch_->setIcon(MaterialIcons::icon(MaterialIcons::close, AppTheme::current().scheme.onSurface, 20));
    closeSearch_->setToolTip(pageText("Close Search", "إغلاق البحث"));
    closeSearch_->setFocusPolicy(Qt::NoFocus);
    closeSearch_->hide();
    connect(closeSearch_, &QToolButton::clicked, this, [this] { setSearchVisible(false); });
    row->addWidget(searchButton_);
    row->addWidget(searchField_);
    row->addWidget(closeSearch_);
    auto* keys = new QToolButton(tabBar_);
    keys->setObjectName(QStringLiteral("tillKeysButton"));
    keys->setIcon(MaterialIcons::icon(0xe312, AppTheme::current().scheme.onSurface, 22));  // keyboard
    keys->setToolTip(TillKeysHelp::hint(pageText("Keyboard keys", "مفاتيح لوحة المفاتيح"), QStringLiteral("F1")));
    keys->setFocusPolicy(Qt::NoFocus);
    connect(keys, &QToolButton::clicked, this, [this] { TillKeysHelp::show(this); });
    row->addWidget(keys);
}

void TillPage::rebuildTabChips()
{
    while (QLayoutItem* item = tabChips_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const ThemeData& theme = AppTheme::current();
    const auto& sessions = tabs_->sessions();
    QHash<QString, QRgb> tableColors;
    if (tables_) {
        tables_->updateChip();
        tableColors = tables_->groupColors();
    }
    // Tabs sharing the active tab's table stand out with it.
    const CartTab activeTab = tabs_->active();
    const std::optional<QString> activeTable = activeTab ? activeTab->selectedTableId : std::nullopt;
    narrowChips_ = window()->width() < kNarrowChipsBelow;
    for (int i = 0; i < static_cast<int>(sessions.size()); ++i) {
        const CartTab& tab = sessions[static_cast<size_t>(i)];
        const bool active = i == tabs_->activeIndex();
        const bool sharesTable = activeTable && tab->selectedTableId == activeTable;
        // A new tab's id is its English name ("Order 2"); the chip names it in the page's language.
        QString name = tab->id;
        if (name.startsWith(QLatin1String("Order ")))
            name = tillText("Order ", "طلب ") + name.mid(6);
        // An edit is named by the document's own number, as its receipt is.
        const QString label =
            tab->isEditTab()
                ? figureInLine(QLatin1Char('#') + OrderNumbers(db_).numberOf(*tab->editingInvoiceId), tillIsArabic())
                : name;
        const QColor ink = active ? theme.scheme.primary : theme.scheme.onSurface;
        auto* chip = new QPushButton(narrowChips_ ? QString() : label, tabBar_);
        chip->setObjectName(QStringLiteral("tabChip"));
        chip->setFocusPolicy(Qt::NoFocus);
        // A narrow window keeps the chips to an icon: a long receipt for an
        // edit, a till for an order; the label is the tooltip.
        if (narrowChips_) {
            chip->setIcon(MaterialIcons::icon(tab->isEditTab() ? kReceiptLongIcon : kPointOfSaleIcon, ink, 18));
            chip->setIconSize(QSize(18, 18));
            chip->setToolTip(plainToolTip(label));
        }
        QColor fill = theme.scheme.primary;
        fill.setAlphaF(active ? 0.28 : 0.06);
        // The label in a shade that reads on the chip's own fill.
        const QColor labelInk = readableTone(ink, toneOver(fill, theme.pageBackground));
        // Tabs sharing one table carry that table's colour as their outline.
        const QString outline = tab->selectedTableId && tableColors.contains(*tab->selectedTableId)
                                    ? QStringLiteral("2px solid %1").arg(QColor::fromRgba(tableColors.value(*tab->selectedTableId)).name())
                                    : QStringLiteral("none");
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; "
                                           "padding: 6px 14px; border: %4; font-weight: %3; }")
                                .arg(fill.name(QColor::HexArgb), labelInk.name(),
                                     active || sharesTable ? QStringLiteral("600") : QStringLiteral("500"), outline));
        connect(chip, &QPushButton::clicked, this, [this, i, chip] {
            const SenderGuard guard(chip, "cart tab chip");
            tabs_->setActiveIndex(i);
        });
        tabChips_->addWidget(chip);
        if (sessions.size() > 1) {
            auto* close = new QToolButton(tabBar_);
            close->setObjectName(QStringLiteral("tabClose"));
            close->setFocusPolicy(Qt::NoFocus);
            close->setIcon(MaterialIcons::icon(MaterialIcons::close, theme.colors.textSecondary, 14));
            close->setToolTip(tab->isEditTab() ? pageText("Cancel edit", "إلغاء التعديل") : pageText("Delete", "حذف"));
            connect(close, &QToolButton::clicked, this, [this, i, close] {
                const SenderGuard guard(close, "cart tab close");
                closeTab(i);
            });
            tabChips_->addWidget(close);
        }
    }
}

void TillPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if ((window()->width() < kNarrowChipsBelow) != narrowChips_) rebuildTabChips();
}

void TillPage::setSearchVisible(bool visible)
{
    if (visible == searchVisible_) return;
    searchVisible_ = visible;
    searchButton_->setVisible(!visible);
    searchField_->setVisible(visible);
    closeSearch_->setVisible(visible);
    if (visible) {
        searchField_->setFocus();
    } else {
        searchField_->clear();
    }
    refresh();
}

void TillPage::registerShortcuts()
{
    // The window's own keys come last in the chain: after the scanner and the line editor.
    KeyHandlerChain::application().add(
        KeyHandlerChain::Stage::windowShortcuts, this,
        [this](const QKeyEvent& key) {
            if (key.type() != QEvent::KeyPress || !isVisible()) return false;
            if (key.key() == Qt::Key_F && key.modifiers() == Qt::ControlModifier) {
                setSearchVisible(!searchVisible_);
                return true;
            }
            if (key.key() == Qt::Key_Escape && searchVisible_ && searchField_->hasFocus()) {
                setSearchVisible(false);
                return true;
            }
            if (key.modifiers() & ~Qt::KeypadModifier) return false;
            switch (key.key()) {
            case Qt::Key_F1: TillKeysHelp::show(this); return true;
            case Qt::Key_F2: selectCustomer(); return true;
            case Qt::Key_F12: openCheckout(); return true;
            default: return false;
            }
        },
        KeyHandlerChain::Focus::anywhere);
}

void TillPage::changeCart(const std::function<void()>& change)
{
    try {
        change();
    } catch (const BusinessRuleError& refused) {
        // The cart stays as it was (an add past what a line can hold).
        const bool units = QString::fromUtf8(refused.what()) == QLatin1String(CartService::kTooManyUnits);
        EnhancedSnackBar::showWarning(this, units ? tillText(CartService::kTooManyUnits,
                                                             "لا يمكن أن يحمل السطر أكثر من 2,147,483,647 وحدة. "
                                                             "بع عبوات أقل.")
                                                  : QString::fromUtf8(refused.what()));
        return;
    }
    refresh();
    emit cartChanged();
}

void TillPage::addToCart(const Product& product)
{
    if (!askOptions(product)) changeCart([&] { editor_->addProduct(product, catalogue_.products()); });
}

void TillPage::incrementQuantity(const Product& product)
{
    // One more of a product with options is asked for again: another choice is another line.
    if (!askOptions(product)) changeCart([&] { editor_->incrementQuantity(product); });
}

bool TillPage::askOptions(const Product& product)
{
    // The picked options go in as they come; a cancel adds nothing. A pack is
    // asked the options of its product under its own name, and `quantity` counts packs.
    QPointer<TillPage> page(this);
    auto picked = [page, product](std::optional<OptionPick> pick) {
        if (!page || !pick) return;
        page->changeCart([&] {
            page->editor_->addProduct(product, page->catalogue_.products(), pick->options, qBound(1, pick->quantity, 99999));
        });
    };
    return ports_.pickOptions &&
           ports_.pickOptions(this, editor_->optionsProduct(product, catalogue_.products()), product.name, std::move(picked));
}

void TillPage::selectCategory(const QString& entry)
{
    catalogue_.selectCategory(entry);
    refresh();
}

bool TillPage::activeTabGoesToKitchen()
{
    const CartTab tab = tabs_->active();
    return tab && settings().kitchenDisplayEnabled && tab->goesToKitchen(tables_->isEnabled());
}

TillCheckout::Context TillPage::checkoutContext()
{
    if (!completion_)
        completion_ = std::make_unique<OrderCompletionService>(db_, *tabs_,
                                                               [this] { return settings().preparationTicketsEnabled; });
    TillCheckout::Context context;
    context.db = &db_;
    context.tabs = tabs_.get();
    context.completion = completion_.get();
    context.contacts = contacts_;
    QPointer<TillPage> page(this);
    context.schedule = [page](const QString& number, const QDateTime& when) {
        if (!page) return;
        page->scheduled_->scheduleActive(number, when, page->activeTabGoesToKitchen());
        page->refresh();
        emit page->cartChanged();
    };
    context.till.requirePosSessionBeforeSelling = cash_->requireSession();
    if (cash_->openSession()) context.till.openPosSessionId = cash_->openSession()->id;
    context.till.tablesEnabled = tables_->isEnabled();
    const TillSettings settings = this->settings();
    context.till.kitchenDisplayEnabled = settings.kitchenDisplayEnabled;
    context.till.requireTableForDineIn = settings.requireTableForDineIn;
    // The receipt names the tab's table; "—" is the selector's word for none.
    context.tableName = [page](const QString& tableId) -> std::optional<QString> {
        if (!page) return std::nullopt;
        const QString name = page->tables_->tableName(tableId);
        return name.isEmpty() || name == QStringLiteral("—") ? std::nullopt : std::optional<QString>(name);
    };
    // Without the session the business requires, the start dialog opens instead.
    context.onRefused = [page](const CheckoutRefusal& refusal) {
        if (page && refusal.kind == CheckoutRefusal::Kind::needsPosSession) page->cash_->showOpenSessionDialog();
    };
    context.settleUnavailable = [page](const CartTab& tab, UnavailableLinesChoice choice) {
        if (!page || !tab) return;
        page->changeCart([&] {
            if (choice == UnavailableLinesChoice::remove) CheckoutRules::removeUnavailable(*tab);
            else CheckoutRules::sellUnavailableAsCustom(*tab, MoneySettings::current());
        });
    };
    context.onTabEdited = [page] {
        if (!page) return;
        page->refresh();
        emit page->cartChanged();
    };
    context.onFinished = [page](const CompletionResult& result) {
        if (!page || result.status != CompletionResult::Status::completed) return;
        page->reloadWarehouseStock();
        page->refresh();
        emit page->cartChanged();
        // An edit ends where it began: on the documents, which show it rewritten.
        if (result.edited && result.invoiceId) emit page->editCompleted(*result.invoiceId);
    };
    return context;
}

void TillPage::openCheckout()
{
    AppLogger::i(QStringLiteral("Checkout asked for ") + (tabs_->active() ? tabs_->active()->id : QString()));
    TillCheckout::run(this, checkoutContext());
}

void TillPage::quickCheckout()
{
    if (activeTabIsScheduled()) {
        scheduled_->scheduleActive(CalendarService(db_).generateOrderId(), *tabs_->active()->scheduledTime,
                                   activeTabGoesToKitchen());
        refresh();
        emit cartChanged();
        return;
    }
    AppLogger::i(QStringLiteral("Quick order asked for ") + (tabs_->active() ? tabs_->active()->id : QString()));
    TillCheckout::completeNow(this, checkoutContext());
}

void TillPage::selectCustomer()
{
    const CartTab tab = tabs_->active();
    if (!tab) return;
    QPointer<TillPage> page(this);
    showCustomerSelectionDialog(this, contacts_, tab->customer, db_,
                                [page, tab](CustomerSelectionDialog::Outcome outcome, std::optional<Contact> chosen) {
        // A dismissal keeps the tab's customer; "No Customer" clears it.
        if (!page || outcome == CustomerSelectionDialog::Outcome::dismissed) return;
        if (chosen && std::none_of(page->contacts_.begin(), page->contacts_.end(),
                                   [&](const Contact& known) { return known.id == chosen->id; })) {
            page->contacts_.push_back(*chosen);
        }
        if (page->tabs_->active() == tab) {
            page->tabs_->editActive([chosen](CartSession& s) { s.customer = chosen; });
        } else {
            tab->customer = chosen;
            page->tabs_->scheduleSave();
        }
        page->refresh();
    });
}

void TillPage::refresh()
{
    if (!content_) return;
    const CartTab tab = tabs_->active();
    POSContentInputs in;
    in.products = catalogue_.filteredProducts();
    // Empty with nothing chosen: nothing to sell (recurring products are sold by subscription only).
    const bool unfiltered = catalogue_.searchQuery().trimmed().isEmpty() &&
                            catalogue_.selectedCategory() == QLatin1String(TillCatalogue::kAll);
    in.emptyGrid = !loaded_     ? POSContentInputs::EmptyGrid::loading
                   : unfiltered ? POSContentInputs::EmptyGrid::noProducts
                                : POSContentInputs::EmptyGrid::noneMatch;
    in.cart = tabs_->activeCart();
    in.selectedCategory = catalogue_.selectedCategory();
    in.categories = catalogue_.categories();
    in.onCategorySelected = [this](const QString& entry) { selectCategory(entry); };
    in.onAddToCart = [this](const Product& p) { addToCart(p); };
    in.onIncrementQuantity = [this](const Product& p) { incrementQuantity(p); };
    if (ports_.openProductDetails) {
        QPointer<TillPage> page(this);
        in.onEditProduct = [page](const Product& p) {
            if (page) page->ports_.openProductDetails(page, p);
        };
    }
    in.findBarcode = [this](const QString& code) { return catalogue_.findByBarcode(code); };
    if (ports_.fetchScannedProduct) in.askServerForBarcode = [this](const QString& code) { fetchScanned(code); };
    in.isSearchVisible = searchVisible_;
    in.orderType = tab ? tab->orderType : OrderType::posOrder;
    in.tables = tablesInputs();
    content_->setInputs(std::move(in));

    refreshSidebar();
    refreshScheduled();
}

}  // namespace orvo

#include "moc_till_page.cpp"
