/*
 * Turns filter choices into report loads and load answers into page state, then has the views
 * redrawn from that state. A filter setter changes `state_` and calls `onFilterChanged`, which
 * drops what was kept and enters `loadReportData`; from there a load runs through the basic stage,
 * the full stage and `showFullData`, or ends in `failLoad`. Answers arrive later and out of order,
 * so each callback compares a counter it captured with the current one before it touches the page:
 * `loadCounter_` for loads, `nestedEpoch_` and `reportEpoch_` for breakdowns.
 */
#include "app/features/reports/widgets/sales_report_page.h"

#include "app/features/reports/services/report_week.h"

#include "app/features/reports/services/report_grouping.h"
#include "app/features/reports/services/sales_report_service.h"
#include "app/features/reports/widgets/report_date_range.h"
#include "app/features/reports/widgets/report_distribution.h"
#include "app/features/reports/widgets/report_filter_menu.h"
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_text_export.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_cache.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

SalesReportPage::SalesReportPage(ReportClock clock, ReportRequests requests, QWidget* parent)
    : QWidget(parent), clock_(std::move(clock)), requests_(std::move(requests))
{
    setObjectName(QStringLiteral("salesReportPage"));
    MaterialIcons::ensureLoaded();
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(16, 12, 16, 12);
    root_->setSpacing(12);
    // Null when nobody is signed in, so each use of `cache_` is guarded; the page then works from
    // `state_` alone.
    cache_ = SalesReportCache::forCurrentUser();
    // Only the age on the chip moves; nothing is reloaded.
    refreshTimer_.setInterval(1000);
    connect(&refreshTimer_, &QTimer::timeout, this, &SalesReportPage::updateChip);
    refreshTimer_.start();
    // Restoring only fills `state_`, so it can run before the widgets exist; `updateView` then
    // draws the restored figures, and `initializeDates` comes last because it leads to the first
    // load.
    restoreCachedData();
    buildViews();
    updateView();
    initializeDates();
}

SalesReportPage::~SalesReportPage() = default;

QDateTime SalesReportPage::now() const
{
    return clock_.now ? clock_.now() : QDateTime::currentDateTime();
}

Qt::DayOfWeek SalesReportPage::firstDayOfWeek() const
{
    if (clock_.firstDayOfWeek) return *clock_.firstDayOfWeek;
    return ReportWeek::firstDay(AppLocalizations::of(this).localeName());
}

bool SalesReportPage::isEnglish() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("en");
}

QString SalesReportPage::tr2(const char* english, const char* arabic) const
{
    // Any locale other than "en" gets the second text. Both are read as UTF-8, so the literals
    // must be stored that way.
    return QString::fromUtf8(isEnglish() ? english : arabic);
}

QString SalesReportPage::formatCurrency(double usd) const
{
    return ReportTextExport::money(usd, state_.showInUsd);
}

int SalesReportPage::windowWidth() const
{
    return window() ? window()->width() : width();
}

void SalesReportPage::initializeDates()
{
    const QDateTime at = now();
    state_.endDate = at;
    // The counter is raised and captured before the request, so a second reset or a filter change
    // during the wait makes this answer stale. Without that, a late answer would overwrite a start
    // date the user has just chosen.
    const quint64 reset = ++nestedEpoch_;
    answerTo(SalesReportService::getEarliestOrderDate(), this,
             [this, at, reset](ReportOutcome<std::optional<QDateTime>> outcome) {
                 if (reset != nestedEpoch_) return;  // a later reset or filter change took over
                 const auto earliest = outcome.ok() ? *outcome.value : std::nullopt;
                 // A failed request and an empty order history are treated alike: at 10 March
                 // 2025, 15:30, the range starts on 10 March 2024 at 00:00 and ends at 15:30
                 // today.
                 state_.startDate = earliest ? *earliest : QDateTime(at.date().addYears(-1), QTime(0, 0));
                 updateView();
                 loadReportData();
             });
}

SalesReportFilters SalesReportPage::currentFilters() const
{
    return state_.filters.copyWith(state_.startDate, state_.endDate, state_.selectedGroupBy, state_.selectedPeriod,
                                   state_.includeCancelledOrders, state_.includeUnpaidOrders);
}

bool SalesReportPage::hasCachedData(const QString& key)
{
    // The page's own report is tried first, then the session's. The second case copies the kept
    // report into `state_`, so a true result means in both cases that `state_` holds the report of
    // `key`.
    if (state_.currentCacheKey == key && state_.fullDataReady()) return true;
    if (cache_ && cache_->cacheKey == key && cache_->holdsReport()) {
        restoreCachedData();
        return true;
    }
    return false;
}

void SalesReportPage::restoreCachedData()
{
    if (!cache_ || !cache_->holdsReport()) return;
    state_.report = cache_->report;
    // The cache keeps no documents. Those of the previous report must go too, or drill-downs would
    // be computed from documents that do not belong to the restored figures.
    reportDocuments_.reset();
    state_.metrics = cache_->metrics;
    state_.topProducts = cache_->topProducts;
    state_.topCustomers = cache_->topCustomers;
    state_.salesTrend = cache_->salesTrend;
    state_.currentCacheKey = cache_->cacheKey;
    state_.basicMetrics = cache_->basicMetrics;
    state_.filters = cache_->filters;
    state_.isLoading = false;
    dataChanged();
}

void SalesReportPage::loadReportData()
{
    const SalesReportFilters filters = currentFilters();
    const QString key = SalesReportCache::keyOf(filters);
    // Taking a new number retires every load still out. If load 4 is waiting and a filter change
    // starts load 5, the answer to 4 finds 4 != 5 and is dropped.
    const quint64 load = ++loadCounter_;
    state_.errorMessage.reset();
    state_.distributionDisplayLimit = kDistributionStep;
    // With a report for these filters at hand the basic stage is skipped: the figures stay in
    // `state_` and are marked as refreshing while the full data is read again.
    if (hasCachedData(key)) {
        state_.isRefreshing = true;
        state_.loadingStage = QStringLiteral("Refreshing data...");
        updateView();
        loadFullData(load, filters, key);
        return;
    }
    state_.isLoading = true;
    state_.isRefreshing = false;
    state_.loadingStage = QStringLiteral("Loading basic metrics...");
    updateView();
    loadBasicStage(load, filters, key);
}

void SalesReportPage::loadBasicStage(quint64 load, const SalesReportFilters& filters, const QString& key)
{
    answerTo(requests_.basicMetrics(filters), this,
             [this, load, filters, key](ReportOutcome<BasicMetrics> outcome) {
                 if (load != loadCounter_) return;  // a newer load owns the page
                 if (!outcome.ok()) return failLoad(load, outcome.error);
                 // The cache and the state both take the basic figures, and `showFullData` later
                 // clears both, so they last only until the full report arrives.
                 if (cache_) cache_->basicMetrics = outcome.value;
                 state_.basicMetrics = outcome.value;
                 // Basic figures count as new data only while there is no full report; with one
                 // present the generation stays as it is.
                 if (!state_.fullDataReady()) dataChanged();
                 state_.loadingStage = QStringLiteral("Loading detailed data...");
                 updateView();
                 // The full stage starts only after the basic one has succeeded, with the same
                 // number, filters and key, so choices made in between cannot mix into this load.
                 loadFullData(load, filters, key);
             });
}

void SalesReportPage::loadFullData(quint64 load, const SalesReportFilters& filters, const QString& key)
{
    // The sales and the purchase reads go out together, each on a connection
    // of its own: the page waits for the longer of the two, not their sum.
    struct Answers {
        std::optional<ReportOutcome<AllReportData>> sales;
        std::optional<ReportOutcome<PurchaseReportData>> purchases;
        bool settled = false;
    };
    // Shared by both callbacks, since either answer may come first and this function has returned
    // by then.
    auto answers = std::make_shared<Answers>();
    const auto settle = [this, load, filters, key, answers] {
        // `settle` runs after each answer. If sales come first, the first run stops at the check
        // for both answers and the second shows the page. If sales fail, the first run reports it
        // and the purchases answer stops here, so `loadSettled` is not emitted twice for one load.
        if (answers->settled) return;
        // A failure ends the load at once; the other answer is then dropped.
        const QString* error = nullptr;
        if (answers->sales && !answers->sales->ok()) error = &answers->sales->error;
        else if (answers->purchases && !answers->purchases->ok()) error = &answers->purchases->error;
        if (error) {
            answers->settled = true;
            return failLoad(load, *error);
        }
        if (!answers->sales || !answers->purchases) return;
        answers->settled = true;
        if (load != loadCounter_) return;  // a newer load owns the page
        // The sales value is moved out rather than copied; `settled` is already set, so no later
        // run can read the emptied value.
        showFullData(std::move(*answers->sales->value), *answers->purchases->value, filters, key);
    };
    answerTo(requests_.allReportData(filters), this, [answers, settle](ReportOutcome<AllReportData> sales) {
        answers->sales = std::move(sales);
        settle();
    });
    answerTo(requests_.purchaseReportData(filters), this,
             [answers, settle](ReportOutcome<PurchaseReportData> purchases) {
                 answers->purchases = std::move(purchases);
                 settle();
             });
}

void SalesReportPage::showFullData(AllReportData data, const PurchaseReportData& purchases,
                                   const SalesReportFilters& filters, const QString& key)
{
    // Only the sales side is kept for the session. Purchase figures and documents are not, so a
    // page opened from the cache has neither until its own full load ends.
    if (cache_) {
        cache_->report = data.report;
        cache_->metrics = data.metrics;
        cache_->topProducts = data.topProducts;
        cache_->topCustomers = data.topCustomers;
        cache_->salesTrend = data.trends;
        cache_->cacheKey = key;
        cache_->basicMetrics.reset();
        cache_->filters = filters;
    }
    // Breakdowns opened on the report being replaced (during its load) are of
    // that report's filters, not of these; after a refresh they are asked again.
    const bool refreshed = state_.currentCacheKey == key && state_.fullDataReady();
    // `refreshed` has to be worked out before the assignments below, which set `currentCacheKey`
    // to `key` and would make it true every time. For other filters the open breakdowns are
    // discarded, and the raised epoch drops their answers still out.
    if (!refreshed) {
        state_.nested.reset();
        ++reportEpoch_;
    }
    state_.report = data.report;
    reportDocuments_ = data.documents;
    state_.metrics = data.metrics;
    state_.topProducts = data.topProducts;
    state_.topCustomers = data.topCustomers;
    state_.salesTrend = data.trends;
    state_.purchaseMetrics = purchases.metrics;
    state_.topVendors = purchases.topVendors;
    state_.topPurchasedProducts = purchases.topProducts;
    // These are the filters the load was asked with, not the current choices; drill-downs and the
    // exported dates rely on them matching the figures shown.
    state_.filters = filters;
    state_.currentCacheKey = key;
    state_.isLoading = false;
    state_.isRefreshing = false;
    state_.loadingStage = QStringLiteral("Complete");
    state_.basicMetrics.reset();
    state_.lastRefreshTime = now();
    // The order matters from here on: breakdowns are asked again only once the new documents and
    // filters are in place, the views are drawn after that, and `loadSettled` goes out last so
    // that listeners find the finished state.
    dataChanged();
    if (refreshed) renewBreakdowns();
    updateView();
    emit loadSettled();
}

void SalesReportPage::renewBreakdowns()
{
    // The lists received were made of the documents before the refresh: the
    // open ones are asked again of the fresh report, the others when opened.
    NestedBreakdownState& n = state_.nested;
    // The lists are moved out and left empty because `loadNestedBreakdown` inserts into the same
    // containers; looping over the live ones would change them during the iteration.
    const auto requests = std::exchange(n.requests, {});
    const auto nestedRequests = std::exchange(n.nestedRequests, {});
    // The received lists must be cleared before asking again, since a load that finds its key in
    // the cache returns without a request.
    n.nestedBreakdownCache.clear();
    n.nestedNestedBreakdownCache.clear();
    n.nestedLoading.clear();
    n.nestedNestedLoading.clear();
    // Raised before the loops, because each new request captures the current value; raised
    // afterwards, it would discard the fresh answers as well.
    ++reportEpoch_;  // answers still out are of the old documents
    // An item may have been split several ways in turn. If it was opened by A and then by B, both
    // requests are remembered, but only B is still selected and asked again.
    for (const auto& r : requests) {
        if (n.selectedSecondary(r.groupBy, r.value) == r.second) loadNestedBreakdown(r.groupBy, r.value, r.second);
    }
    // The same rule one level down: a request is repeated only if its nested item is still
    // expanded and by the same third grouping.
    for (const auto& r : nestedRequests) {
        const auto open = n.expandedNestedItems.constFind(
            NestedBreakdownState::nestedItemKey(r.parentGroupBy, r.parentValue, r.item.key));
        if (open != n.expandedNestedItems.cend() && *open == r.third)
            loadNestedNestedBreakdown(r.item, r.third, r.parentGroupBy, r.parentValue);
    }
}

void SalesReportPage::failLoad(quint64 load, const QString& error)
{
    // The failure of an outdated load must not put an error over the newer load's page.
    if (load != loadCounter_) return;
    QString text = error;
    // "Exception: disk full" becomes "Error loading report: disk full". The report already in
    // `state_` is left alone.
    text.remove(QStringLiteral("Exception:"));
    state_.errorMessage = QStringLiteral("Error loading report: ") + text.trimmed();
    state_.isLoading = false;
    state_.isRefreshing = false;
    state_.loadingStage = QStringLiteral("Error");
    updateView();
    emit loadSettled();
}

void SalesReportPage::clearSessionCache()
{
    // Empties the object in place, so the session and this page go on sharing the same cache.
    if (cache_) cache_->clear();
}

void SalesReportPage::onFilterChanged()
{
    // Without its key the report on show no longer counts as a match, and the session copy is
    // cleared too, so a filter change goes through the basic stage.
    state_.currentCacheKey.reset();
    state_.basicMetrics.reset();
    clearSessionCache();
    state_.nested.reset();
    // Drops breakdown answers asked under the old filters, and also an earliest-date answer still
    // awaited by `initializeDates`, which would replace the chosen start date and load again.
    ++nestedEpoch_;
    loadReportData();
}

void SalesReportPage::refresh()
{
    // The service reads afresh on every call; only the kept report goes.
    clearSessionCache();
    // `state_` keeps its key and figures, so with unchanged filters `hasCachedData` still matches
    // and the report stays in place while it is read again.
    loadReportData();
}

void SalesReportPage::resetFilters()
{
    state_.selectedPeriod = ReportPeriod::monthly;
    state_.selectedGroupBy = ReportGroupBy::date;
    state_.includeCancelledOrders = false;
    state_.includeUnpaidOrders = false;
    state_.currentCacheKey.reset();
    state_.basicMetrics.reset();
    clearSessionCache();
    state_.nested.reset();
    updateView();
    // The load itself begins only when the earliest order date has been answered. The currency
    // choice and the last-N-days text are not part of the reset.
    initializeDates();
}

void SalesReportPage::chooseGroupBy(ReportGroupBy groupBy, std::optional<ReportPeriod> period)
{
    state_.selectedGroupBy = groupBy;
    // Without a period the current one stays.
    if (period) state_.selectedPeriod = *period;
    onFilterChanged();
}

void SalesReportPage::applyRange(const QDate& start, const QDate& end)
{
    // Both ends are set before the single `onFilterChanged`, so a range costs one load;
    // `setStartDate` followed by `setEndDate` would start two.
    state_.startDate = QDateTime(start, QTime(0, 0));
    state_.endDate = QDateTime(end, QTime(0, 0));
    onFilterChanged();
}

void SalesReportPage::applyLastNDays()
{
    const auto range = ReportDateRange::lastNDays(state_.lastNDaysText, now().date());
    // Text that yields no range changes nothing and starts no load.
    if (range) applyRange(range->first, range->second);
}

void SalesReportPage::setStartDate(const QDateTime& date)
{
    state_.startDate = date;
    onFilterChanged();
}

void SalesReportPage::setEndDate(const QDateTime& date)
{
    state_.endDate = date;
    onFilterChanged();
}

void SalesReportPage::setIncludeCancelled(bool on)
{
    state_.includeCancelledOrders = on;
    onFilterChanged();
}

void SalesReportPage::setIncludeUnpaid(bool on)
{
    state_.includeUnpaidOrders = on;
    onFilterChanged();
}

void SalesReportPage::setShowInUsd(bool on)
{
    // Amounts are held in US dollars and turned into the shown currency when formatted, so a
    // redraw is enough and no load is needed.
    state_.showInUsd = on;
    updateView();
}

QString SalesReportPage::reportText() const
{
    ReportTextInput in;
    in.title = state_.report ? state_.report->title : QString();
    // The dates of the report on show; the chosen ones only before any load named its own.
    const auto start = state_.filters.startDate ? state_.filters.startDate : state_.startDate;
    const auto end = state_.filters.endDate ? state_.filters.endDate : state_.endDate;
    if (start) in.startDate = start->date();
    if (end) in.endDate = end->date();
    in.metrics = state_.metrics;
    in.topProducts = state_.topProducts;
    in.topCustomers = state_.topCustomers;
    in.showInUsd = state_.showInUsd;
    return ReportTextExport::generate(in);
}

void SalesReportPage::exportReport()
{
    // Nothing is copied and no message appears before a full report is there; a report restored
    // from the session counts as one.
    if (!state_.report) return;
    QApplication::clipboard()->setText(reportText());
    EnhancedSnackBar::showSuccess(this, tr2("Report copied to clipboard", "تم نسخ التقرير إلى الحافظة"));
}

void SalesReportPage::selectTab(int index)
{
    // `tab` indexes arrays of six, so it must stay within 0 to 5: a request for 9 selects 5, and
    // -1 selects 0.
    state_.tab = std::clamp(index, 0, 5);
    updateView();
}

void SalesReportPage::toggleFilterMenu()
{
    // `menu_` is a QPointer and reads null once the menu has been deleted, so the next toggle
    // makes a new one.
    if (menu_) {
        menu_->close();
        return;
    }
    menu_ = new ReportFilterMenu(*this);
    menu_->showBelow(header_);
}

void SalesReportPage::raiseDistributionLimit()
{
    // Each call adds one step, 50 to 100 to 150, until the next load sets the limit back to 50.
    // Only the distribution list is extended, without `updateView`, so `viewUpdated` is emitted by
    // hand.
    state_.distributionDisplayLimit += kDistributionStep;
    if (distribution_) distribution_->showUpTo(state_.distributionDisplayLimit);
    emit viewUpdated();
}

void SalesReportPage::loadNestedBreakdown(ReportGroupBy groupBy, const QString& value, ReportGroupBy second)
{
    auto& nested = state_.nested;
    const QString itemKey = NestedBreakdownState::expandedItemKey(groupBy, value);
    const QString cacheKey = NestedBreakdownState::nestedCacheKey(groupBy, value, second);
    // Expansion is recorded per item, so choosing another split replaces the previous one.
    // Received lists are stored per item and split, so going back to an earlier split needs no new
    // request.
    nested.expandedItems.insert(itemKey, second);
    if (nested.nestedBreakdownCache.contains(cacheKey)) return updateView();
    nested.nestedLoading.insert(itemKey, true);
    // Remembered so that `renewBreakdowns` can repeat the request after a refresh.
    nested.requests.insert(cacheKey, {groupBy, value, second});
    updateView();
    const quint64 epoch = nestedEpoch_;
    const quint64 report = reportEpoch_;
    // Asked with the filters and documents of the report on show, so the parts belong to the total
    // they are opened under, even while another load is running.
    answerTo(SalesReportService::getNestedBreakdown(reportDocuments_, state_.filters, groupBy, value, second), this,
             [this, epoch, report, itemKey, cacheKey](ReportOutcome<std::vector<NestedBreakdownItem>> outcome) {
                 if (epoch != nestedEpoch_ || report != reportEpoch_) return;  // the filters changed meanwhile
                 state_.nested.nestedLoading.insert(itemKey, false);
                 // A failure stores no list and only ends the loading mark, so opening the item
                 // again sends a new request.
                 if (outcome.ok()) state_.nested.nestedBreakdownCache.insert(cacheKey, std::move(*outcome.value));
                 updateView();
             });
}

void SalesReportPage::loadNestedNestedBreakdown(const NestedBreakdownItem& item, ReportGroupBy third,
                                                ReportGroupBy parentGroupBy, const QString& parentValue)
{
    auto& nested = state_.nested;
    // The key is built from the parent as well as the item, so an item that appears under two
    // parents is expanded and stored separately for each.
    const QString itemKey = NestedBreakdownState::nestedItemKey(parentGroupBy, parentValue, item.key);
    const QString cacheKey = NestedBreakdownState::nestedNestedCacheKey(itemKey, third);
    nested.expandedNestedItems.insert(itemKey, third);
    if (nested.nestedNestedBreakdownCache.contains(cacheKey)) return updateView();
    nested.nestedNestedLoading.insert(itemKey, true);
    nested.nestedRequests.insert(cacheKey, {item, third, parentGroupBy, parentValue});
    updateView();
    const quint64 epoch = nestedEpoch_;
    const quint64 report = reportEpoch_;
    // The parent's value goes along as a further filter; without it the third level would cover
    // the item across the whole report instead of its share under this parent.
    const std::vector<ParentFilter> parents{ParentFilter{parentGroupBy, parentValue}};
    answerTo(SalesReportService::getNestedBreakdown(reportDocuments_, state_.filters, item.groupBy,
                                                    ReportGrouping::drillValue(item), third,
                                                    parents),
             this,
             [this, epoch, report, itemKey, cacheKey](ReportOutcome<std::vector<NestedBreakdownItem>> outcome) {
                 // Checked before any write, since the nested state may have been reset or asked
                 // again since; an old answer would otherwise end the loading mark of a newer
                 // request.
                 if (epoch != nestedEpoch_ || report != reportEpoch_) return;
                 state_.nested.nestedNestedLoading.insert(itemKey, false);
                 if (outcome.ok()) state_.nested.nestedNestedBreakdownCache.insert(cacheKey, std::move(*outcome.value));
                 updateView();
             });
}

void SalesReportPage::collapseItem(ReportGroupBy groupBy, const QString& value)
{
    // Only the open mark goes. The received list stays, so reopening with the same split shows it
    // at once.
    state_.nested.expandedItems.remove(NestedBreakdownState::expandedItemKey(groupBy, value));
    updateView();
}

void SalesReportPage::collapseNestedItem(const QString& key)
{
    state_.nested.expandedNestedItems.remove(key);
    updateView();
}

void SalesReportPage::setNestedShowAll(const QString& cacheKey, bool all)
{
    // Kept per list rather than per item, and left in place by `renewBreakdowns`, so a list shown
    // in full stays so after a refresh.
    state_.nested.nestedShowAll.insert(cacheKey, all);
    updateView();
}

void SalesReportPage::setNestedNestedShowAll(const QString& cacheKey, bool all)
{
    state_.nested.nestedNestedShowAll.insert(cacheKey, all);
    updateView();
}

// The rebuild waits for the next turn of the event loop, so widgets are not replaced in the middle
// of the resize. With `this` as the timer's context, the call is dropped if the page is destroyed
// first.
void SalesReportPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Side by side or stacked: a tab is made anew only when a width threshold is crossed.
    if (tabBuiltFor_[static_cast<std::size_t>(state_.tab)] != tabSignature(state_.tab))
        QTimer::singleShot(0, this, [this] { updateCurrentTab(); });
}

}  // namespace orvo

#include "moc_sales_report_page.cpp"
