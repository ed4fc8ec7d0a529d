// The Overview tab: headline figures, the sales distribution (its own
// widget) and the three metric categories.
#include "app/features/reports/widgets/report_distribution.h"
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// The cast drops the fraction instead of rounding, so 41.9 becomes "41". The number is written
// without group separators, whatever the locale.
QString wholeNumber(double value)
{
    return QString::number(static_cast<qint64>(value));
}

QWidget* metricCard(const QString& label, char16_t icon, const QColor& colour, const QString& value)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(14, 12, 14, 12);
    auto* top = new QHBoxLayout;
    top->addWidget(ReportUi::icon(icon, colour, 18));
    top->addWidget(ReportUi::elided(label, 13, 500), 1);
    column->addLayout(top);
    QLabel* v = ReportUi::elided(value, 20, 700, colour);
    v->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(v);
    return ReportUi::card(column, colour, 18);
}

// Reads basicMetrics without a test, so it may be called only when they are set; overview checks
// that first.
QWidget* basicCards(SalesReportPage& page)
{
    const auto& b = *page.state().basicMetrics;
    const AppColors& c = AppTheme::current().colors;
    auto* row = new QHBoxLayout;
    row->addWidget(metricCard(page.tr2("Total Revenue", "إجمالي الإيرادات"), 0xe227, c.success,
                              page.formatCurrency(b.totalRevenue)), 1);
    row->addWidget(metricCard(page.tr2("Total Orders", "إجمالي الطلبات"), 0xe8cc, c.infoLight,
                              wholeNumber(b.totalOrders)), 1);
    row->addWidget(metricCard(page.tr2("Avg Order Value", "متوسط قيمة الطلب"), 0xe8e5, c.accentPurple,
                              page.formatCurrency(b.averageOrderValue)), 1);
    auto* box = new QWidget;
    box->setLayout(row);
    return box;
}

// Cards fill the grid row by row. Above a width of 600 there are two columns, so card 3 lands in
// row 1, column 1, and five cards leave the last row half full. At exactly 600 there is one
// column, and card 3 stands in row 3.
QWidget* category(const QString& title, char16_t icon, const QColor& colour, const std::vector<QWidget*>& cards,
                  int width)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ReportUi::sectionTitle(title, colour, icon), 0, Qt::AlignLeading);
    auto* grid = new QGridLayout;
    const int columns = width > 600 ? 2 : 1;
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) grid->addWidget(cards[i], i / columns, i % columns);
    column->addLayout(grid);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

// metrics is dereferenced only once fullDataReady holds. Until then the same three headings stand
// over placeholders, so the tab keeps its outline while the data loads.
QWidget* detailedMetrics(SalesReportPage& page, int width)
{
    const AppColors& c = AppTheme::current().colors;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const auto tr = [&](const char* en, const char* ar) { return page.tr2(en, ar); };
    if (!page.state().fullDataReady()) {
        // A lambda and not one shared list, because a widget can stand in only one layout: each
        // category needs four new placeholders.
        const auto skeletons = [] {
            return std::vector<QWidget*>{ReportUi::skeletonCard(70), ReportUi::skeletonCard(70),
                                         ReportUi::skeletonCard(70), ReportUi::skeletonCard(70)};
        };
        // The fixed 700 is above the limit of 600 in category, so placeholders stand in two
        // columns even where the real cards will get one.
        column->addWidget(category(tr("Financial Overview", "النظرة المالية العامة"), 0xe84f, c.success, skeletons(), 700));
        column->addWidget(category(tr("Order Analytics", "تحليلات الطلبات"), 0xe6e1, c.infoLight, skeletons(), 700));
        column->addWidget(category(tr("Reach & Diversity", "الوصول والتنوع"), 0xe80b, c.accentPurple, skeletons(), 700));
    } else {
        const SalesMetrics& m = *page.state().metrics;
        const auto money = [&](const char* en, const char* ar, char16_t icon, const QColor& col, double v) {
            return metricCard(tr(en, ar), icon, col, page.formatCurrency(v));
        };
        const auto count = [&](const char* en, const char* ar, char16_t icon, const QColor& col, double v) {
            return metricCard(tr(en, ar), icon, col, wholeNumber(v));
        };
        column->addWidget(category(
            tr("Financial Overview", "النظرة المالية العامة"), 0xe84f, c.success,
            {money("Total Revenue", "إجمالي الإيرادات", 0xe227, c.success, m.totalRevenue),
             money("Tax Collected", "الضريبة المحصلة", 0xe8b0, c.infoLight, m.taxCollected),
             money("Total Cost", "التكلفة الإجمالية", 0xe8a1, c.errorLight, m.totalCost),
             money("Gross Profit", "الربح الإجمالي", 0xe8e5, c.teal, m.grossProfit),
             metricCard(tr("Profit Margin", "هامش الربح"), 0xe6c4, c.accentIndigo,
                        ReportTabs::percentText(m.grossProfitMargin))},
            width));
        column->addWidget(category(tr("Order Analytics", "تحليلات الطلبات"), 0xe6e1, c.infoLight,
                                   {count("Total Orders", "إجمالي الطلبات", 0xe8cc, c.infoLight, m.totalOrders),
                                    count("Items Sold", "العناصر المباعة", 0xe1a1, c.accentOrange, m.itemsSold),
                                    money("Avg Order Value", "متوسط قيمة الطلب", 0xe8e5, c.accentPurple,
                                          m.averageOrderValue),
                                    money("Avg Item Price", "متوسط سعر العنصر", 0xe54e, c.teal, m.averageItemPrice)},
                                   width));
        column->addWidget(category(tr("Reach & Diversity", "الوصول والتنوع"), 0xe80b, c.accentPurple,
                                   {count("Unique Customers", "العملاء الفريدون", 0xe7fb, c.accentPurple,
                                          m.uniqueCustomers),
                                    count("Unique Products", "المنتجات الفريدة", 0xe574, c.accentIndigo,
                                          m.uniqueProducts)},
                                   width));
    }
    column->addStretch(1);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

}  // namespace

// The value is already a percentage and is not multiplied by 100: 23.456 becomes "23.46%", and
// 0.25 becomes "0.25%".
QString ReportTabs::percentText(double value)
{
    return QString::number(value, 'f', 2) + QLatin1Char('%');
}

// The percentage is the share of the sales value, not a markup on cost. A value of 200 and a cost
// of 150 give a margin of 50 and "(25.0%)"; a cost of 250 gives -50 and "(-25.0%)". With a value
// of zero or less the percentage is left out, which also avoids dividing by zero.
QString ReportTabs::marginText(SalesReportPage& page, double value, double cost)
{
    const double margin = value - cost;
    QString text = QStringLiteral("Margin ") + page.formatCurrency(margin);
    if (value > 0) text += QStringLiteral(" (") + QString::number(margin / value * 100.0, 'f', 1) + QStringLiteral("%)");
    return text;
}

QWidget* ReportTabs::overview(SalesReportPage& page, int width)
{
    const auto& s = page.state();
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    // These cards bridge the wait between the basic figures and the full data. Once the full data
    // is there they go, because the detailed categories show revenue, orders and average order
    // value themselves.
    if (s.basicMetrics && !s.fullDataReady()) column->addWidget(basicCards(page));
    if (width > 1000) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(new ReportDistribution(page), 4);
        // The details are told their share of the width, as the layout has not sized them yet. The
        // multiplication has to come first, since 6 / 10 is 0 in integers. A width of 1200 gives
        // 720 and two columns of cards; 1001 gives 600, which still means one.
        row->addWidget(detailedMetrics(page, width * 6 / 10), 6);
        column->addLayout(row);
    } else {
        column->addWidget(new ReportDistribution(page));
        column->addWidget(detailedMetrics(page, width));
    }
    column->addStretch(1);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("overviewTab"));
    tab->setLayout(column);
    return tab;
}

}  // namespace orvo
