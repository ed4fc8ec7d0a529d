/*
 * Runs the stock page: it reads warehouses and figures on a worker, hands them to the list and
 * matrix models, and reloads when a choice or the database changes. The matrix model is built on
 * the list model, so search and paging act on list_ and both views follow. startLoad() clears the
 * old rows and applyLoad() puts in the new ones; loadSerial_ lets late answers be told from
 * current ones. loading_ and loadingMore_ keep further pages from being requested meanwhile. Views
 * and dialogs report back by signals and callbacks, which end in a new load when stock was
 * changed.
 */
#include "app/features/warehouse/pages/warehouse_stock_page.h"

#include "app/features/warehouse/pages/warehouse_page_parts.h"
#include "base/sqlite/connection.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/warehouse/models/warehouse_stock_index.h"
#include "app/features/warehouse/models/warehouse_stock_list_model.h"
#include "app/features/warehouse/models/warehouse_stock_matrix_model.h"
#include "app/features/warehouse/pages/stock_adjustments_history_page.h"
#include "app/features/warehouse/pages/warehouse_stock_card_delegate.h"
#include "app/features/warehouse/pages/warehouse_stock_list_view.h"
#include "app/features/warehouse/pages/warehouse_stock_matrix_view.h"
#include "app/features/warehouse/services/stock_count_records.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/features/warehouse/widgets/quick_transfer_dialog.h"
#include "app/features/warehouse/widgets/stock_adjustment_dialog.h"
#include "app/features/warehouse/widgets/warehouse_filter_chips.h"
#include "app/l10n/app_localizations.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/product_image_cache.h"
#include "base/sqlite/connection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

namespace {

// The total chip: a wallet before its words, on the side the page reads
// from (the label's indent, unlike a style sheet's padding, follows the
// direction and leaves it room).
class TotalChip : public QLabel {
public:
    TotalChip(const QString& look, QWidget* parent) : QLabel(parent)
    {
        setStyleSheet(look + QStringLiteral(" padding: 4px 12px;"));
        // 16 pixels of icon and 6 of gap give an indent of 22 on the side the text starts from.
        setIndent(kIcon + 6);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        // The icon is placed by hand, so it has to be mirrored here: in a chip 120 wide it starts
        // at 10, or at 120 - 10 - 16 = 94 right to left.
        const int x = isRightToLeft() ? width() - kEdge - kIcon : kEdge;
        painter.drawPixmap(x, (height() - kIcon) / 2,
                           MaterialIcons::icon(0xe850, palette().color(QPalette::WindowText), kIcon).pixmap(kIcon, kIcon));
    }

private:
    static constexpr int kIcon = 16;
    static constexpr int kEdge = 10;
};

}  // namespace

// What a load's worker hands over: the rows ready to show, nothing left to
// compute on the UI thread but the page of 30.
struct WarehouseStockPage::Load {
    std::vector<db::Warehouse> warehouses;
    WarehouseStockListModel::Prepared rows;
    // Keyed by product id. Filled for the first page only, and only when the load was started in
    // matrix mode.
    QHash<QString, std::vector<WarehouseStockInfo>> breakdowns;
};

namespace {

// Indexes into body_. The order has to match the order in which the stack gets its pages in
// buildBody(), because body() turns the current index back into a state.
enum BodyIndex { kBodyLoading, kBodyNoProducts, kBodyList, kBodyMatrix, kBodyNoData };

}  // namespace

// The order matters: the delegate and the matrix model need list_, the views need the models and
// the delegate, and the chips need the row made in buildBody(). The first load comes after all of
// them, since it touches the models and the look at once. db is kept by reference and has to
// outlive the page.
WarehouseStockPage::WarehouseStockPage(AppDatabase& db, std::vector<Product> products, QWidget* parent)
    : QWidget(parent), db_(db), products_(std::make_shared<WarehouseStockIndexSource>(std::move(products)))
{
    setObjectName(QStringLiteral("warehouseStockPage"));
    images_ = new ProductImageCache([&db](const QString& id) { return DataService(db).catalogue().loadProductImage(id); },
                                    this);
    list_ = new WarehouseStockListModel(this);
    list_->setUncategorizedLabel(text("Uncategorized", "بدون فئة"));
    matrix_ = new WarehouseStockMatrixModel(*list_, this);
    // The matrix has no search or paging of its own; a reset of the list is what makes it reset
    // too.
    connect(list_, &QAbstractItemModel::modelReset, matrix_, &WarehouseStockMatrixModel::reset);
    connect(list_, &WarehouseStockListModel::searched, this, &WarehouseStockPage::showSearch);
    delegate_ = new WarehouseStockCardDelegate(*list_, images_, [this](double usd) { return formatMoney(usd); }, this);
    delegate_->setArabic(arabic());
    // Held as a function so that openAdjustment() does not depend on the dialog. This one runs the
    // dialog modally, so done is called before the prompt returns.
    adjustmentPrompt_ = [this](QWidget* page, const Product& product, const std::optional<QString>& warehouseId,
                               std::function<void(bool)> done) {
        StockAdjustmentDialog dialog(db_, product.id, product.name, warehouseId, page);
        done(dialog.exec() == QDialog::Accepted);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    outer_ = new QStackedWidget(this);
    auto* content = new QWidget(outer_);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    buildHeader(content);
    buildCountNotice(content);
    buildBody(content);
    // The content has to be the first page of outer_: closing the history goes back to index 0.
    outer_->addWidget(content);
    layout->addWidget(outer_);
    // Both viewports are repainted because list and matrix share one image cache, and their
    // delegates ask it for pictures while painting.
    connect(images_, &ProductImageCache::imagesArrived, this, [this] {
        listView_->viewport()->update();
        matrixView_->viewport()->update();
    });
    makeChips();
    startLoad();
    refreshCountNotice();
    watchTables();
}

void WarehouseStockPage::buildCountNotice(QWidget* content)
{
    countNotice_ = new QFrame(content);
    countNotice_->setObjectName(QStringLiteral("stock_count_records"));
    countNotice_->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(countNotice_);
    countText_ = new QLabel(countNotice_);
    countText_->setObjectName(QStringLiteral("stock_count_records_text"));
    countText_->setWordWrap(true);
    row->addWidget(countText_, 1);
    auto* dismiss = new QPushButton(text("Dismiss", "إخفاء"), countNotice_);
    dismiss->setObjectName(QStringLiteral("stock_count_records_dismiss"));
    connect(dismiss, &QPushButton::clicked, this, [this] {
        try {
            StockCountRecords records(db_.connection());
            records.markSeen(records.all(true));
        } catch (const std::exception& error) {
            // A failure is only logged. The notice is hidden all the same, but the records stay
            // unmarked, so a later refresh can bring it back.
            AppLogger::e(QStringLiteral("Could not mark the count records seen"), error);
        }
        countNotice_->hide();
    });
    row->addWidget(dismiss, 0, Qt::AlignTop);
    countNotice_->hide();
    // The cast relies on the constructor having given content a QVBoxLayout.
    static_cast<QVBoxLayout*>(content->layout())->addWidget(countNotice_);
}

// Rebuilds the notice from the stored records, one sentence to a line under a heading. It runs at
// construction and again when the sync_conflicts table changes.
void WarehouseStockPage::refreshCountNotice()
{
    std::vector<StockCountRecord> records;
    try {
        records = StockCountRecords(db_.connection()).all(true, 5);
    } catch (const std::exception& error) {
        // After a failed read records is still empty, so the notice is hidden just as when there
        // are none.
        AppLogger::e(QStringLiteral("Could not read the count records"), error);
    }
    if (records.empty()) {
        countNotice_->hide();
        return;
    }
    QStringList lines{text("Counted on two devices:", "عُدّ على جهازين:")};
    for (const StockCountRecord& r : records) lines << r.sentence(arabic());
    countText_->setText(lines.join(QLatin1Char('\n')));
    countNotice_->show();
}

QString WarehouseStockPage::countNoticeText() const
{
    // isHidden() tells whether the notice itself was hidden, so the text is also returned while
    // the page as a whole is not on screen yet.
    return countNotice_ && !countNotice_->isHidden() ? countText_->text() : QString();
}

// Defaulted here, where the types held through smart pointers are complete.
WarehouseStockPage::~WarehouseStockPage() = default;

void WarehouseStockPage::watchTables()
{
    // Stock moved or products added elsewhere (a sale, an import, the product
    // page): the figures are read again once per turn of the loop.
    changeBatch_ = new QTimer(this);
    changeBatch_->setSingleShot(true);
    // A zero interval fires once control is back in the event loop, so ten changes reported in one
    // turn cause one reload.
    changeBatch_->setInterval(0);
    connect(changeBatch_, &QTimer::timeout, this, [this] {
        // exchange() reads and clears each flag in one step, so a change that arrives during the
        // handling is kept for the next round.
        if (std::exchange(warehousesChanged_, false) && chips_) chips_->reload();
        // The page does not read the product list itself. It signals, and a new list comes in
        // through setProducts(), which starts the load; in the other case the figures alone are
        // read again.
        if (std::exchange(productsChanged_, false)) emit productsChanged();
        else refreshData();
    });
    QPointer<WarehouseStockPage> self(this);
    // The subscription lives in tableChanges_, and the callback checks self because it holds no
    // claim on the page.
    tableChanges_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        if (!self) return;
        const bool products = tables.contains(QStringLiteral("products"));
        // Comes before the early return, since a change to sync_conflicts alone concerns the
        // notice and not the figures.
        if (tables.contains(QStringLiteral("sync_conflicts"))) self->refreshCountNotice();
        if (!products && !tables.contains(QStringLiteral("warehouse_stock")) &&
            !tables.contains(QStringLiteral("warehouses")))
            return;
        // The flags add up until the timer fires: a change to products followed by one to
        // warehouse_stock in the same turn still counts as a product change.
        self->productsChanged_ |= products;
        self->warehousesChanged_ |= tables.contains(QStringLiteral("warehouses"));
        self->changeBatch_->start();
    }));
}

WarehouseFilterChips* WarehouseStockPage::chips() const { return chips_; }

StockAdjustmentsHistoryPage* WarehouseStockPage::historyPage() const { return history_; }

bool WarehouseStockPage::arabic() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("ar");
}

// Picks one of two UTF-8 literals; a language other than Arabic gets the English one.
QString WarehouseStockPage::text(const char* english, const char* arabicText) const
{
    return arabic() ? QString::fromUtf8(arabicText) : QString::fromUtf8(english);
}

// Amounts reach the page in US dollars and are converted only here, for display.
QString WarehouseStockPage::formatMoney(double usd) const
{
    return CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(usd));
}

// Builds the chip row and the stack of bodies, and wires the views to the page. It has to run
// after the models, image cache and delegate exist. Pages are added to body_ in BodyIndex order.
void WarehouseStockPage::buildBody(QWidget* content)
{
    warehouseRow_ = new QWidget(content);
    warehouseRowLayout_ = new QHBoxLayout(warehouseRow_);
    warehouseRowLayout_->setContentsMargins(16, 6, 16, 6);
    const QColor ok = appColors().success;
    // The tint is given twice, as 0.12 in the style sheet and as 31 for the colour (0.12 x 255 =
    // 30.6, rounded), so the text tone is worked out against the background that is really
    // painted. Change both together.
    totalChip_ = new TotalChip(QStringLiteral("background: rgba(%1,%2,%3,0.12); color: %4; border: 1px solid rgba(%1,%2,%3,0.4); "
                                              "border-radius: 13px; font-weight: 600;")
                                   .arg(ok.red()).arg(ok.green()).arg(ok.blue())
                                   .arg(readableTone(ok, toneOver(QColor(ok.red(), ok.green(), ok.blue(), 31), palette().color(QPalette::Window))).name()),
                               warehouseRow_);
    totalChip_->setObjectName(QStringLiteral("totalChip"));
    totalChip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    warehouseRowLayout_->addWidget(totalChip_);
    warehouseRow_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    content->layout()->addWidget(warehouseRow_);

    body_ = makeLoadingStack(content);
    auto* none = new QLabel(text("No products found", "لم يتم العثور على منتجات"), body_);
    none->setObjectName(QStringLiteral("noProducts"));
    none->setAlignment(Qt::AlignCenter);
    body_->addWidget(none);
    // Made without a parent; adding it to listLayout below gives it to listBox.
    listView_ = new WarehouseStockListView;
    listView_->setObjectName(QStringLiteral("stockList"));
    listView_->setStyleSheet(QStringLiteral("QListView#stockList { background: transparent; }"));
    listView_->setModel(list_);
    listView_->setCardDelegate(delegate_);
    // The delegate belongs to the page and not to the view, so the callback watches the viewport
    // through a QPointer and does nothing once it is gone.
    delegate_->setRepaint([view = QPointer<QWidget>(listView_->viewport())] {
        if (view) view->update();
    });
    auto* listBox = new QWidget(body_);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(16, 8, 16, 0);
    listLayout->addWidget(listView_);
    connect(listView_, &WarehouseStockListView::nearEnd, this, &WarehouseStockPage::loadMoreProducts);
    connect(listView_, &WarehouseStockListView::groupHeaderTapped, this, &WarehouseStockPage::toggleGroup);
    connect(listView_, &WarehouseStockListView::adjustStockTapped, this, &WarehouseStockPage::openAdjustment);
    delegate_->setQuickTransferShown(true);
    connect(listView_, &WarehouseStockListView::quickTransferTapped, this, [this](int productIndex) {
        // The index counts filtered products, not rows, and is checked against the list as it is
        // now.
        if (productIndex < 0 || productIndex >= list_->filteredCount()) return;
        // A copy, so the dialog's id and name do not depend on the list staying as it is.
        const Product product = list_->filteredProduct(productIndex);
        auto* dialog = new QuickTransferDialog(db_, product.id, product.name, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, &WarehouseStockPage::refreshData);
        // open() returns at once, so the dialog has to live on the heap and delete itself on
        // closing. The stock is read again only when it was accepted.
        dialog->open();
    });
    body_->addWidget(listBox);
    matrixView_ = new WarehouseStockMatrixView(images_, body_);
    matrixView_->setObjectName(QStringLiteral("stockMatrix"));
    matrixView_->setModel(matrix_);
    connect(matrixView_, &WarehouseStockMatrixView::nearEnd, this, &WarehouseStockPage::loadMoreProducts);
    // Connected after setModel(), so the view and its header have taken in the new columns before
    // their widths are set.
    connect(matrix_, &QAbstractItemModel::modelReset, matrixView_, &WarehouseStockMatrixView::relayoutColumns);
    body_->addWidget(matrixView_);
    auto* noData = new QLabel(text("No data available", "لا توجد بيانات"), body_);
    noData->setObjectName(QStringLiteral("noData"));
    noData->setAlignment(Qt::AlignCenter);
    body_->addWidget(noData);
    static_cast<QVBoxLayout*>(content->layout())->addWidget(body_, 1);
}

// Replaces the chips with a new set that starts from selected_. The old set goes through
// deleteLater(), which leaves it alive until control returns to the event loop. The new one is put
// before the total chip and takes the spare width.
void WarehouseStockPage::makeChips()
{
    if (chips_) chips_->deleteLater();
    QPointer<WarehouseStockPage> self(this);
    chips_ = new WarehouseFilterChips(db_, selected_,
                                      [self](const std::optional<QString>& id) {
                                          if (self) self->selectWarehouse(id);
                                      },
                                      warehouseRow_);
    warehouseRowLayout_->insertWidget(0, chips_, 1);
}

void WarehouseStockPage::setProducts(std::vector<Product> products)
{
    // A new source object, not a change to the old one: a worker still reading keeps the old
    // source alive through its own shared pointer.
    products_ = std::make_shared<WarehouseStockIndexSource>(std::move(products));
    startLoad();
}

void WarehouseStockPage::refreshData() { startLoad(); }

void WarehouseStockPage::selectWarehouse(const std::optional<QString>& warehouseId)
{
    // An empty id means the same as none, so the rest of the page has one way to say all
    // warehouses.
    selected_ = warehouseId && !warehouseId->isEmpty() ? warehouseId : std::nullopt;
    refreshData();
}

// Every reload goes through here. The shown rows and breakdowns are dropped first and loading_ is
// set, so neither old figures nor a request for the next page can slip in while the worker reads.
void WarehouseStockPage::startLoad()
{
    loading_ = true;
    loadingMore_ = false;
    list_->setLoadingMore(false);
    list_->setPages(0);
    matrix_->clearBreakdowns();
    refreshLook();
    const bool matrix = viewMode_ == QLatin1String("matrix");
    // The worker gets copies of the choices and a shared source, never the page itself, and reads
    // through the database object passed to it. Choices made later do not reach a load already
    // under way.
    const auto read = [selected = selected_, source = products_, query = list_->searchQuery(), matrix](AppDatabase& db) {
        Load load;
        load.warehouses = WarehouseService(db).getActiveWarehouses();
        WarehouseStockService stock(db);
        // With a warehouse chosen the figures are that warehouse's own; otherwise they are the
        // aggregate.
        const auto figures = selected ? stock.getProductsByWarehouse(*selected) : stock.getProductsWithAggregateStock();
        load.rows = WarehouseStockListModel::prepare(source->index(), query, figures);
        if (matrix) {
            QStringList firstPage;
            // Breakdowns are read for the first page at most: with 12 matches for 12 products,
            // with 500 for kPageSize of them. Later pages fetch theirs through loadBreakdowns().
            const size_t end = std::min<size_t>(load.rows.filtered.size(), WarehouseStockListModel::kPageSize);
            for (size_t i = 0; i < end; ++i) firstPage << load.rows.index->product(load.rows.filtered[i]).id;
            if (!firstPage.isEmpty()) load.breakdowns = stock.getWarehouseStockBreakdowns(firstPage);
        }
        return load;
    };
    // An older load that ends late would show figures of a choice no longer made.
    loadNewestOnWorker(this, loadSerial_, db_.connection().path(), read, [this](QFuture<Load> future) {
        // takeResult() throws again what the worker threw, so this catches a failed read as well
        // as a failure while applying it.
        try {
            applyLoad(future.takeResult());
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error initializing warehouse stock data"), error);
            // A failed load also has to end: loading_ is cleared and loaded() sent, or the page
            // would stay in its loading state.
            loading_ = false;
            refreshLook();
            emit loaded();
        }
    });
}

// The matrix gets its warehouses and breakdowns before the list gets its rows, because a reset of
// the list resets the matrix, which then has to find the new data in place.
void WarehouseStockPage::applyLoad(Load load)
{
    matrix_->setWarehouses(load.warehouses);
    matrix_->setBreakdowns(load.breakdowns);
    list_->setPrepared(std::move(load.rows), 1);
    loading_ = false;
    refreshLook();
    // A search typed during the load shows other products first.
    if (viewMode_ == QLatin1String("matrix")) loadBreakdowns(list_->idsOfPage(0), [this] { matrixView_->viewport()->update(); });
    emit loaded();
}

// Fetches only what the matrix lacks: for a, b and c with b known, it reads a and c. then() may
// run before this returns, when nothing is missing, or later from the worker's answer.
void WarehouseStockPage::loadBreakdowns(const QStringList& ids, std::function<void()> then)
{
    QStringList missing;
    for (const QString& id : ids) {
        if (!matrix_->hasBreakdown(id)) missing << id;
    }
    if (missing.isEmpty()) return then();
    using Breakdowns = QHash<QString, std::vector<WarehouseStockInfo>>;
    const auto read = [missing](AppDatabase& db) { return WarehouseStockService(db).getWarehouseStockBreakdowns(missing); };
    readOnWorker(this, db_.connection().path(), read,
                 [this, serial = loadSerial_, then = std::move(then)](const QFuture<Breakdowns>& breakdowns) {
                     // The serial was copied when the read began. If a newer load has started
                     // since, the figures belong to a matrix already cleared and are dropped.
                     if (serial == loadSerial_) {
                         try {
                             matrix_->addBreakdowns(breakdowns.result());
                         } catch (const std::exception& error) {
                             AppLogger::e(QStringLiteral("Error loading stock breakdown for products"), error);
                         }
                     }
                     // Outside the checks on purpose: loadMoreProducts() clears its flags in
                     // then(), so it has to run for failed and outdated reads too.
                     then();
                 });
}

// Shows one more page. The views ask again on each scroll step near the end, so the first line
// turns away requests during a load, for a grouped list, and when all matches are shown.
void WarehouseStockPage::loadMoreProducts()
{
    if (loading_ || loadingMore_ || list_->isGrouped() || list_->displayedCount() >= list_->filteredCount()) return;
    loadingMore_ = true;
    list_->setLoadingMore(true);
    // Pages count from 0 in idsOfPage(), so the number of pages shown is also the index of the
    // next: with 1 shown, page 1 is fetched and setPages(2) follows.
    const int page = list_->currentPage();
    const quint64 serial = loadSerial_;
    auto finish = [this, page, serial] {
        loadingMore_ = false;
        list_->setLoadingMore(false);
        // An outdated request must not raise the page count of the load that replaced it.
        if (serial == loadSerial_) list_->setPages(page + 1);
        refreshLook();
        emit moreLoaded();
    };
    // The matrix waits for the breakdowns before its rows appear; the list already has its figures
    // and finishes at once.
    if (viewMode_ == QLatin1String("matrix")) loadBreakdowns(list_->idsOfPage(page), finish);
    else finish();
}

// Goes through the search field so that field and model agree. The second call finds the text
// equal and passes it on, which ends the round trip.
void WarehouseStockPage::setSearchText(const QString& text)
{
    if (search_->text() != text) return search_->setText(text);  // comes back through textChanged
    list_->setSearchQuery(text);  // matched on a worker; showSearch() follows
}

// Follows the list's searched signal. In the matrix the new first page may hold products without a
// breakdown, so those are fetched; during a load that is left to applyLoad().
void WarehouseStockPage::showSearch()
{
    if (loading_) list_->setPages(0);  // the load shows the first page
    if (!loading_ && viewMode_ == QLatin1String("matrix")) {
        loadBreakdowns(list_->idsOfPage(0), [this] { matrixView_->viewport()->update(); });
    }
    refreshLook();
}

// Ignored outside product mode, as the matrix shares list_ and is shown ungrouped.
void WarehouseStockPage::setGroupByCategory(bool grouped)
{
    if (viewMode_ != QLatin1String("product")) return;
    list_->setGrouped(grouped);
    refreshLook();
}

void WarehouseStockPage::toggleGroup(const QString& key)
{
    list_->toggleGroup(key);
    delegate_->startTurn(key);
}

void WarehouseStockPage::setViewMode(const QString& mode)
{
    // Worked out before viewMode_ is overwritten, since it needs the old mode.
    const bool leavingMatrix = viewMode_ == QLatin1String("matrix") && mode != QLatin1String("matrix");
    viewMode_ = mode;
    // Grouping has to go before the reload, because the matrix takes its rows from the same list
    // model.
    if (mode == QLatin1String("matrix")) list_->setGrouped(false);
    // The chips come back new, so they choose the default again by themselves.
    if (leavingMatrix) makeChips();
    // A reload is needed even with the same products: startLoad() reads breakdowns only in matrix
    // mode.
    refreshData();
}

// Puts the history over the page as a further widget of outer_, which takes ownership. A second
// call while it is open does nothing.
void WarehouseStockPage::openStockAdjustmentsHistory()
{
    if (history_) return;
    QPointer<WarehouseStockPage> self(this);
    history_ = new StockAdjustmentsHistoryPage(db_, [self] {
        if (self) self->closeStockAdjustmentsHistory();
    });
    outer_->addWidget(history_);
    outer_->setCurrentWidget(history_);
}

// The history page's own callback leads here, so it is removed with deleteLater() and not deleted
// in the middle of its call. history_ is cleared at once, which makes a repeated call harmless and
// lets the history be opened anew.
void WarehouseStockPage::closeStockAdjustmentsHistory()
{
    if (!history_) return;
    outer_->setCurrentIndex(0);
    history_->deleteLater();
    history_ = nullptr;
    makeChips();
    refreshLook();
}

bool WarehouseStockPage::showsHistory() const { return history_ && outer_->currentWidget() == history_; }

void WarehouseStockPage::openAdjustment(int productIndex)
{
    if (productIndex < 0 || productIndex >= list_->filteredCount()) return;
    // Copied because the prompt can run an event loop of its own, in which a reload may replace
    // the list's contents.
    const Product product = list_->filteredProduct(productIndex);
    QPointer<WarehouseStockPage> self(this);
    adjustmentPrompt_(this, product, selected_, [self](bool saved) {
        // The page may be gone by the time the prompt answers, so self is checked before the
        // reload; a cancelled prompt changes nothing.
        if (self && saved) self->refreshData();
    });
}

// Reads the state back from the stack, so it tells what is shown and not what was last asked for.
WarehouseStockPage::Body WarehouseStockPage::body() const
{
    switch (body_->currentIndex()) {
    case kBodyLoading: return Body::loading;
    case kBodyNoProducts: return Body::noProducts;
    case kBodyMatrix: return Body::matrix;
    case kBodyNoData: return Body::noData;
    default: return Body::list;
    }
}

// Only sends the request, with the language to use. While exporting_ is set a further request is
// ignored; setExporting() has to be called with false to allow the next one.
void WarehouseStockPage::exportStock()
{
    if (!exporting_) emit exportRequested(arabic());
}

void WarehouseStockPage::setExporting(bool running)
{
    exporting_ = running;
    refreshLook();
}

}  // namespace orvo

#include "moc_warehouse_stock_page.cpp"
