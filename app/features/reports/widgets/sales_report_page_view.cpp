// The views of SalesReportPage: header, loading and error states, tab bar
// and the six kept tabs, made once and then updated in place.
#include "app/features/reports/widgets/report_date_range.h"
#include "app/features/reports/widgets/report_distribution.h"
#include "app/features/reports/widgets/report_filter_menu.h"
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// One tab's icon code point and its label in both languages. The labels stay plain literals so
// that updateTabBar can choose between them with tr2 on each update, without building the buttons
// again.
struct TabSpec {
    char16_t icon;
    const char* english;
    const char* arabic;
};

// The position here is the tab's number everywhere: in state_.tab, tabAccent, buildTab, the
// stack's pages and the per-tab arrays. The loops count to a literal 6, so a tab added or moved
// here has to be changed in all of them together.
constexpr TabSpec kTabs[] = {{0xe871, "Overview", "نظرة عامة"},       {0xe850, "Profitability", "الربحية"},
                             {0xe1a1, "Products", "المنتجات"},        {0xe7fb, "Customers", "العملاء"},
                             {0xf1cc, "Purchases", "المشتريات"},      {0xe8e5, "Trends", "الاتجاهات"}};

// Read from the current theme on each call, so nothing here goes stale when the theme changes. The
// default covers tab 5.
QColor tabAccent(int index)
{
    const AppColors& c = AppTheme::current().colors;
    switch (index) {
    case 0: return AppTheme::current().scheme.primary;
    case 1: return c.success;
    case 2: return c.accentPurple;
    case 3: return c.teal;
    case 4: return QColor(0xFF, 0x98, 0x00);  // the purchases orange
    default: return c.warning;
    }
}

QToolButton* iconButton(char16_t icon, const QString& tooltip, const QColor& color)
{
    auto* b = new QToolButton;
    b->setIcon(ReportUi::iconOf(icon, color, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// One sheet for the six tab buttons, chosen by name and "selected".
QString tabBarSheet(Qt::LayoutDirection direction)
{
    const ThemeData& t = AppTheme::current();
    const AppColors& colours = t.colors;
    // Shared look of all six buttons, matched through the reportTab property that buildTabsView
    // sets.
    QString sheet = QStringLiteral("QPushButton[reportTab=\"true\"] { background: transparent; border: 1px solid %1;"
                                   " border-radius: 10px; padding: 6px 12px; font-weight: 400; color: %2;"
                                   " text-align: left; }\n")
                        .arg(colours.border.name(), colours.textSecondary.name());
    // The thick accent edge sits where the text begins: left for left-to-right, right for
    // right-to-left.
    const QString side = direction == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left");
    for (int i = 0; i < 6; ++i) {
        const QColor accent = tabAccent(i);
        // For i = 2 this gives the rule for #reportTab2 with the purple accent. The side border
        // comes after the general border in the rule, as the later declaration wins for that edge.
        sheet += QStringLiteral("QPushButton#reportTab%1[selected=\"true\"] { background: %2; border: 2px solid %3;"
                                " border-%4: 4px solid %5; font-weight: 600; color: %6; }\n")
                     .arg(i)
                     .arg(t.scheme.surface.name(), ReportUi::rgba(accent, 160), side, accent.name(),
                          t.scheme.onSurface.name());
    }
    return sheet;
}

}  // namespace

// A fingerprint of the theme made of three of its colours as numbers. updateView compares it with
// the one the views were built under, and tabSignature includes it, so a change in one of the
// three rebuilds both views and tabs.
QString SalesReportPage::themeKey()
{
    const ThemeData& theme = AppTheme::current();
    return QStringLiteral("%1/%2/%3")
        .arg(theme.scheme.primary.rgba())
        .arg(theme.pageBackground.rgba())
        .arg(theme.cardColor.rgba());
}

// Called by updateView when the theme key differs from viewsTheme_. A header_ already set means
// that views exist and have to be replaced.
void SalesReportPage::buildViews()
{
    // Another theme: the kept views go and are made again in its colours.
    if (header_) {
        // Taken out of the layout and hidden at once so old and new views are not seen together.
        // Deletion waits for the event loop, so a handler of one of their buttons still on the
        // stack does not return into a dead object.
        for (QWidget* old : {header_, static_cast<QWidget*>(body_)}) {
            root_->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        // The new scroll areas start empty. Clearing the signatures makes ensureTab fill them, and
        // clearing the sheet makes updateTabBar style the new bar; without this both would take
        // their work as already done.
        for (int tab = 0; tab < 6; ++tab) drillDowns_.forgetTab(tab);
        tabBuiltFor_.fill(QString());
        tabBarSheet_.clear();
    }
    viewsTheme_ = themeKey();
    header_ = buildHeader();
    body_ = new QStackedWidget;
    loadingView_ = buildLoadingView();
    errorView_ = buildErrorView();
    tabsView_ = buildTabsView();
    body_->addWidget(loadingView_);
    body_->addWidget(errorView_);
    body_->addWidget(tabsView_);
    root_->addWidget(header_);
    root_->addWidget(body_, 1);
}

// Brings the views in line with state_. The theme check comes first because the later steps write
// into the widgets it may replace. Tab bar and tab are touched only when updateBody has chosen the
// tabs page, so the loading and error pages cost no tab building.
void SalesReportPage::updateView()
{
    if (viewsTheme_ != themeKey()) buildViews();
    updateHeader();
    updateBody();
    if (body_->currentWidget() == tabsView_) {
        updateTabBar();
        updateCurrentTab();
    }
    // Only an overview built for the present signature is grown; one still showing earlier figures
    // is left as it is.
    if (distribution_ && tabBuiltFor_[0] == tabSignature(0)) distribution_->showUpTo(state_.distributionDisplayLimit);
    // After the tabs, since ensureTab may just have dropped the drill-downs of a tab it rebuilt.
    drillDowns_.sync(*this);
    if (menu_) menu_->refresh();
    emit viewUpdated();
}

void SalesReportPage::updateChip()
{
    // Lets the age be updated on its own, even before the views exist.
    if (!chipText_) return;
    // A kept report from an earlier opening has no age here: the chip names it alone.
    QString text = tr2("Cached data", "بيانات مؤقتة");
    if (state_.lastRefreshTime) {
        const qint64 secs = state_.lastRefreshTime->secsTo(now());
        text += QStringLiteral(" (") + ReportDateRange::ageText(secs) + QLatin1Char(')');
    }
    if (chipText_->text() != text) chipText_->setText(text);
}

// Builds the row with empty texts, which updateHeader fills in the current language. Icon and text
// colours are fixed here, which is why another theme needs a new header.
QWidget* SalesReportPage::buildHeader()
{
    const QColor primary = AppTheme::current().scheme.primary;
    const QColor blue = AppTheme::current().colors.infoLight;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    title_ = ReportUi::text(QString(), 22, 700);
    row->addWidget(title_);
    auto* refreshing = new QHBoxLayout;
    refreshing->setContentsMargins(0, 0, 0, 0);
    refreshing->addWidget(ReportUi::spinner(16, primary));
    refreshingText_ = ReportUi::text(QString(), 13, 500, primary);
    refreshing->addWidget(refreshingText_);
    // Spinner and text share one widget so that a single setVisible switches both.
    refreshing_ = new QWidget;
    refreshing_->setLayout(refreshing);
    row->addWidget(refreshing_);
    auto* chip = new QHBoxLayout;
    chip->setSpacing(6);
    chip->addWidget(ReportUi::icon(MaterialIcons::info, blue, 16));
    // The refresh button before the age, which grows every second: after it,
    // the button moved under a pointer resting on it.
    chipRefresh_ = iconButton(0xe5d5, QString(), blue);
    chipRefresh_->setObjectName(QStringLiteral("cachedDataRefresh"));
    chipRefresh_->setIconSize(QSize(16, 16));
    connect(chipRefresh_, &QToolButton::clicked, this, &SalesReportPage::refresh);
    chip->addWidget(chipRefresh_);
    chipText_ = ReportUi::text(QString(), 12, 500, blue);
    chipText_->setObjectName(QStringLiteral("cachedDataChip"));
    chip->addWidget(chipText_);
    chip_ = ReportUi::pill(chip, blue);
    row->addWidget(chip_);
    // Takes up the spare width, keeping the filter and export buttons at the far end whatever is
    // shown before them.
    row->addStretch(1);
    filterButton_ = iconButton(0xe429, QString(), primary);
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    connect(filterButton_, &QToolButton::clicked, this, &SalesReportPage::toggleFilterMenu);
    row->addWidget(filterButton_);
    exportButton_ = iconButton(0xf090, QString(), primary);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton_, &QToolButton::clicked, this, &SalesReportPage::exportReport);
    row->addWidget(exportButton_);
    auto* header = new QWidget;
    header->setLayout(row);
    return header;
}

void SalesReportPage::updateHeader()
{
    title_->setText(tr2("Reports", "التقارير"));
    refreshingText_->setText(tr2("Refreshing...", "جاري التحديث..."));
    chipRefresh_->setToolTip(tr2("Refresh Report", "تحديث التقرير"));
    filterButton_->setToolTip(tr2("Show Filters", "إظهار الفلاتر"));
    exportButton_->setToolTip(tr2("Export Report", "تصدير التقرير"));
    // Texts first: a piece shown afterwards is laid out with them.
    updateChip();
    refreshing_->setVisible(state_.isRefreshing);
    // Never shown together with the spinner, and only when there is a report whose age it can
    // tell.
    chip_->setVisible(!state_.isRefreshing && !state_.isLoading && state_.report);
}

QString SalesReportPage::stageText(const QString& stage) const
{
    // The stage is kept in English; the spinner says it in the screen's language.
    static const struct {
        const char* english;
        const char* arabic;
    } stages[] = {
        {"Loading report data...", "جارٍ تحميل بيانات التقرير..."},
        {"Loading basic metrics...", "جارٍ تحميل المقاييس الأساسية..."},
        {"Loading detailed data...", "جارٍ تحميل البيانات التفصيلية..."},
        {"Refreshing data...", "جارٍ تحديث البيانات..."},
    };
    // The match is exact, down to the dots: a stage text changed where it is set has to be changed
    // in this table too.
    for (const auto& s : stages)
        if (stage == QLatin1String(s.english)) return tr2(s.english, s.arabic);
    // An unknown stage is shown as it came rather than left blank.
    return stage;
}

QWidget* SalesReportPage::buildLoadingView()
{
    auto* column = new QVBoxLayout;
    column->addStretch(1);
    column->addWidget(ReportUi::spinner(36), 0, Qt::AlignHCenter);
    loadingStage_ = ReportUi::text(QString(), 14, 500);
    loadingStage_->setObjectName(QStringLiteral("loadingStage"));
    column->addWidget(loadingStage_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

QWidget* SalesReportPage::buildErrorView()
{
    const QColor error = AppTheme::current().scheme.error;
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(ReportUi::icon(MaterialIcons::errorOutline, error, 64), 0, Qt::AlignHCenter);
    errorTitle_ = ReportUi::text(QString(), 20, 700);
    column->addWidget(errorTitle_, 0, Qt::AlignHCenter);
    errorMessage_ = ReportUi::text(QString(), 14);
    errorMessage_->setObjectName(QStringLiteral("errorMessage"));
    errorMessage_->setWordWrap(true);
    errorMessage_->setAlignment(Qt::AlignCenter);
    column->addWidget(errorMessage_);
    retry_ = new QPushButton(ReportUi::iconOf(0xe5d5, AppTheme::current().scheme.onPrimary, 18), QString());
    retry_->setObjectName(QStringLiteral("retryButton"));
    // Retry starts loadReportData, unlike the button in the header's chip, which calls refresh.
    connect(retry_, &QPushButton::clicked, this, &SalesReportPage::loadReportData);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

// Chooses the page by priority: an error hides everything else, then loading, then the tabs.
void SalesReportPage::updateBody()
{
    if (state_.errorMessage) {
        errorTitle_->setText(tr2("Error Loading Report", "خطأ في تحميل التقرير"));
        errorMessage_->setText(*state_.errorMessage);
        retry_->setText(tr2("Retry", "إعادة المحاولة"));
        body_->setCurrentWidget(errorView_);
        return;
    }
    // The loading page needs work in progress and nothing to show yet. A refresh with full data or
    // basic metrics at hand therefore keeps the tabs in view, with only the header's spinner
    // telling of it. An idle page shows the tabs too, even without data.
    const bool idle = !state_.isLoading && !state_.isRefreshing;
    if (!idle && !state_.fullDataReady() && !state_.basicMetrics) {
        loadingStage_->setText(stageText(state_.loadingStage));
        body_->setCurrentWidget(loadingView_);
        return;
    }
    body_->setCurrentWidget(tabsView_);
}

// Makes the bar and six empty scroll areas. Labels and icons come from updateTabBar, the contents
// from ensureTab.
QWidget* SalesReportPage::buildTabsView()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("reportTab%1").arg(i));
        button->setProperty("reportTab", true);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(40);
        connect(button, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        row->addWidget(button, 1);
        tabButtons_[static_cast<std::size_t>(i)] = button;
        // Neither 0 nor 1, so the first updateTabBar is sure to style the button.
        tabButtonLook_[static_cast<std::size_t>(i)] = -1;
    }
    tabBar_ = new QWidget;
    tabBar_->setLayout(row);
    tabStack_ = new QStackedWidget;
    for (int i = 0; i < 6; ++i) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("reportTabScroll"));
        scroll->setProperty("tab", i);
        // The content follows the width of the viewport, which is why the horizontal bar can stay
        // off.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tabStack_->addWidget(scroll);
        tabScrolls_[static_cast<std::size_t>(i)] = scroll;
    }
    // Connected anew with each build, because the earlier connection goes away with the old area's
    // scroll bar.
    watchOverviewScroll(tabScrolls_[0]);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(tabBar_);
    column->addWidget(tabStack_, 1);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

void SalesReportPage::updateTabBar()
{
    const QString sheet = tabBarSheet(layoutDirection());
    // Setting a style sheet restyles every button under the bar, so it is done only when the text
    // of the sheet differs. The looks are reset along with it, so the icons are drawn again in the
    // new colours as well.
    if (sheet != tabBarSheet_) {
        tabBarSheet_ = sheet;
        tabBar_->setStyleSheet(sheet);
        tabButtonLook_.fill(-1);
    }
    const AppColors& colours = AppTheme::current().colors;
    for (int i = 0; i < 6; ++i) {
        QPushButton* button = tabButtons_[static_cast<std::size_t>(i)];
        button->setText(tr2(kTabs[i].english, kTabs[i].arabic));
        const bool selected = state_.tab == i;
        int& look = tabButtonLook_[static_cast<std::size_t>(i)];
        // The look holds 0 or 1 as last applied; only the buttons whose selection changed go
        // through the costly part below.
        if (look == int(selected)) continue;
        look = int(selected);
        button->setChecked(selected);
        button->setProperty("selected", selected);
        button->setIcon(ReportUi::iconOf(kTabs[i].icon, selected ? tabAccent(i) : colours.iconMuted, 18));
        // Qt does not re-evaluate property selectors such as [selected="true"] when the property
        // changes; the button has to be polished again.
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->update();
    }
}

// What a tab's content was built from, as one string. ensureTab compares it with the stored one,
// so anything new that the content depends on has to be added here or the tab will keep showing
// its old state.
QString SalesReportPage::tabSignature(int tab) const
{
    const int width = std::max(this->width() - 48, 320);
    // Only crossing a threshold rebuilds a tab, not every pixel of a resize. A page 800 wide gives
    // 752 and class 6 (over 700 and 600), one 1100 wide gives 1052 and class 7, and one 640 wide
    // gives 592 and class 0.
    const int widthClass = (width > 1000 ? 1 : 0) + (width > 700 ? 2 : 0) + (width > 600 ? 4 : 0);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(dataGeneration_)
        .arg(int(state_.showInUsd))
        .arg(AppLocalizations::of(this).localeName())
        .arg(int(layoutDirection()))
        .arg(themeKey())
        .arg(widthClass)
        .arg(tab == 5 ? windowWidth() : 0);
}

QWidget* SalesReportPage::buildTab(int tab)
{
    // The same formula as in tabSignature; the two have to stay equal.
    const int width = std::max(this->width() - 48, 320);
    switch (tab) {
    case 0: return ReportTabs::overview(*this, width);
    case 1: return ReportTabs::profitability(*this, width);
    case 2: return ReportTabs::products(*this);
    case 3: return ReportTabs::customers(*this);
    case 4: return ReportTabs::purchases(*this);
    default: return ReportTabs::trends(*this);
    }
}

// Only the chosen tab is built at once. The others follow in later turns of the event loop.
void SalesReportPage::updateCurrentTab()
{
    tabStack_->setCurrentIndex(state_.tab);
    ensureTab(state_.tab);
    schedulePrebuild();
}

// Readies the hidden tabs one step per event loop turn, so input and painting get in between. Each
// step does one build or one warm-up and schedules the next; the chain ends when neither loop
// finds work. The pending flag keeps a single timer queued however often updates call this.
void SalesReportPage::schedulePrebuild()
{
    if (prebuildPending_) return;
    prebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        prebuildPending_ = false;
        const bool settled = !state_.isLoading && !state_.isRefreshing && state_.fullDataReady();
        // While loading, refreshing or hidden the chain simply stops; the next updateCurrentTab
        // starts it again.
        if (!settled || !isVisible() || body_->currentWidget() != tabsView_) return;
        for (int tab = 0; tab < 6; ++tab) {
            // Signatures are computed afresh at every step, so a resize or new data in mid-chain
            // is picked up.
            if (tabBuiltFor_[static_cast<std::size_t>(tab)] == tabSignature(tab)) continue;
            ensureTab(tab);
            schedulePrebuild();
            return;
        }
        // Then each is painted once out of sight, in a turn of its own, so its
        // first showing finds the frames' and texts' caches warm.
        for (int tab = 0; tab < 6; ++tab) {
            const auto index = static_cast<std::size_t>(tab);
            if (tabWarm_[index] || tab == state_.tab) continue;
            // Marked before painting, so that an area without content is not tried again for ever.
            tabWarm_[index] = true;
            QScrollArea* area = tabScrolls_[index];
            if (QWidget* content = area->widget()) {
                // A hidden page of the stack may not have its real size yet; without it the layout
                // and the painting would be for the wrong one.
                area->setGeometry(tabStack_->contentsRect());
                if (QLayout* layout = content->layout()) layout->activate();
                // At least 1 x 1, because a null pixmap cannot be painted on.
                QPixmap sight(area->viewport()->size().expandedTo(QSize(1, 1)));
                content->render(&sight);
            }
            schedulePrebuild();
            return;
        }
    });
}

// Rebuilds the tab's content if its signature has changed, otherwise does nothing, so it is cheap
// to call on every update.
void SalesReportPage::ensureTab(int tab)
{
    const auto index = static_cast<std::size_t>(tab);
    const QString signature = tabSignature(tab);
    if (tabBuiltFor_[index] == signature) return;
    QScrollArea* area = tabScrolls_[index];
    // Keep the place in the tab across the new figures.
    const int scroll = area->verticalScrollBar()->value();
    // Before the old content goes, so no drill-down is kept for widgets about to be deleted.
    drillDowns_.forgetTab(tab);
    // takeWidget hands ownership back, so the old content has to be deleted here.
    if (QWidget* old = area->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    QWidget* content = buildTab(tab);
    area->setWidget(content);
    // A widget set into a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    content->show();
    // The tab on screen is painted anyway and counts as warm; one built out of sight still awaits
    // its warm-up.
    tabWarm_[index] = tab == state_.tab;
    tabBuiltFor_[index] = signature;
    if (tab == 0) distribution_ = content->findChild<ReportDistribution*>();
    if (scroll > 0) {
        // The bar clamps to its range, so the new content is laid out before the value is set. It
        // is set again a turn later, when the area has settled its range; with the area as
        // context, the timer is dropped if the area is deleted first.
        content->layout()->activate();
        area->verticalScrollBar()->setValue(scroll);
        QTimer::singleShot(0, area, [area, scroll] { area->verticalScrollBar()->setValue(scroll); });
    }
}

// Shows more of the distribution as the overview nears its end. It does nothing while a step is
// under way, on another tab, or once the limit covers all data points.
void SalesReportPage::watchOverviewScroll(QScrollArea* area)
{
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, area](int value) {
        const auto& s = state_;
        if (loadingMore_ || !s.report || s.tab != 0) return;
        if (distribution_ && distribution_->growing()) return;
        if (s.distributionDisplayLimit >= static_cast<int>(s.report->dataPoints.size())) return;
        const int max = area->verticalScrollBar()->maximum();
        // Within 600 pixels of the end: with a maximum of 2000, from 1400 on. A maximum of 0 means
        // there is nothing to scroll.
        if (max <= 0 || value < max - 600) return;
        // One step per frame, however many scroll events arrive.
        loadingMore_ = true;
        raiseDistributionLimit();
        QTimer::singleShot(0, this, [this] { loadingMore_ = false; });
    });
}

}  // namespace orvo
