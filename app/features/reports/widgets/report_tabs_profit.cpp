// The Profitability tab (profit cards, breakdown, margin gauges) and the
// Trends tab (one painted bar per period).
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// A profit card narrower than this cut its amount and pill: the row wraps.
constexpr int kProfitCardWidth = 220;

// Zero counts as a good result here, as it does in the tests that choose the icons beside this
// colour. Changing the limit in one place alone would pair a warning icon with the colour of a
// profit.
QColor netColour(double value)
{
    return value >= 0 ? AppTheme::current().colors.infoLight : AppTheme::current().colors.error;
}

// The profit cards show the main currency whatever "Show in USD" says.
QWidget* modernProfitCard(const QString& title, double amount, double percentage, char16_t icon, const QColor& colour,
                          const QString& subtitle)
{
    const AppColors& c = AppTheme::current().colors;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 14, 16, 14);
    auto* top = new QHBoxLayout;
    top->addWidget(ReportUi::iconTile(icon, colour, 24, 40));
    auto* names = new QVBoxLayout;
    names->addWidget(ReportUi::elided(title, 14, 600));
    names->addWidget(ReportUi::elided(subtitle, 11, 400, c.textSecondary));
    top->addLayout(names, 1);
    column->addLayout(top);
    // amount is taken as US dollars, converted and then formatted in the main currency. It
    // bypasses page.formatCurrency, which the breakdown below the cards uses, so the same profit
    // can appear in two currencies on this tab.
    const QString money =
        CurrencyService::formatCurrency(CurrencyService::mainCurrency(), CurrencyService::convertFromUSD(amount));
    column->addWidget(ReportUi::elided(money, 22, 700, colour));
    // The sign of the percentage, not of the amount, sets the pill's icon and colours. The accent
    // of the card itself comes from the caller.
    const bool up = percentage >= 0;
    auto* pillRow = new QHBoxLayout;
    pillRow->addWidget(ReportUi::icon(up ? 0xe8e5 : 0xe8e3, up ? c.successLight : c.errorDark, 14));
    // The sign is dropped from the text because icon and colour carry it: -12.5 reads "12.50% of
    // revenue" in the error colours.
    QLabel* text = ReportUi::text(ReportTabs::percentText(std::abs(percentage)) + QStringLiteral(" of revenue"), 12, 600,
                                  up ? c.successLight : c.errorDark);
    text->setObjectName(QStringLiteral("profitCardPercent"));
    pillRow->addWidget(text);
    QWidget* pill = ReportUi::pill(pillRow, up ? c.success : c.error);
    // Whether the pill is negative is also kept as a property, because the text alone no longer
    // tells.
    pill->setProperty("negative", !up);
    column->addWidget(pill, 0, Qt::AlignLeading);
    QWidget* card = ReportUi::card(column, colour, 20, QStringLiteral("ModernProfitCard"));
    card->setProperty("accent", colour);
    return card;
}

QWidget* modernMarginIndicator(const QString& label, double percentage, const QColor& colour, char16_t icon)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 10, 12, 10);
    auto* row = new QHBoxLayout;
    row->addWidget(ReportUi::icon(icon, colour, 18));
    row->addWidget(ReportUi::elided(label, 13, 500), 1);
    QWidget* pill = ReportUi::textPill(ReportTabs::percentText(percentage), colour);
    pill->setObjectName(QStringLiteral("marginGaugeValue"));
    row->addWidget(pill);
    column->addLayout(row);
    // The bar takes a share from 0 to 1, so the percentage is clamped before the division. The
    // pill above keeps the real figure: 135 shows "135.00%" over a full bar, and -20 shows
    // "-20.00%" over an empty one.
    auto* bar = new ShareBar(std::clamp(percentage, 0.0, 100.0) / 100.0, colour, 8);
    bar->setObjectName(QStringLiteral("marginGaugeBar"));
    column->addWidget(bar);
    QWidget* box = ReportUi::card(column, colour, 18, QStringLiteral("ModernMarginIndicator"));
    box->setProperty("accent", colour);
    box->setProperty("icon", static_cast<int>(icon));
    return box;
}

// Expenses of 300 on revenue of 1200 give 25. Without positive revenue the ratio is defined as 0,
// which avoids a division by zero but also means that expenses without sales show as 0%. The
// expenses card and the margin gauge both call this, so they agree.
double expenseRatio(const SalesMetrics& m)
{
    return m.totalRevenue > 0 ? m.totalExpenses / m.totalRevenue * 100.0 : 0.0;
}

QWidget* panel(QVBoxLayout* column)
{
    return ReportUi::card(column, AppTheme::current().colors.border, 0, QStringLiteral("profitPanel"));
}

// The minus sign comes from negative alone, and the sign of amount is discarded. An amount of -500
// with negative set shows "- " and then the formatted 500; without the flag it would read as plain
// 500. A caller must therefore set the flag for anything that is subtracted.
QLayout* breakdownRow(SalesReportPage& page, const QString& label, const QColor& colour, char16_t icon, double amount,
                      bool highlighted, bool negative)
{
    auto* row = new QHBoxLayout;
    row->addWidget(ReportUi::accentBar(4, 22, colour, 2));
    row->addWidget(ReportUi::icon(icon, colour, 18));
    row->addWidget(ReportUi::elided(label, 13, highlighted ? 600 : 400), 1);
    const double shown = amount == 0 ? 0.0 : std::abs(amount);  // never "-0"
    row->addWidget(ReportUi::text((negative ? QStringLiteral("- ") : QString()) + page.formatCurrency(shown), 13, 600,
                                  colour));
    return row;
}

// Reads from top to bottom as a calculation: revenue less cost of goods is gross profit, and that
// less operating expenses is net profit. The results are not computed here but taken from the
// metrics, which must be present; profitability calls this only once the full data is ready.
QWidget* breakdown(SalesReportPage& page)
{
    const SalesMetrics& m = *page.state().metrics;
    const AppColors& c = AppTheme::current().colors;
    const auto tr = [&](const char* en, const char* ar) { return page.tr2(en, ar); };
    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 14, 16, 14);
    auto* head = new QHBoxLayout;
    head->addWidget(ReportUi::icon(0xe850, AppTheme::current().scheme.primary, 20));
    head->addWidget(ReportUi::text(tr("Profit Breakdown", "تفصيل الأرباح"), 16, 700), 1);
    column->addLayout(head);
    column->addLayout(breakdownRow(page, tr("Total Revenue", "إجمالي الإيرادات"), c.success, 0xe8e5, m.totalRevenue, true, false));
    column->addLayout(breakdownRow(page, tr("Cost of Goods Sold", "تكلفة البضائع المباعة"), c.errorLight, 0xe15c,
                                   -m.totalCost, false, true));
    // Gross and net profit are results and can fall below zero, so they do not go through
    // breakdownRow, which would drop their sign. Here the signed figure goes straight to
    // formatCurrency.
    auto* gross = new QHBoxLayout;
    gross->addWidget(ReportUi::text(tr("Gross Profit", "الربح الإجمالي"), 13, 600, c.success), 1);
    gross->addWidget(ReportUi::text(page.formatCurrency(m.grossProfit), 13, 700, c.success));
    QWidget* grossBox = ReportUi::card(gross, c.success, 24, QStringLiteral("grossProfitBox"));
    auto* indented = new QHBoxLayout;
    indented->addSpacing(12);  // at the reading start, in right-to-left too
    indented->addWidget(grossBox);
    column->addLayout(indented);
    column->addWidget(ReportUi::divider(Qt::Horizontal));
    column->addLayout(breakdownRow(page, tr("Operating Expenses", "المصروفات التشغيلية"), c.warning, 0xe8b0,
                                   -m.totalExpenses, false, true));
    // One colour serves the icon, both texts and the box, so the whole line changes together when
    // the net profit turns negative.
    const QColor netC = netColour(m.netProfit);
    auto* net = new QHBoxLayout;
    const char16_t netIcon = m.netProfit >= 0 ? MaterialIcons::checkCircle : MaterialIcons::warning;
    net->addWidget(ReportUi::icon(netIcon, netC, 18));
    net->addWidget(ReportUi::text(tr("Net Profit", "صافي الربح"), 14, 700, netC), 1);
    net->addWidget(ReportUi::text(page.formatCurrency(m.netProfit), 14, 700, netC));
    QWidget* netBox = ReportUi::card(net, netC, 24, QStringLiteral("netProfitBox"));
    netBox->setProperty("accent", netC);
    netBox->setProperty("icon", static_cast<int>(netIcon));
    column->addWidget(netBox);
    return panel(column);
}

QWidget* margins(SalesReportPage& page)
{
    const SalesMetrics& m = *page.state().metrics;
    const AppColors& c = AppTheme::current().colors;
    const auto tr = [&](const char* en, const char* ar) { return page.tr2(en, ar); };
    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 14, 16, 14);
    auto* head = new QHBoxLayout;
    head->addWidget(ReportUi::icon(0xe6c4, c.accentPurple, 20));
    head->addWidget(ReportUi::text(tr("Profit Margins", "هوامش الربح"), 16, 700), 1);
    column->addLayout(head);
    column->addWidget(modernMarginIndicator(tr("Gross Profit Margin", "هامش الربح الإجمالي"), m.grossProfitMargin,
                                            c.success, 0xe8e5));
    // Uses the same limit as netColour, so a margin of exactly 0 gets the check mark and the
    // colour that goes with it.
    const bool netUp = m.netProfitMargin >= 0;
    column->addWidget(modernMarginIndicator(tr("Net Profit Margin", "هامش صافي الربح"), m.netProfitMargin,
                                            netColour(m.netProfitMargin),
                                            netUp ? MaterialIcons::checkCircle : MaterialIcons::warning));
    column->addWidget(modernMarginIndicator(tr("Expense Ratio", "نسبة المصروفات"), expenseRatio(m), c.warning, 0xe8b0));
    return panel(column);
}

// Each card pairs an amount with its share of revenue. Gross and net profit bring a ready margin
// from the metrics, while the share of expenses is worked out by expenseRatio.
QWidget* profitCards(SalesReportPage& page)
{
    const SalesMetrics& m = *page.state().metrics;
    const AppColors& c = AppTheme::current().colors;
    const auto tr = [&](const char* en, const char* ar) { return page.tr2(en, ar); };
    auto* row = new EqualWrapRow(kProfitCardWidth);
    row->addWidget(modernProfitCard(tr("Gross Profit", "الربح الإجمالي"), m.grossProfit, m.grossProfitMargin, 0xe8e5,
                                    c.success, tr("Revenue - Cost of Goods", "الإيرادات - تكلفة البضائع")));
    row->addWidget(modernProfitCard(tr("Total Expenses", "إجمالي المصروفات"), m.totalExpenses, expenseRatio(m), 0xe8b0,
                                    c.warning, tr("Operating Expenses", "المصروفات التشغيلية")));
    // The accent follows the net amount, while the pill inside the card follows the net margin.
    row->addWidget(modernProfitCard(tr("Net Profit", "صافي الربح"), m.netProfit, m.netProfitMargin, 0xe84f,
                                    netColour(m.netProfit), tr("Gross Profit - Expenses", "الربح الإجمالي - المصروفات")));
    auto* box = new QWidget;
    box->setLayout(row);
    return box;
}

}  // namespace

QWidget* ReportTabs::profitability(SalesReportPage& page, int width)
{
    const AppColors& c = AppTheme::current().colors;
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    if (!page.state().fullDataReady()) {
        column->addWidget(ReportUi::loadingIndicator(page.tr2("Loading profitability data...", "جاري تحميل بيانات الربحية...")),
                          0, Qt::AlignLeading);
        // The placeholders use the same kind of row and the same card width as profitCards, so
        // they wrap at the same points as the cards that replace them.
        auto* row = new EqualWrapRow(kProfitCardWidth);
        for (int i = 0; i < 3; ++i) row->addWidget(ReportUi::skeletonCard(120));
        column->addLayout(row);
    } else {
        column->addWidget(ReportUi::sectionTitle(page.tr2("Profitability Analysis", "تحليل الربحية"), c.success, 0xe6e1),
                          0, Qt::AlignLeading);
        column->addWidget(profitCards(page));
        // The cast gives both branches of the conditional a common type; pointers to the two
        // layout classes do not convert to each other. Above 700 the panels stand side by side, at
        // 700 or less one below the other.
        QBoxLayout* main = width > 700 ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
        main->setObjectName(width > 700 ? QStringLiteral("sideBySide") : QStringLiteral("stacked"));
        // Side by side, the stretch factors split the width 3 to 2: of 1000 free pixels the
        // breakdown gets about 600 and the margins about 400, unless a minimum size gets in the
        // way.
        main->addWidget(breakdown(page), 3);
        main->addWidget(margins(page), 2);
        column->addLayout(main);
    }
    column->addStretch(1);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("profitabilityTab"));
    tab->setLayout(column);
    return tab;
}

QWidget* ReportTabs::trends(SalesReportPage& page)
{
    const AppColors& c = AppTheme::current().colors;
    const auto& s = page.state();
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    // The title is made before the branches because both need it, but at different places: after
    // the loading message in one, at the top in the other. A new branch has to add it too, or the
    // widget stays without a parent and is not freed.
    QWidget* title = ReportUi::sectionTitle(page.tr2("Sales Trends", "اتجاهات المبيعات"), c.warning, 0xe8e5);
    if (!s.fullDataReady()) {
        column->addWidget(ReportUi::loadingIndicator(page.tr2("Loading trends data...", "جاري تحميل بيانات الاتجاهات...")),
                          0, Qt::AlignLeading);
        column->addWidget(title, 0, Qt::AlignLeading);
        auto* rows = new QVBoxLayout;
        rows->setContentsMargins(16, 14, 16, 14);
        rows->addWidget(ReportUi::skeleton(200, 16));
        for (int i = 0; i < 6; ++i) {
            auto* r = new QHBoxLayout;
            r->addWidget(ReportUi::skeleton(70, 12));
            // Only the middle placeholder stretches, like the bar between label and amount in a
            // real row.
            r->addWidget(ReportUi::skeleton(0, 12), 1);
            r->addWidget(ReportUi::skeleton(60, 12));
            rows->addLayout(r);
        }
        column->addWidget(ReportUi::card(rows, c.border, 0));
    } else {
        column->addWidget(title, 0, Qt::AlignLeading);
        if (s.salesTrend.empty()) {
            column->addWidget(ReportUi::text(page.tr2("No trend data available", "لا توجد بيانات اتجاهات متاحة"), 14), 0,
                              Qt::AlignCenter);
        } else {
            // The search starts at 0, so if no value is positive largest stays 0, and the test
            // below then gives every row a ratio of 0 instead of dividing by zero.
            double largest = 0.0;
            for (const auto& p : s.salesTrend) largest = std::max(largest, p.value);
            auto* rows = new QVBoxLayout;
            for (const auto& p : s.salesTrend) {
                // The longest bar belongs to the largest value, not to the total: with values of
                // 50 and 200 the ratios are 0.25 and 1.
                const double ratio = largest > 0 ? p.value / largest : 0.0;
                auto* r = new QHBoxLayout;
                // The period key is Latin: kept at the reading start of its slot.
                QLabel* label = ReportUi::elided(p.label, 12);
                label->setObjectName(QStringLiteral("trendLabel"));
                label->setFixedWidth(80);
                // Its own width in the row: an ignored one let the bar lie over the key.
                label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
                // The label has a fixed 80 pixels and may be cut there, so the tooltip carries the
                // whole text.
                label->setToolTip(plainToolTip(p.label));
                r->addWidget(label);
                auto* bar = new ShareBar(0.0, c.success, 14);
                bar->setObjectName(QStringLiteral("trendBar"));
                // The bar is created with a share of 0, and its length is set here in pixels, at
                // most 30% of the window. In a window 1000 wide, a ratio of 0.25 gives 75 and a
                // ratio of 1 gives 300. A negative value has a negative ratio, which is raised to
                // 0. The length is worked out from the window width at the time of building.
                bar->setFixedFillWidth(std::max(0.0, page.windowWidth() * ratio * 0.3));
                r->addWidget(bar, 1);
                r->addWidget(ReportUi::text(page.formatCurrency(p.value), 12, 600));
                rows->addLayout(r);
            }
            // Takes up the spare height when there are few periods, so the rows stay together at
            // the top of the scroll area.
            rows->addStretch(1);
            auto* list = new QWidget;
            list->setLayout(rows);
            auto* scroll = new QScrollArea;
            // Lets the list follow the width of the viewport, so the bars' stretch has room to
            // work with. The height is fixed at 300 further down, and longer lists scroll inside
            // the card.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setFixedHeight(300);
            scroll->setWidget(list);
            // The rows stand on the card, not on the page's colour.
            scroll->viewport()->setAutoFillBackground(false);
            // Has to come after setWidget, because QScrollArea turns this property on for the
            // widget it is given. Set earlier, it would be undone.
            list->setAutoFillBackground(false);
            auto* chart = new QVBoxLayout;
            chart->setContentsMargins(16, 14, 16, 14);
            chart->addWidget(ReportUi::text(page.tr2("Sales Trend (Last 30 Days)", "اتجاه المبيعات (آخر 30 يوم)"), 15, 700));
            chart->addWidget(scroll);
            column->addWidget(ReportUi::card(chart, c.border, 0, QStringLiteral("trendChart")));
        }
    }
    // Keeps the content at the top when the tab is taller than it needs to be, in the loading and
    // empty states too.
    column->addStretch(1);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("trendsTab"));
    tab->setLayout(column);
    return tab;
}

}  // namespace orvo
