#include "app/features/inventory/pages/inventory_content.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/inventory/models/inventory_product_model.h"
#include "app/features/inventory/models/price_range.h"
#include "app/features/inventory/pages/category_chip.h"
#include "app/features/inventory/pages/inventory_grid_view.h"
#include "app/features/inventory/services/inventory_stock_service.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/widgets/key_handler_chain.h"
#include "app/widgets/scan_wedge.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "base/workers/worker_pool.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFutureWatcher>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <tuple>
#include <utility>

namespace orvo {

// A listing's chip names, worked out on a worker beside the view's own work
// (reading every row's category text is mostly waiting on memory), or by
// the view itself when it needs them before the worker has begun.
class ChipNamesJob {
public:
    ChipNamesJob(InventoryContent::ProductList products, const InventoryFilter& filter)
        : products_(std::move(products)), filter_(filter), names_(promise_.get_future())
    {
    }
    static std::shared_ptr<ChipNamesJob> start(InventoryContent::ProductList products, const InventoryFilter& filter)
    {
        auto job = std::make_shared<ChipNamesJob>(std::move(products), filter);
        orvo::workerPool()->start([job] { job->work(); });
        return job;
    }
    [[nodiscard]] std::optional<QString> drilledInto() const { return filter_.selectedParentCategory; }
    [[nodiscard]] bool ready() const { return names_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    QStringList take()
    {
        work();
        return names_.get();
    }

private:
    void work()
    {
        if (claimed_.exchange(true)) return;
        promise_.set_value(filter_.categories(*products_));
    }

    InventoryContent::ProductList products_;
    InventoryFilter filter_;
    std::atomic<bool> claimed_{false};
    std::promise<QStringList> promise_;
    std::future<QStringList> names_;
};

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, char16_t icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(MaterialIcons::icon(icon, AppTheme::current().scheme.onSurface, 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

InventoryContent::InventoryContent(AppDatabase& db, ProductImageCache* images, InventoryContentInputs inputs,
                                   InventoryPrompts prompts, QWidget* parent)
    : QWidget(parent), db_(db), images_(images), inputs_(std::move(inputs)), prompts_(std::move(prompts)),
      model_(new InventoryProductModel(this))
{
    setObjectName(QStringLiteral("inventoryContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    buildHeader();
    layout->addWidget(header_);
    buildChipsRow();
    grid_ = new InventoryGridView(model_, images, this);
    grid_->setColumns(columns_, false);
    layout->addWidget(grid_, 1);
    emptyState_ = new QLabel(this);
    emptyState_->setObjectName(QStringLiteral("inventoryEmptyState"));
    emptyState_->setAlignment(Qt::AlignCenter);
    emptyState_->setWordWrap(true);
    emptyState_->hide();
    layout->addWidget(emptyState_, 1);
    connect(grid_, &InventoryGridView::tapped, this, &InventoryContent::tap);
    connect(grid_, &InventoryGridView::longPressed, this, [this](int row) {
        if (const Product* p = model_->productAt(row); p && !multiSelect_) enterMultiSelectMode(p->id);
    });
    connect(grid_, &InventoryGridView::restoreRequested, this, &InventoryContent::restoreProduct);
    connect(grid_, &InventoryGridView::columnsChanged, this, [this](const QSet<ListViewColumn>& columns) {
        columns_ = columns;
        grid_->setColumns(columns_, multiSelect_);
    });
    installWedge();
    warehouseEnabled_ = inputs_.featureOn(switches::warehouse.name());
    AppLogger::i(QStringLiteral("Inventory: _initWarehouseStock called, warehouse feature enabled: %1")
                     .arg(warehouseEnabled_ ? QStringLiteral("true") : QStringLiteral("false")));
    reloadWarehouseStock();
    loadDeletedProductsOnWorker();
    // Listed when the products are handed in, or at the first showing without
    // them: listing the empty list here first laid out the header and chips twice.
}

void InventoryContent::showEvent(QShowEvent* event)
{
    if (!listed_) refresh();
    QWidget::showEvent(event);
}

void InventoryContent::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (firstFramePainted_ || owedLoadsQueued_) return;
    owedLoadsQueued_ = true;
    // The children paint after this widget: the loads start once the whole frame is done.
    QTimer::singleShot(0, this, &InventoryContent::startOwedLoads);
}

void InventoryContent::startOwedLoads()
{
    firstFramePainted_ = true;
    const auto owed = [this](bool& flag) {
        if (!flag) return false;
        flag = false;
        --pendingLoads_;
        return true;
    };
    updatePriceRange();
    if (!chipNames_ && listed_) rebuildChips();
    if (owed(owesStock_)) reloadWarehouseStock();
    if (owed(owesDeleted_)) loadDeletedProductsOnWorker();
    if (owed(owesPlans_)) reloadServicePlans();
}

InventoryContent::~InventoryContent() { KeyHandlerChain::application().remove(this); }

void InventoryContent::buildHeader()
{
    header_ = new QWidget(this);
    // The wide header's own width must not keep the view from narrowing: below
    // 700 it lays itself out narrow, and narrow it needs far less.
    header_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(productText("Products", "المنتجات"), header_);
    title_->setObjectName(QStringLiteral("inventoryTitle"));
    row->addWidget(title_);
    selectionChip_ = toolButton(header_, "selectionChip", 0xe6b1, productText("Select Multiple", "تحديد متعدد"));
    selectionChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(selectionChip_, &QToolButton::clicked, this, [this] {
        if (multiSelect_) exitMultiSelectMode();
        else enterMultiSelectMode();
    });
    row->addWidget(selectionChip_);
    // The select-all button, the archived and price chips and the bulk
    // buttons are made when first shown: every widget made is styled under
    // the application's sheet at the first showing, shown or not.
    headerRow_ = row;
    row->addStretch(1);
    tools_ = new QFrame(header_);
    tools_->setObjectName(QStringLiteral("inventoryTools"));
    tools_->setStyleSheet(QStringLiteral("#inventoryTools { border: 1px solid %1; border-radius: 10px; }")
                              .arg(AppTheme::current().colors.border.name()));
    auto* tools = new QHBoxLayout(tools_);
    tools->setContentsMargins(6, 2, 6, 2);
    toolsRow_ = tools;
    search_ = new QLineEdit(tools_);
    search_->setObjectName(QStringLiteral("inventorySearch"));
    // Our own clear button from the icon font: the style's stock one is read
    // from an image file through a plug-in on the page's first showing.
    QAction* clear = search_->addAction(MaterialIcons::icon(0xe5cd, AppTheme::current().colors.textSecondary, 18),
                                        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("inventorySearchClear"));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    search_->setFrame(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 4px; }"));
    search_->addAction(MaterialIcons::icon(0xe8b6, AppTheme::current().colors.textSecondary, 18),
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &InventoryContent::setSearchQuery);
    tools->addWidget(search_);
    // A thin upright line in the theme's divider colour (the frame's own line was near black).
    auto* divider = new QFrame(tools_);
    divider->setObjectName(QStringLiteral("toolsDivider"));
    divider->setFixedWidth(1);
    divider->setMinimumHeight(20);
    divider->setStyleSheet(QStringLiteral("QFrame#toolsDivider { background: %1; border: none; }")
                               .arg(AppTheme::current().colors.divider.name()));
    tools->addWidget(divider);
    filterButton_ = toolButton(tools_, "filterButton", 0xe429, productText("Filter", "تصفية"));
    filterButton_->setMinimumSize(32, 32);
    connect(filterButton_, &QToolButton::clicked, this, &InventoryContent::openFilterPopup);
    tools->addWidget(filterButton_);
    row->addWidget(tools_);
    row->addStretch(1);
    // These two tooltips read the same in both languages.
    gridButton_ = toolButton(header_, "gridViewButton", 0xe9b0, QStringLiteral("Grid view"));
    listButton_ = toolButton(header_, "listViewButton", 0xe8ef, QStringLiteral("List view"));
    for (QToolButton* button : {gridButton_, listButton_}) {
        button->setCheckable(true);
        QColor tint = AppTheme::current().scheme.primary;
        tint.setAlpha(36);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 4px; }"
                                             "QToolButton:checked { background: %1; }")
                                  .arg(tint.name(QColor::HexArgb)));
    }
    connect(gridButton_, &QToolButton::clicked, this, [this] { setViewMode(InventoryViewMode::grid); });
    connect(listButton_, &QToolButton::clicked, this, [this] { setViewMode(InventoryViewMode::list); });
    row->addWidget(gridButton_);
    row->addWidget(listButton_);
    addButton_ = toolButton(header_, "addProductButton", 0xe145, productText("Add Product", "إضافة منتج"));
    addButton_->setText(productText("Add Product", "إضافة منتج"));
    addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addButton_->setIcon(MaterialIcons::icon(0xe145, AppTheme::current().scheme.onPrimary, 20));
    addButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 10px; padding: 6px 12px; }")
                                  .arg(AppTheme::current().scheme.primary.name(), AppTheme::current().scheme.onPrimary.name()));
    connect(addButton_, &QToolButton::clicked, this, [this] { addNewProduct(); });
    row->addWidget(addButton_);
}

QToolButton* InventoryContent::madeSelectAll()
{
    if (selectAll_) return selectAll_;
    selectAll_ = toolButton(header_, "selectAllButton", 0xe162, QStringLiteral("Select All"));
    connect(selectAll_, &QToolButton::clicked, this, [this] {
        if (selected_.size() == static_cast<qsizetype>(filteredProducts().size())) deselectAll();
        else selectAllVisible();
    });
    headerRow_->insertWidget(headerRow_->indexOf(selectionChip_) + 1, selectAll_);
    return selectAll_;
}

QToolButton* InventoryContent::madeArchivedChip()
{
    if (archivedChip_) return archivedChip_;
    archivedChip_ = toolButton(tools_, "archivedChip", 0xe149, productText("Archived", "مؤرشف"));
    archivedChip_->setText(productText("Archived", "مؤرشف") + QStringLiteral("  ✕"));
    archivedChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(archivedChip_, &QToolButton::clicked, this, [this] {
        filter_.showArchived = false;
        refresh();
    });
    // First in the tools, before the price chip.
    toolsRow_->insertWidget(0, archivedChip_);
    return archivedChip_;
}

QToolButton* InventoryContent::madePriceChip()
{
    if (priceChip_) return priceChip_;
    priceChip_ = toolButton(tools_, "priceChip", 0xe227, QString());
    priceChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(priceChip_, &QToolButton::clicked, this, [this] {
        filter_.rangeStart = filter_.minPrice;
        filter_.rangeEnd = filter_.maxPrice;
        refresh();
    });
    toolsRow_->insertWidget(toolsRow_->indexOf(search_), priceChip_);
    return priceChip_;
}

void InventoryContent::makeBulkButtons()
{
    if (bulkArchive_) return;
    QWidget* rowWidget = chips_->parentWidget();
    bulkArchive_ = toolButton(rowWidget, "bulkArchiveButton", 0xe149, productText("Archive", "أرشفة"));
    bulkCategory_ = toolButton(rowWidget, "bulkCategoryButton", 0xe574, QStringLiteral("Change category"));
    // Small round buttons: the symbol in its colour on a light tint of it.
    for (auto [button, glyph, colour] : {std::tuple{bulkArchive_, char16_t(0xe149), AppTheme::current().colors.error},
                                         std::tuple{bulkCategory_, char16_t(0xe574), AppTheme::current().colors.info}}) {
        button->setIcon(MaterialIcons::icon(glyph, colour, 20));
        button->setFixedSize(36, 36);
        QColor tint = colour;
        tint.setAlpha(36);
        QColor hover = colour;
        hover.setAlpha(64);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 18px; }"
                                             "QToolButton:hover { background: %2; }")
                                  .arg(tint.name(QColor::HexArgb), hover.name(QColor::HexArgb)));
    }
    connect(bulkArchive_, &QToolButton::clicked, this, &InventoryContent::bulkArchiveProducts);
    connect(bulkCategory_, &QToolButton::clicked, this, &InventoryContent::bulkChangeCategory);
    chipRow_->addWidget(bulkArchive_, 0, Qt::AlignTop);
    chipRow_->addWidget(bulkCategory_, 0, Qt::AlignTop);
}

void InventoryContent::buildChipsRow()
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    chips_ = new CategoryChipBar(rowWidget);
    chips_->setObjectName(QStringLiteral("inventoryChips"));
    connect(chips_, &CategoryChipBar::chosen, this, &InventoryContent::selectCategory);
    row->addWidget(chips_, 1);
    chipRow_ = row;
    static_cast<QVBoxLayout*>(layout())->addWidget(rowWidget);
}

void InventoryContent::installWedge()
{
    wedge_ = new ScanWedge(
        [](const QKeyEvent& key) { KeyHandlerChain::application().passOn(key, KeyHandlerChain::Stage::scannerWedge); },
        {}, this);
    connect(wedge_, &ScanWedge::scanned, this, &InventoryContent::handleBarcodeInput);
    // Scans are read in the search box too.
    KeyHandlerChain::application().add(
        KeyHandlerChain::Stage::scannerWedge, this,
        [this](const QKeyEvent& key) { return wedgeActive() && wedge_->offer(key); }, KeyHandlerChain::Focus::anywhere);
}

bool InventoryContent::wedgeActive() const
{
    // Only the view on screen in the active window reads scans, and not behind a dialog.
    if (!isVisible() || QApplication::activeModalWidget()) return false;
    return window()->isActiveWindow();
}

void InventoryContent::setProducts(std::vector<Product> products)
{
    setProducts(std::make_shared<const std::vector<Product>>(std::move(products)));
}

void InventoryContent::setProducts(ProductList products)
{
    products_ = products ? std::move(products) : std::make_shared<const std::vector<Product>>();
    productsSet_ = true;
    chipNames_.reset();
    chipNamesJob_ = ChipNamesJob::start(products_, filter_);
    // The bounds read every product's price (most of a millisecond over 20,000
    // cold rows); before the first frame no price filter is set, so they wait for it.
    owesPriceRange_ = true;
    if (firstFramePainted_) updatePriceRange();
    refresh();
    reloadServicePlans();
}

void InventoryContent::updatePriceRange()
{
    if (std::exchange(owesPriceRange_, false)) PriceRange::update(filter_, *products_, !filter_.priceRangeInitialized);
}

void InventoryContent::reloadServicePlans()
{
    if (!firstFramePainted_) {
        if (!std::exchange(owesPlans_, true)) ++pendingLoads_;
        return;
    }
    // One query for every service's first plan and plan count, on a worker:
    // the cards show the plans once read, the newest load's only.
    const quint64 generation = ++planGeneration_;
    ++pendingLoads_;
    const QString path = db_.connection().path();
    auto* watcher = new QFutureWatcher<QHash<QString, ServicePlanSummary>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --pendingLoads_;
        try {
            if (generation == planGeneration_) model_->setServicePlans(watcher->result());
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Inventory: Error loading price plans"), error);
        }
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [path] {
        const auto db = AppDatabase::open(path);
        auto plans = InventoryStockService(*db).loadServicePlans();
        db->connection().close();
        return plans;
    }));
}

std::vector<Product> InventoryContent::filteredProducts() const { return filter_.apply(*products_, deleted_, stock_); }

void InventoryContent::reloadWarehouseStock()
{
    if (!firstFramePainted_) {
        if (!std::exchange(owesStock_, true)) ++pendingLoads_;
        return;
    }
    // Only the latest load counts: an older one ending later would show
    // figures of a warehouse no longer chosen.
    const quint64 generation = ++stockGeneration_;
    ++pendingLoads_;
    const QString path = db_.connection().path();
    const std::optional<QString> chosen = selectedWarehouseId_;
    // A watcher owned by the view: a load that ends after the view is gone is dropped.
    auto* watcher = new QFutureWatcher<QHash<QString, qint64>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --pendingLoads_;
        try {
            applyStock(watcher->result(), generation);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Inventory: Error loading warehouse stock"), error);
        }
        emit stockLoaded();
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [path, chosen] {
        const auto db = AppDatabase::open(path);
        auto stock = InventoryStockService(*db).loadStockMap(chosen);
        db->connection().close();
        return stock;
    }));
}

void InventoryContent::applyStock(QHash<QString, qint64> stock, quint64 generation)
{
    if (generation != stockGeneration_) return;
    stock_ = std::move(stock);
    AppLogger::i(QStringLiteral("Inventory: Updated _warehouseStockMap with %1 entries").arg(stock_.size()));
    // Which products are listed does not depend on the figures: the landing
    // of the stock right after the first paint does not list them again.
    model_->setStock(stock_);
}

void InventoryContent::loadDeletedProducts()
{
    // A read on a worker still on its way, or one owed to the first frame, is older than this one.
    ++deletedGeneration_;
    if (std::exchange(owesDeleted_, false)) --pendingLoads_;
    try {
        deleted_ = DataService(db_).products().loadDeletedProducts();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading archived products"), error);
    }
    refresh();
}

void InventoryContent::loadDeletedProductsOnWorker()
{
    if (!firstFramePainted_) {
        if (!std::exchange(owesDeleted_, true)) ++pendingLoads_;
        return;
    }
    // At the start the archived list is not shown: it is read beside the first paint.
    const quint64 generation = ++deletedGeneration_;
    ++pendingLoads_;
    const QString path = db_.connection().path();
    auto* watcher = new QFutureWatcher<std::vector<Product>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --pendingLoads_;
        if (generation != deletedGeneration_) return;
        try {
            deleted_ = watcher->result();
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading archived products"), error);
        }
        if (filter_.showArchived) refresh();
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [path] {
        const auto db = AppDatabase::open(path);
        auto deleted = DataService(*db).products().loadDeletedProducts();
        db->connection().close();
        return deleted;
    }));
}

void InventoryContent::refresh()
{
    listed_ = true;
    const std::vector<Product>& start = filter_.startList(*products_, deleted_);
    model_->setListing(&start, filter_.matchingRows(start), stock_);
    model_->setSelection(multiSelect_, selected_);
    grid_->setColumns(columns_, multiSelect_);
    // Nothing listed says why and what to do, once the products are read.
    const bool none = productsSet_ && model_->productCount() == 0;
    // Worded when shown: a wrapped label's text is laid out as it is set.
    if (none)
        emptyState_->setText(filter_.showArchived && start.empty()
                                 ? productText("No archived products.", "لا توجد منتجات مؤرشفة.")
                             : start.empty()
                                 ? productText("No products yet. Add your first product with Add Product.",
                                               "لا توجد منتجات بعد. أضف منتجك الأول من خلال إضافة منتج.")
                                 : productText("No products match the search or filters. Clear them to see every product.",
                                               "لا توجد منتجات تطابق البحث أو عوامل التصفية. امسحها لرؤية كل المنتجات."));
    // Styled when first needed: a sheet on a hidden label is still polished at the first showing.
    if (none && emptyState_->styleSheet().isEmpty())
        emptyState_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; padding: 48px;").arg(appColors().textSecondary.name()));
    emptyState_->setVisible(none);
    grid_->setVisible(!none);
    refreshHeader();
    rebuildChips();
}

void InventoryContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Made in a hidden tab or with the window resized: the header follows the
    // width it now has.
    if ((width() >= 700) != headerWide_) refreshHeader();
}

void InventoryContent::refreshHeader()
{
    const ThemeData& theme = AppTheme::current();
    const bool wide = width() >= 700;
    headerWide_ = wide;
    QFont f = title_->font();
    f.setPixelSize(wide ? 18 : 16);
    f.setWeight(QFont::DemiBold);
    title_->setFont(f);
    const int listed = model_->productCount();
    selectionChip_->setVisible(wide);
    // Narrow, the add button is its icon alone; the tooltip still names it.
    addButton_->setToolButtonStyle(wide ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    addButton_->setIcon(wide ? MaterialIcons::spacedIcon(0xe145, theme.scheme.onPrimary, 20)
                             : MaterialIcons::icon(0xe145, theme.scheme.onPrimary, 20));
    addButton_->setIconSize(wide ? QSize(20 + MaterialIcons::kSpacedGap, 20) : QSize(20, 20));
    selectionChip_->setText(multiSelect_ ? QStringLiteral("%1 / %2").arg(selected_.size()).arg(listed)
                                         : QString::number(listed));
    selectionChip_->setToolTip(multiSelect_ ? productText("Exit Selection", "إنهاء التحديد")
                                            : productText("Select Multiple", "تحديد متعدد"));
    selectionChip_->setIcon(MaterialIcons::icon(0xe6b1, multiSelect_ ? theme.scheme.primary : theme.scheme.onSurface, 20));
    // While selecting, the chip is tinted in the primary colour, its count in it too.
    QColor chipTint = theme.scheme.primary;
    chipTint.setAlpha(36);
    const QString chipSheet =
        multiSelect_ ? QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px; }")
                           .arg(chipTint.name(QColor::HexArgb), theme.scheme.primary.name())
                     : QString();
    if (selectionChip_->styleSheet() != chipSheet) selectionChip_->setStyleSheet(chipSheet);
    if (multiSelect_ || selectAll_) {
        madeSelectAll()->setVisible(multiSelect_);
        const bool all = selected_.size() == listed;
        selectAll_->setToolTip(all ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
        selectAll_->setIcon(MaterialIcons::icon(all ? 0xebb6 : 0xe162, theme.scheme.onSurface, 20));
    }
    for (QWidget* w : {static_cast<QWidget*>(tools_), static_cast<QWidget*>(gridButton_),
                       static_cast<QWidget*>(listButton_), static_cast<QWidget*>(addButton_)})
        w->setVisible(!multiSelect_);
    if (filter_.showArchived || archivedChip_) madeArchivedChip()->setVisible(filter_.showArchived);
    if (filter_.hasPriceFilter() || priceChip_) {
        madePriceChip()->setVisible(filter_.hasPriceFilter());
        priceChip_->setText(CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(filter_.rangeStart)) +
                            QStringLiteral(" - ") +
                            CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(filter_.rangeEnd)) +
                            QStringLiteral("  ✕"));
    }
    fitSearchBox(wide);
    const bool anyFilter = filter_.anySet() || selectedWarehouseId_;
    filterButton_->setIcon(MaterialIcons::icon(0xe429, anyFilter ? theme.colors.warning : theme.scheme.onSurface, 20));
    // The current layout's button is drawn selected: tinted, in the primary colour.
    for (auto [button, mode, icon] : {std::tuple{gridButton_, InventoryViewMode::grid, char16_t(0xe9b0)},
                                      std::tuple{listButton_, InventoryViewMode::list, char16_t(0xe8ef)}}) {
        const bool current = viewMode_ == mode;
        button->setChecked(current);
        button->setIcon(MaterialIcons::icon(icon, current ? theme.scheme.primary : theme.colors.textSecondary, 20));
    }
    const bool bulk = multiSelect_ && !selected_.isEmpty();
    if (bulk) makeBulkButtons();
    if (bulkArchive_) {
        bulkArchive_->setVisible(bulk);
        bulkCategory_->setVisible(bulk);
    }
}

void InventoryContent::fitSearchBox(bool wide)
{
    const int chipsShown = int(filter_.showArchived) + int(filter_.hasPriceFilter());
    static constexpr int kNarrow[] = {160, 100, 60};
    static constexpr int kWide[] = {240, 160, 100};
    search_->setPlaceholderText(chipsShown > 0 || !wide ? productText("Search", "بحث")
                                                        : productText("Search by name or barcode", "البحث بالاسم أو الباركود"));
    // The widths suit a smaller face than ours: the box grows until its hint
    // is whole. What the box adds around its text is what its size hint adds
    // around the 17 x's it is made of.
    const QFontMetrics metrics = search_->fontMetrics();
    const int around = search_->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int least = wide ? kWide[chipsShown] : kNarrow[chipsShown];
    const int whole = std::max(least, around + metrics.horizontalAdvance(search_->placeholderText()) + 4);
    search_->setFixedWidth(whole);
    // Just over 700 the wide row may not fit: the box gives way first (its
    // hint is cut), down to its narrow width, rather than the row overlapping.
    toolsRow_->invalidate();
    tools_->updateGeometry();
    headerRow_->invalidate();
    const QMargins margins = layout()->contentsMargins();
    const int over = headerRow_->minimumSize().width() - (width() - margins.left() - margins.right());
    if (over > 0) search_->setFixedWidth(std::max(kNarrow[chipsShown], whole - over));
    // What the narrow row needs is the least the view can be given (never so
    // much that the narrow layout could not be reached).
    if (!wide)
        header_->setMinimumWidth(std::min(headerRow_->minimumSize().width(), 699 - margins.left() - margins.right()));
}

void InventoryContent::rebuildChips()
{
    // The names change with the list or the drill-down, not with a keystroke.
    const std::optional<QString> drilled = filter_.selectedParentCategory;
    QStringList waiting;
    if (!chipNames_ || chipNamesFor_ != drilled) {
        if (!firstFramePainted_ && chipNamesJob_ && chipNamesJob_->drilledInto() == drilled && !chipNamesJob_->ready()) {
            // The first frame does not wait for the worker's walk over every
            // product (a millisecond of 20,000): "All" alone until it is painted.
            chipNames_.reset();
            waiting << QString::fromLatin1(InventoryFilter::kAll);
        } else {
            const std::shared_ptr<ChipNamesJob> job = std::exchange(chipNamesJob_, nullptr);
            chipNames_ = job && job->drilledInto() == drilled ? job->take() : filter_.categories(*products_);
            chipNamesFor_ = drilled;
        }
    }
    const QStringList& names = chipNames_ ? *chipNames_ : waiting;
    QStringList key = names;
    key << filter_.selectedCategory;
    if (key == shownChips_) return;
    shownChips_ = key;
    std::vector<CategoryChipBar::Chip> chips;
    chips.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        chips.push_back({name, name == QLatin1String(InventoryFilter::kAll) ? productText("All Products", "جميع المنتجات") : name,
                         name == filter_.selectedCategory, inventoryIconCode(filter_.iconForCategory(name))});
    chips_->setChips(std::move(chips));
}

void InventoryContent::setViewMode(InventoryViewMode mode)
{
    viewMode_ = mode;
    grid_->setMode(mode);
    refreshHeader();
}

void InventoryContent::selectCategory(const QString& chip)
{
    if (multiSelect_) exitMultiSelectMode();
    filter_.selectChip(chip);
    refresh();
}

void InventoryContent::setSearchQuery(const QString& query)
{
    if (filter_.searchQuery == query) return;
    filter_.searchQuery = query;
    if (search_->text() != query) search_->setText(query);
    refresh();
}

}  // namespace orvo

#include "moc_inventory_content.cpp"
