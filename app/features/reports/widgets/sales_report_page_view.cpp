// The views of SalesReportPage: header, tab bar, content choice, error state.
#include "app/features/reports/widgets/report_date_range.h"
#include "app/features/reports/widgets/report_filter_menu.h"
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

struct TabSpec {
    char16_t icon;
    const char* english;
    const char* arabic;
};

constexpr TabSpec kTabs[] = {{0xe871, "Overview", "نظرة عامة"},       {0xe850, "Profitability", "الربحية"},
                             {0xe1a1, "Products", "المنتجات"},        {0xe7fb, "Customers", "العملاء"},
                             {0xf1cc, "Purchases", "المشتريات"},      {0xe8e5, "Trends", "الاتجاهات"}};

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
    b->setIcon(MaterialIcons::icon(icon, color, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

void SalesReportPage::rebuild()
{
    // Keep the place in the tab across the rebuild (scrolling loads more entries).
    const int scroll = tabScroll_ ? tabScroll_->verticalScrollBar()->value() : 0;
    const int shownTab = tabScroll_ ? tabScroll_->property("tab").toInt() : -1;
    for (QWidget* old : {header_, content_}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    header_ = buildHeader();
    content_ = buildContent();
    while (root_->count() > 0) delete root_->takeAt(0);
    root_->addWidget(header_);
    root_->addWidget(content_, 1);
    header_->show();
    content_->show();
    if (tabScroll_ && shownTab == state_.tab && scroll > 0) {
        root_->activate();
        content_->layout()->activate();
        tabScroll_->verticalScrollBar()->setValue(scroll);
        QTimer::singleShot(0, tabScroll_, [area = tabScroll_, scroll] { area->verticalScrollBar()->setValue(scroll); });
    }
    if (menu_) menu_->refresh();
    emit rebuilt();
}

void SalesReportPage::updateChip()
{
    if (!chipText_ || !state_.lastRefreshTime) return;
    const qint64 secs = state_.lastRefreshTime->secsTo(now());
    chipText_->setText(tr2("Cached data", "بيانات مؤقتة") + QStringLiteral(" (") + ReportDateRange::ageText(secs) +
                       QLatin1Char(')'));
}

QWidget* SalesReportPage::buildHeader()
{
    const QColor primary = AppTheme::current().scheme.primary;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(ReportUi::text(tr2("Reports", "التقارير"), 22, 700));
    if (state_.isRefreshing) {
        row->addWidget(ReportUi::spinner(16, primary));
        row->addWidget(ReportUi::text(tr2("Refreshing...", "جاري التحديث..."), 13, 500, primary));
    } else if (!state_.isLoading && state_.report) {
        const QColor blue = AppTheme::current().colors.infoLight;
        auto* chip = new QHBoxLayout;
        chip->setSpacing(6);
        chip->addWidget(ReportUi::icon(MaterialIcons::info, blue, 16));
        chipText_ = ReportUi::text(tr2("Cached data", "بيانات مؤقتة"), 12, 500, blue);
        chipText_->setObjectName(QStringLiteral("cachedDataChip"));
        chip->addWidget(chipText_);
        QToolButton* again = iconButton(0xe5d5, tr2("Refresh Report", "تحديث التقرير"), blue);
        again->setIconSize(QSize(16, 16));
        connect(again, &QToolButton::clicked, this, &SalesReportPage::refresh);
        chip->addWidget(again);
        row->addWidget(ReportUi::pill(chip, blue));
        updateChip();
    }
    row->addStretch(1);
    QToolButton* filters = iconButton(0xe429, tr2("Show Filters", "إظهار الفلاتر"), primary);
    filters->setObjectName(QStringLiteral("filterButton"));
    connect(filters, &QToolButton::clicked, this, &SalesReportPage::toggleFilterMenu);
    row->addWidget(filters);
    QToolButton* exportButton = iconButton(0xf090, tr2("Export Report", "تصدير التقرير"), primary);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QToolButton::clicked, this, &SalesReportPage::exportReport);
    row->addWidget(exportButton);
    auto* header = new QWidget;
    header->setLayout(row);
    return header;
}

QWidget* SalesReportPage::buildContent()
{
    if (state_.errorMessage) return buildErrorState();
    const bool idle = !state_.isLoading && !state_.isRefreshing;
    if (!idle && !state_.fullDataReady() && !state_.basicMetrics) {
        auto* column = new QVBoxLayout;
        column->addStretch(1);
        column->addWidget(ReportUi::spinner(36), 0, Qt::AlignHCenter);
        QLabel* stage = ReportUi::text(state_.loadingStage, 14, 500);
        stage->setObjectName(QStringLiteral("loadingStage"));
        column->addWidget(stage, 0, Qt::AlignHCenter);
        column->addStretch(1);
        auto* box = new QWidget;
        box->setLayout(column);
        return box;
    }
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildTabBar());
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportTabScroll"));
    scroll->setProperty("tab", state_.tab);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildCurrentTab());
    tabScroll_ = scroll;
    if (state_.tab == 0) watchOverviewScroll(scroll);
    column->addWidget(scroll, 1);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

QWidget* SalesReportPage::buildCurrentTab()
{
    const int width = std::max(this->width() - 48, 320);
    switch (state_.tab) {
    case 0: return ReportTabs::overview(*this, width);
    case 1: return ReportTabs::profitability(*this, width);
    case 2: return ReportTabs::products(*this);
    case 3: return ReportTabs::customers(*this);
    case 4: return ReportTabs::purchases(*this);
    default: return ReportTabs::trends(*this);
    }
}

QWidget* SalesReportPage::buildTabBar()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const AppColors& colours = AppTheme::current().colors;
    for (int i = 0; i < 6; ++i) {
        const bool selected = state_.tab == i;
        const QColor accent = tabAccent(i);
        auto* button = new QPushButton(tr2(kTabs[i].english, kTabs[i].arabic));
        button->setObjectName(QStringLiteral("reportTab%1").arg(i));
        button->setCheckable(true);
        button->setChecked(selected);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(MaterialIcons::icon(kTabs[i].icon, selected ? accent : colours.iconMuted, 18));
        button->setMinimumHeight(40);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: %2px solid %3; border-radius: 10px; padding: 6px 12px;"
                           " %4 font-weight: %5; color: %6; text-align: left; }")
                .arg(selected ? AppTheme::current().scheme.surface.name() : QStringLiteral("transparent"))
                .arg(selected ? 2 : 1)
                .arg(selected ? ReportUi::rgba(accent, 160) : colours.border.name())
                .arg(selected ? QStringLiteral("border-%1: 4px solid %2;")
                                    .arg(layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left"),
                                         accent.name())
                              : QString())
                .arg(selected ? 600 : 400)
                .arg(selected ? AppTheme::current().scheme.onSurface.name() : colours.textSecondary.name()));
        connect(button, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        row->addWidget(button, 1);
    }
    auto* bar = new QWidget;
    bar->setLayout(row);
    return bar;
}

QWidget* SalesReportPage::buildErrorState()
{
    const QColor error = AppTheme::current().scheme.error;
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(ReportUi::icon(MaterialIcons::errorOutline, error, 64), 0, Qt::AlignHCenter);
    column->addWidget(ReportUi::text(tr2("Error Loading Report", "خطأ في تحميل التقرير"), 20, 700), 0,
                      Qt::AlignHCenter);
    QLabel* message = ReportUi::text(*state_.errorMessage, 14);
    message->setObjectName(QStringLiteral("errorMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto* retry = new QPushButton(MaterialIcons::icon(0xe5d5, AppTheme::current().scheme.onPrimary, 18),
                                  tr2("Retry", "إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &QPushButton::clicked, this, &SalesReportPage::loadReportData);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

void SalesReportPage::watchOverviewScroll(QScrollArea* area)
{
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, area](int value) {
        const auto& s = state_;
        if (loadingMore_ || !s.report) return;
        if (s.distributionDisplayLimit >= static_cast<int>(s.report->dataPoints.size())) return;
        const int max = area->verticalScrollBar()->maximum();
        if (max <= 0 || value < max - 600) return;
        // One step per frame, however many scroll events arrive.
        loadingMore_ = true;
        raiseDistributionLimit();
        QTimer::singleShot(0, this, [this] { loadingMore_ = false; });
    });
}

}  // namespace orvo
