/*
 * Runs the page of recurring subscriptions and products: it loads both in the background, filters
 * them in memory and draws them on two tabs. load() numbers each request, and only the newest
 * result reaches applyData(), which replaces data_ and plans_ and calls redraw(). Searching,
 * filtering, grouping and selecting only change the page's own state and draw again from data_,
 * without a new load. While loading_ is set, the redraw functions leave the tabs alone and the
 * loading layer shows. Changes reported by the database take the same path through readChanges(),
 * but quietly and never ahead of a running load.
 */
#include "app/features/recurring/pages/recurring_products_page.h"
#include "app/features/recurring/pages/recurring_products_page_parts.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/queries/table_change_follower.h"
#include "app/features/recurring/services/recurring_page_filters.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/widgets/recurring_filter_popup.h"
#include "app/features/recurring/widgets/recurring_product_grid.h"
#include "app/features/recurring/widgets/subscription_details_panel.h"
#include "app/features/recurring/widgets/subscription_list_view.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/product_image_cache.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

namespace {

using recurring_page::inLanguage;

QLabel* emptyState(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    return label;
}

// Builds the icon, title and optional detail as separate blocks; emptyText() and emptyIcon() later
// read the label back and rely on the icon being the first. The icon goes in as a hexadecimal
// entity, so 0xe156 becomes "&#xe156;". Title and detail are escaped because the label renders
// rich text.
QString emptyHtml(char16_t icon, const QString& title, const QString& detail)
{
    const QString secondary = AppTheme::current().colors.textSecondary.name();
    // The large icon above the texts, a glyph of the icon font.
    QString html = QStringLiteral("<div style=\"font-family:'%1';font-size:64px;color:%2;\">&#x%3;</div>")
                       .arg(QLatin1String(MaterialIcons::kFamily), secondary, QString::number(icon, 16));
    html += QStringLiteral("<div style='font-size:16px;font-weight:600;'>%1</div>").arg(title.toHtmlEscaped());
    if (!detail.isEmpty())
        html += QStringLiteral("<div style='color:%1;margin-top:6px;'>%2</div>").arg(secondary, detail.toHtmlEscaped());
    return html;
}

}  // namespace

RecurringProductsPage::RecurringProductsPage(AppDatabase& db, std::function<bool(const QString& featureId)> featureOn,
                                             StockAdjust adjustStock, std::function<void()> onDataChanged, QWidget* parent)
    : QWidget(parent), db_(db), featureOn_(std::move(featureOn)), adjustStock_(std::move(adjustStock)),
      onDataChanged_(std::move(onDataChanged))
{
    setObjectName(QStringLiteral("recurringProductsPage"));
    // The loader captures db by reference and builds a DataService for each call, so the database
    // must outlive this page and its image cache.
    images_ = new ProductImageCache(
        [&db](const QString& id) { return DataService(db).catalogue().loadProductImage(id); }, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    layers_ = new QStackedWidget(this);
    outer->addWidget(layers_);
    mainLayer_ = new QWidget(layers_);
    auto* column = new QVBoxLayout(mainLayer_);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);
    buildTabBar(column);
    buildHeader(column);
    body_ = new QStackedWidget(mainLayer_);
    auto* loadingLayer = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loadingLayer);
    auto* spinner = new QProgressBar(loadingLayer);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    spinner->setRange(0, 0);
    spinner->setFixedWidth(160);
    spinner->setTextVisible(false);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    // The order of these three layers is fixed: redraw() selects them by index, 0 for loading, 1
    // for subscriptions and 2 for products.
    body_->addWidget(loadingLayer);
    body_->addWidget(buildSubscriptionsTab());
    body_->addWidget(buildProductsTab());
    column->addWidget(body_, 1);
    layers_->addWidget(mainLayer_);
    redraw();
    // Comes after all layers are built, since load() redraws at once and that touches the header
    // and the body.
    loadData();
    // What a sync brings while the page is open (another device's renewal,
    // subscription or price plan) is read again: a page left as it was still
    // offered "Renew Now" for a subscription already renewed elsewhere, and a
    // press billed the customer twice.
    TableChangeFollower::follow(db_.connection(), this,
                                {QStringLiteral("subscriptions"), QStringLiteral("recurring_prices"),
                                 QStringLiteral("products"), QStringLiteral("contacts")},
                                [this] { readChanges(); });
}

RecurringProductsPage::~RecurringProductsPage() { closeFilterPopup(); }

bool RecurringProductsPage::english() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("en");
}

// Two stacks are nested here. The outer one shows index 0 when there are no subscriptions at all
// and index 1 otherwise; inside that, listStack_ shows index 0 when the search or filter leaves
// none and index 1 for the list. redrawSubscriptions() and emptyText() depend on these positions.
QWidget* RecurringProductsPage::buildSubscriptionsTab()
{
    subscriptionsStack_ = new QStackedWidget(body_);
    auto* none = emptyState(subscriptionsStack_);
    none->setObjectName(QStringLiteral("noSubscriptions"));
    none->setText(emptyHtml(0xe8f8, inLanguage(english(), "No active subscriptions", "لا توجد اشتراكات نشطة"),
                            inLanguage(english(), "Customers will appear here once subscribed to recurring products", "سيظهر العملاء هنا بعد اشتراكهم في المنتجات المتكررة")));
    subscriptionsStack_->addWidget(none);
    auto* content = new QWidget(subscriptionsStack_);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    listStack_ = new QStackedWidget(content);
    subscriptionsEmpty_ = emptyState(listStack_);
    subscriptionsEmpty_->setText(emptyHtml(0xea76, inLanguage(english(), "No subscriptions match your search", "لا توجد اشتراكات تطابق بحثك"),
                                           inLanguage(english(), "Try adjusting your search terms or filters", "جرّب تعديل كلمات البحث أو عوامل التصفية")));
    listStack_->addWidget(subscriptionsEmpty_);
    list_ = new SubscriptionListView(listStack_);
    listStack_->addWidget(list_);
    // List and details panel share the width 2 to 1; with the panel hidden, the list takes all of
    // it.
    row->addWidget(listStack_, 2);
    divider_ = new QFrame(content);
    // 1 unit wide in the theme's border colour (a sunken line reads as a heavy black rule).
    divider_->setFixedWidth(1);
    divider_->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(AppTheme::current().colors.border.name()));
    row->addWidget(divider_);
    panel_ = new SubscriptionDetailsPanel(content);
    row->addWidget(panel_, 1);
    subscriptionsStack_->addWidget(content);
    connect(list_, &SubscriptionListView::subscriptionTapped, this, [this](qint64 id) { selectSubscription(id); });
    connect(list_, &SubscriptionListView::toggleRequested, this, &RecurringProductsPage::toggleSubscriptionActive);
    connect(list_, &SubscriptionListView::groupTapped, this, &RecurringProductsPage::toggleGroup);
    // Closing the panel is the same as selecting nothing, so the list loses its highlight in the
    // same redraw.
    connect(panel_, &SubscriptionDetailsPanel::closeRequested, this, [this] { selectSubscription(std::nullopt); });
    connect(panel_, &SubscriptionDetailsPanel::renewRequested, this, &RecurringProductsPage::renewSubscription);
    return subscriptionsStack_;
}

// Index 0 is the empty text and index 1 the grid, as redrawProducts() expects. The one empty label
// serves two cases, so its text is set there and not here.
QWidget* RecurringProductsPage::buildProductsTab()
{
    productsStack_ = new QStackedWidget(body_);
    productsEmpty_ = emptyState(productsStack_);
    productsEmpty_->setObjectName(QStringLiteral("productsEmpty"));
    productsStack_->addWidget(productsEmpty_);
    grid_ = new RecurringProductGrid(images_, productsStack_);
    productsStack_->addWidget(grid_);
    connect(grid_, &RecurringProductGrid::pricesRequested, this, &RecurringProductsPage::openPricesDialog);
    connect(grid_, &RecurringProductGrid::productRequested, this, &RecurringProductsPage::openProduct);
    return productsStack_;
}

// Shows the loading layer until the data lands. The callback runs after the new data is on screen;
// it is dropped if the load fails or a newer one replaces it.
void RecurringProductsPage::loadData(std::function<void()> then)
{
    load(std::move(then), false);
}

// A change a sync brings never overtakes a load in flight (that would drop
// the callback of the action that started it): it is read once that load
// has landed, quietly, the page staying on screen.
void RecurringProductsPage::readChanges()
{
    // The two numbers differ exactly while the newest load is still running, for example
    // generation_ 5 with landed_ 4. The flag remembers any number of changes as one further read.
    if (landed_ != generation_) {
        changesWaiting_ = true;
        return;
    }
    load({}, true);
}

void RecurringProductsPage::load(std::function<void()> then, bool quiet)
{
    // Each load keeps its own number. If load 3 starts while load 2 runs, generation_ is 3 and the
    // result of load 2 is ignored, even when it arrives last.
    const int generation = ++generation_;
    if (!quiet) {
        loading_ = true;
        redraw();
    }
    auto* watcher = new QFutureWatcher<RecurringPageData>(this);
    // With the page as context object, the handler is not called once the page is gone. Connecting
    // before setFuture() ensures that a future which finishes early is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, then = std::move(then)] {
        watcher->deleteLater();
        // Only the newest load applies; an older one that ends later is dropped.
        if (generation != generation_) return;
        // Marked as landed before the result is applied, so a failed load also counts and does not
        // hold back later changes.
        landed_ = generation;
        bool applied = true;
        try {
            // result() can rethrow an exception from the worker, and applyData() queries the price
            // plans; a std::exception from either ends in the handler below.
            applyData(watcher->result());
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading recurring products data"), error);
            loading_ = false;
            // After a failure the guards are released and the page returns to the data it had
            // before, so its actions can be used again.
            busy_.clear();
            redraw();
            applied = false;
        }
        // The callback goes first. If it starts another load, readChanges() finds that load
        // running and sets the flag again; this is why the flag is cleared before the call and not
        // after it.
        if (applied && then) then();
        if (std::exchange(changesWaiting_, false)) readChanges();
    });
    // The worker is given the database path and not this thread's connection, as a Qt SQL
    // connection may not simply be shared between threads.
    watcher->setFuture(RecurringPageLoader::loadOnWorker(db_.connection().path()));
}

// Reads the plans here, on the page's own thread, for exactly the products just loaded, so that
// grid and plans match. loading_ must be cleared before redraw(), which would otherwise stop at
// the loading layer.
void RecurringProductsPage::applyData(RecurringPageData data)
{
    data_ = std::move(data);
    QStringList ids;
    for (const Product& p : data_.recurringProducts) ids << p.id;
    plans_ = RecurringPriceService(db_).getRecurringPricesForProducts(ids);
    loading_ = false;
    // A renewal's or switch's guard holds until the page shows its outcome.
    busy_.clear();
    redraw();
}

// Reads only the price plans again, for the products already held. It starts no load, so the
// loading layer does not appear and selection and guards stay as they are.
void RecurringProductsPage::refreshPricesOnly()
{
    ++priceRefreshCounter_;
    QStringList ids;
    for (const Product& p : data_.recurringProducts) ids << p.id;
    plans_ = RecurringPriceService(db_).getRecurringPricesForProducts(ids);
    redrawProducts();
}

// The header is drawn even while loading. Afterwards both tabs are drawn, not just the visible
// one, so the hidden one does not fall behind the data.
void RecurringProductsPage::redraw()
{
    redrawHeader();
    if (loading_) {
        body_->setCurrentIndex(0);
        return;
    }
    body_->setCurrentIndex(tab_ == kSubscriptionsTab ? 1 : 2);
    redrawSubscriptions();
    redrawProducts();
}

std::vector<Product> RecurringProductsPage::filteredProducts() const
{
    return RecurringPageFilters::filteredProducts(data_.recurringProducts, productStatus_, productQuery_);
}

void RecurringProductsPage::redrawProducts()
{
    if (loading_) return;
    auto shown = filteredProducts();
    // Tells having no products at all from having none that match; only the second case suggests
    // changing the search or filter.
    if (data_.recurringProducts.empty()) {
        productsEmpty_->setText(emptyHtml(0xe156, inLanguage(english(), "No recurring products", "لا توجد منتجات متكررة"), {}));
        productsStack_->setCurrentIndex(0);
    } else if (shown.empty()) {
        productsEmpty_->setText(emptyHtml(0xea76, inLanguage(english(), "No products found", "لم يتم العثور على منتجات"),
                                          inLanguage(english(), "Try adjusting your search or filter", "جرّب تعديل البحث أو التصفية")));
        productsStack_->setCurrentIndex(0);
    } else {
        productsStack_->setCurrentIndex(1);
    }
    // Also called with an empty result, so the hidden grid keeps no outdated cards. It comes last
    // because shown is moved away here.
    grid_->setProducts(std::move(shown), plans_);
}

void RecurringProductsPage::redrawSubscriptions()
{
    if (loading_) return;
    if (data_.subscriptions.empty()) {
        subscriptionsStack_->setCurrentIndex(0);
        return;
    }
    subscriptionsStack_->setCurrentIndex(1);
    const auto filtered =
        RecurringPageFilters::filteredSubscriptions(data_.subscriptions, subscriptionStatus_, subscriptionQuery_);
    listStack_->setCurrentIndex(filtered.empty() ? 0 : 1);
    list_->setGroups(RecurringPageFilters::grouped(filtered, groupBy_), groupBy_ != QLatin1String("none"), collapsed_,
                     selectedId_, english());
    // The selection is looked up among all subscriptions, not the filtered ones, so the panel
    // stays open when a filter hides the selected row. If a reload no longer contains the id, the
    // lookup gives null and the panel hides.
    const SubscriptionWithDetails* selected = selectedId_ ? entry(*selectedId_) : nullptr;
    panel_->setVisible(selected != nullptr);
    divider_->setVisible(selected != nullptr);
    if (selected) {
        // A subscription without an entry passes nullopt, which keeps an unknown price apart from
        // a price of 0.
        const auto price = data_.subscriptionPrices.constFind(selected->subscription.id);
        panel_->showSubscription(*selected,
                                 price != data_.subscriptionPrices.cend() ? std::optional<double>(*price) : std::nullopt,
                                 busy_.contains(selected->subscription.id));
    }
}

// The pointer leads into data_ and is valid only until applyData() replaces it, so use it at once
// and do not store it. An unknown id gives null.
const SubscriptionWithDetails* RecurringProductsPage::entry(qint64 id) const
{
    for (const auto& d : data_.subscriptions)
        if (d.subscription.id == id) return &d;
    return nullptr;
}

// Works from the stack positions and not from visibility, so it also answers before the window is
// shown. It returns an empty string while loading or when the current tab shows content.
QString RecurringProductsPage::emptyText() const
{
    if (loading_) return {};
    const QLabel* label = nullptr;
    if (tab_ == kProductsTab && productsStack_->currentIndex() == 0) label = productsEmpty_;
    if (tab_ == kSubscriptionsTab && subscriptionsStack_->currentIndex() == 0)
        label = subscriptionsStack_->findChild<QLabel*>(QStringLiteral("noSubscriptions"));
    if (tab_ == kSubscriptionsTab && subscriptionsStack_->currentIndex() == 1 && listStack_->currentIndex() == 0)
        label = subscriptionsEmpty_;
    if (!label) return {};
    QTextDocument doc;
    doc.setHtml(label->text());
    QString text = doc.toPlainText();
    // The icon's glyph is a picture, not text.
    if (!text.isEmpty() && text.at(0).category() == QChar::Other_PrivateUse) text = text.mid(text.indexOf(u'\n') + 1);
    return text;
}

// Unlike emptyText(), this goes by isVisible(), which also needs every parent to be visible; in a
// window not yet shown it returns 0.
char16_t RecurringProductsPage::emptyIcon() const
{
    const QLabel* label = nullptr;
    for (auto* shown : {productsEmpty_, subscriptionsEmpty_,
                        subscriptionsStack_->findChild<QLabel*>(QStringLiteral("noSubscriptions"))})
        if (shown && shown->isVisible()) label = shown;
    if (!label) return 0;
    QTextDocument doc;
    doc.setHtml(label->text());
    const QTextBlock first = doc.begin();
    // Searches only the first block, where emptyHtml() puts the icon, and accepts a fragment only
    // if it names the icon font, so a title's first letter is not taken for an icon.
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().fontFamilies().toStringList().contains(QLatin1String(MaterialIcons::kFamily)) &&
            !fragment.text().isEmpty())
            return fragment.text().at(0).unicode();
    }
    return 0;
}

void RecurringProductsPage::selectSubscription(std::optional<qint64> id)
{
    selectedId_ = id;
    redrawSubscriptions();
}

void RecurringProductsPage::setTab(Tab tab)
{
    // Choosing the current tab again changes nothing, so a typed search survives it.
    if (tab == tab_) return;
    tab_ = tab;
    // A switch closes the search and empties both texts.
    searchOpen_ = false;
    subscriptionSearch_->clear();
    productSearch_->clear();
    // The popup was built with the other tab's status and choices, so it cannot stay open across
    // the switch.
    closeFilterPopup();
    redraw();
}

void RecurringProductsPage::toggleSearch()
{
    searchOpen_ = !searchOpen_;
    // Closing empties both fields, so no hidden search text goes on narrowing a list.
    if (!searchOpen_) {
        subscriptionSearch_->clear();
        productSearch_->clear();
        subscriptionSearch_->clearFocus();
        productSearch_->clearFocus();
    }
    redrawHeader();
    if (searchOpen_) {
        QPointer<QLineEdit> field = searchField();
        // Focus waits for the next turn of the event loop, after the header has been redrawn. The
        // QPointer covers a field destroyed in between.
        QTimer::singleShot(0, this, [field] {
            if (field) field->setFocus();
        });
    }
}

QLineEdit* RecurringProductsPage::searchField() const
{
    return tab_ == kSubscriptionsTab ? subscriptionSearch_ : productSearch_;
}

QString RecurringProductsPage::productSearchText() const { return productSearch_->text(); }
QString RecurringProductsPage::subscriptionSearchText() const { return subscriptionSearch_->text(); }

void RecurringProductsPage::showFilterPopup()
{
    // Any earlier popup goes first, so popup_ refers to the one on screen.
    closeFilterPopup();
    const bool subscriptions = tab_ == kSubscriptionsTab;
    RecurringFilterCallbacks callbacks;
    callbacks.onStatusChanged = [this](const QString& status) { onStatusChanged(status); };
    callbacks.onGroupByChanged = [this](const QString& groupBy) { onGroupByChanged(groupBy); };
    callbacks.onRefresh = [this] { loadData(); };
    auto* popup = new RecurringFilterPopup(subscriptions, subscriptions ? subscriptionStatus_ : productStatus_, groupBy_,
                                           std::move(callbacks), this);
    // The button's rectangle is converted to screen coordinates, and the layout direction lets the
    // popup be placed for right-to-left as well.
    const QRect anchor(filterButton_->mapToGlobal(QPoint(0, 0)), filterButton_->size());
    popup->move(RecurringFilterPopup::positionUnder(anchor, layoutDirection()));
    popup->show();
    popup_ = popup;
}

void RecurringProductsPage::closeFilterPopup()
{
    if (popup_) popup_->close();
    popup_.clear();
}

RecurringFilterPopup* RecurringProductsPage::filterPopup() const
{
    return qobject_cast<RecurringFilterPopup*>(popup_.data());
}

// The status goes to the tab in view; each tab keeps its own, so switching back finds the earlier
// choice.
void RecurringProductsPage::onStatusChanged(const QString& status)
{
    if (tab_ == kProductsTab)
        productStatus_ = status;
    else
        subscriptionStatus_ = status;
    redraw();
}

void RecurringProductsPage::onGroupByChanged(const QString& groupBy)
{
    groupBy_ = groupBy;
    // The old keys belong to the previous grouping and would mean nothing in the new one.
    collapsed_.clear();
    // A new grouping starts with every group folded.
    if (groupBy_ != QLatin1String("none")) {
        const auto filtered =
            RecurringPageFilters::filteredSubscriptions(data_.subscriptions, subscriptionStatus_, subscriptionQuery_);
        for (const auto& group : RecurringPageFilters::grouped(filtered, groupBy_)) collapsed_.insert(group.key);
    }
    redraw();
}

void RecurringProductsPage::toggleGroup(const QString& key)
{
    // remove() returns true if the group was folded, which opens it; otherwise the key is inserted
    // and the group folds.
    if (!collapsed_.remove(key)) collapsed_.insert(key);
    redrawSubscriptions();
}

}  // namespace orvo

#include "moc_recurring_products_page.cpp"
