// The reports screen: header with filters and export, six tabs of figures
// read from the signed-in user's file on workers. A load asks the basic
// figures first, then the full report and the purchases; each load carries a
// number and only the newest one may change the page. The last report is kept
// in the user's session for the next opening. The views are made once and
// kept: a state change sets texts and swaps the pieces that changed, a tab is
// made anew only when what it shows changed. UI thread; owned by the main
// window's pane.
#pragma once

#include "app/features/reports/services/purchase_metrics.h"
#include "app/features/reports/services/sales_metrics.h"
#include "app/features/reports/services/sales_report_filters.h"
#include "app/features/reports/services/sales_report_service.h"
#include "app/features/reports/widgets/nested_breakdown_state.h"
#include "app/features/reports/widgets/report_drill_downs.h"
#include "app/features/reports/widgets/report_filter_menu.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class ReportDistribution;
struct SalesReportCache;

// The page's sense of time, replaceable in tests: now, and the first day of
// the week of the quick ranges (the active locale's when unset).
struct ReportClock {
    std::function<QDateTime()> now;
    std::optional<Qt::DayOfWeek> firstDayOfWeek;
};

// The report requests the page makes; the report service unless a test
// stands in for one of them.
struct ReportRequests {
    std::function<QFuture<ReportOutcome<BasicMetrics>>(const SalesReportFilters&)> basicMetrics =
        &SalesReportService::getBasicMetrics;
    std::function<QFuture<ReportOutcome<AllReportData>>(const SalesReportFilters&)> allReportData =
        &SalesReportService::getAllReportData;
    std::function<QFuture<ReportOutcome<PurchaseReportData>>(const SalesReportFilters&)> purchaseReportData =
        &SalesReportService::getPurchaseReportData;
};

struct SalesReportState {
    int tab = 0;
    bool isLoading = true;
    bool isRefreshing = false;
    QString loadingStage = QStringLiteral("Loading report data...");
    std::optional<QString> errorMessage;
    std::optional<SalesReport> report;
    std::optional<SalesMetrics> metrics;
    std::vector<SalesDetail> topProducts;
    std::vector<CustomerSalesSummary> topCustomers;
    std::vector<SalesDataPoint> salesTrend;
    std::optional<PurchaseMetrics> purchaseMetrics;
    std::vector<VendorPurchaseSummary> topVendors;
    std::vector<ProductPurchaseSummary> topPurchasedProducts;
    std::optional<BasicMetrics> basicMetrics;
    SalesReportFilters filters;  // of the last completed full load
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    ReportPeriod selectedPeriod = ReportPeriod::monthly;
    ReportGroupBy selectedGroupBy = ReportGroupBy::date;
    bool includeCancelledOrders = false;
    bool includeUnpaidOrders = false;
    bool showInUsd = false;
    QString lastNDaysText;
    std::optional<QString> currentCacheKey;
    std::optional<QDateTime> lastRefreshTime;
    int distributionDisplayLimit = 50;
    NestedBreakdownState nested;

    [[nodiscard]] bool fullDataReady() const { return report && metrics; }
};

class SalesReportPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDistributionStep = 50;

    explicit SalesReportPage(ReportClock clock = {}, ReportRequests requests = {}, QWidget* parent = nullptr);
    ~SalesReportPage() override;

    [[nodiscard]] const SalesReportState& state() const { return state_; }
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] Qt::DayOfWeek firstDayOfWeek() const;
    // The theme colours the views were made in.
    [[nodiscard]] static QString themeKey();
    [[nodiscard]] bool isEnglish() const;
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;
    // An amount held in US dollars in the page money format.
    [[nodiscard]] QString formatCurrency(double usd) const;
    [[nodiscard]] int windowWidth() const;

    void loadReportData();
    void refresh();
    void resetFilters();
    void exportReport();
    [[nodiscard]] QString reportText() const;
    void selectTab(int index);
    void toggleFilterMenu();
    [[nodiscard]] ReportFilterMenu* filterMenu() const { return menu_; }

    void chooseGroupBy(ReportGroupBy groupBy, std::optional<ReportPeriod> period = std::nullopt);
    void applyRange(const QDate& start, const QDate& end);
    void setLastNDaysText(const QString& text) { state_.lastNDaysText = text; }
    void applyLastNDays();
    void setStartDate(const QDateTime& date);
    void setEndDate(const QDateTime& date);
    void setIncludeCancelled(bool on);
    void setIncludeUnpaid(bool on);
    void setShowInUsd(bool on);

    void raiseDistributionLimit();
    void loadNestedBreakdown(ReportGroupBy groupBy, const QString& value, ReportGroupBy second);
    void loadNestedNestedBreakdown(const NestedBreakdownItem& item, ReportGroupBy third, ReportGroupBy parentGroupBy,
                                   const QString& parentValue);
    void collapseItem(ReportGroupBy groupBy, const QString& value);
    // `key`: the nested item's key under its report item (NestedBreakdownState::nestedItemKey).
    void collapseNestedItem(const QString& key);
    void setNestedShowAll(const QString& cacheKey, bool all);
    void setNestedNestedShowAll(const QString& cacheKey, bool all);

    // The drill-downs of the items on show; the tabs' builders attach theirs.
    [[nodiscard]] ReportDrillDowns& drillDowns() { return drillDowns_; }

signals:
    // After every update of the views.
    void viewUpdated();
    // A full load finished, well or not.
    void loadSettled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initializeDates();
    [[nodiscard]] SalesReportFilters currentFilters() const;
    [[nodiscard]] bool hasCachedData(const QString& key);
    void restoreCachedData();
    void loadBasicStage(quint64 load, const SalesReportFilters& filters, const QString& key);
    void loadFullData(quint64 load, const SalesReportFilters& filters, const QString& key);
    void showFullData(AllReportData data, const PurchaseReportData& purchases, const SalesReportFilters& filters,
                      const QString& key);
    void failLoad(quint64 load, const QString& error);
    void renewBreakdowns();
    void onFilterChanged();
    void clearSessionCache();
    void dataChanged() { ++dataGeneration_; }
    void updateView();
    void updateChip();
    void buildViews();
    [[nodiscard]] QWidget* buildHeader();
    [[nodiscard]] QWidget* buildLoadingView();
    [[nodiscard]] QString stageText(const QString& stage) const;
    [[nodiscard]] QWidget* buildErrorView();
    [[nodiscard]] QWidget* buildTabsView();
    void updateHeader();
    void updateBody();
    void updateTabBar();
    void updateCurrentTab();
    // Makes `tab` for the figures on show unless it already is.
    void ensureTab(int tab);
    // The tabs not on show are made one per turn of the event loop once the
    // figures have settled, so a first switch to one only shows it.
    void schedulePrebuild();
    [[nodiscard]] QString tabSignature(int tab) const;
    [[nodiscard]] QWidget* buildTab(int tab);
    void watchOverviewScroll(QScrollArea* area);

    ReportClock clock_;
    ReportRequests requests_;
    SalesReportState state_;
    std::shared_ptr<SalesReportCache> cache_;
    quint64 loadCounter_ = 0;
    quint64 nestedEpoch_ = 0;
    // Counts the reports of other filters put on show: a breakdown asked of
    // one report is not kept under the next.
    quint64 reportEpoch_ = 0;
    // The documents of the report on show, for its drill-downs; null when it
    // came from the kept report.
    std::shared_ptr<const std::vector<ReportDocument>> reportDocuments_;
    QTimer refreshTimer_;
    QVBoxLayout* root_ = nullptr;
    ReportDrillDowns drillDowns_;
    quint64 dataGeneration_ = 0;
    QString viewsTheme_;  // the theme the kept views were made in
    // Header.
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* refreshing_ = nullptr;
    QLabel* refreshingText_ = nullptr;
    QWidget* chip_ = nullptr;
    QLabel* chipText_ = nullptr;
    QToolButton* chipRefresh_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    // Body: loading, error or the tabs.
    QStackedWidget* body_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QLabel* loadingStage_ = nullptr;
    QWidget* errorView_ = nullptr;
    QLabel* errorTitle_ = nullptr;
    QLabel* errorMessage_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* tabsView_ = nullptr;
    QWidget* tabBar_ = nullptr;
    QString tabBarSheet_;
    std::array<QPushButton*, 6> tabButtons_{};
    std::array<int, 6> tabButtonLook_{};
    QStackedWidget* tabStack_ = nullptr;
    std::array<QScrollArea*, 6> tabScrolls_{};
    std::array<QString, 6> tabBuiltFor_;
    std::array<bool, 6> tabWarm_{};  // painted once since it was made
    bool prebuildPending_ = false;
    QPointer<ReportDistribution> distribution_;
    QPointer<ReportFilterMenu> menu_;
    bool loadingMore_ = false;
};

}  // namespace orvo
