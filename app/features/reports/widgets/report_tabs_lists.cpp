// The Products, Customers and Purchases tabs.
#include "app/features/reports/widgets/report_date_range.h"
#include "app/features/reports/widgets/report_drill_downs.h"
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace orvo {

namespace {

// A fixed colour, unlike the others in these tabs, which come from the current theme.
const QColor kOrange(0xFF, 0x98, 0x00);

// Takes a finished column that has no parent yet; setLayout() makes the tab the parent of the
// widgets already in it. The stretch added last takes the spare height, so a short list stays at
// the top.
QWidget* tabOf(QVBoxLayout* column, const QString& name)
{
    column->addStretch(1);
    auto* tab = new QWidget;
    tab->setObjectName(name);
    tab->setLayout(column);
    return tab;
}

// A list card: leading badge, title, subtitle lines, trailing block, and for
// an item that opens (`drill` with its value) the control after the trailing
// block and the drill-down section under the card's row.
struct DrillItem {
    // The index passed on to ReportDrillDowns, whose forgetTab() drops slots by it. It has to be
    // the number the page uses for the same tab.
    int tab;
    ReportGroupBy groupBy;
    // The item's name, used with the grouping to look up whether it is open.
    QString value;
};

// Takes over the leading widget, the lines and the trailing layout, which become part of the card.
// Without a drill item the card gets no control and no section.
QWidget* listCard(SalesReportPage& page, QWidget* leading, const QString& title, const std::vector<QWidget*>& lines,
                  QLayout* trailing, const std::optional<DrillItem>& drill = std::nullopt)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 10, 12, 10);
    auto* row = new QHBoxLayout;
    row->addWidget(leading);
    auto* middle = new QVBoxLayout;
    middle->addWidget(ReportUi::elided(title, 14, 600));
    for (QWidget* l : lines) middle->addWidget(l);
    // The stretch gives spare width to the text, which keeps the trailing block at the far end.
    row->addLayout(middle, 1);
    row->addLayout(trailing);
    column->addLayout(row);
    QWidget* card = ReportUi::card(column, AppTheme::current().colors.border, 0, QStringLiteral("listCard"));
    // Comes after the trailing block is in the row and the row is in the column, because attach()
    // appends to both: the control lands last in the row and the section below it.
    if (drill) page.drillDowns().attach(page, drill->tab, card, row, column, drill->groupBy, drill->value);
    return card;
}

// Text wins over the icon, and the icon is used only when the text is empty. A count of 0 arrives
// as "0", which is not empty, so it is still shown as a number.
QWidget* badge(const QString& text, char16_t icon, const QColor& colour)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (text.isEmpty()) row->addWidget(ReportUi::icon(icon, colour, 20));
    else row->addWidget(ReportUi::text(text, 13, 700, colour));
    auto* frame = new ReportFrame(ReportUi::withAlpha(colour, 36), QColor(), 20);
    frame->setObjectName(QStringLiteral("reportBadge"));
    frame->setFixedSize(40, 40);
    row->setAlignment(Qt::AlignCenter);
    frame->setLayout(row);
    return frame;
}

// The main amount is large and in the primary colour, the secondary one small and muted. Products
// pass revenue and average price, customers the total spent and average order value.
QLayout* amountPill(SalesReportPage& page, double main, double secondary)
{
    const QColor primary = AppTheme::current().scheme.primary;
    // The outer row is there because listCard() takes a layout for its trailing block, while the
    // pill is a widget.
    auto* row = new QHBoxLayout;
    auto* inner = new QHBoxLayout;
    inner->addWidget(ReportUi::text(page.formatCurrency(main), 13, 700, primary));
    inner->addWidget(ReportUi::divider(Qt::Vertical));
    inner->addWidget(ReportUi::text(page.formatCurrency(secondary), 11, 400, AppTheme::current().colors.textSecondary));
    row->addWidget(ReportUi::pill(inner, primary));
    return row;
}

// Returns the label itself, not a plain widget, so that withIcon() can take it.
QLabel* muted(const QString& text)
{
    return ReportUi::elided(text, 12, 400, AppTheme::current().colors.textSecondary);
}

// A subtitle line led by a small icon in the line's muted colour.
QWidget* withIcon(char16_t icon, QLabel* line)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QLabel* mark = ReportUi::icon(icon, AppTheme::current().colors.textSecondary, 14);
    mark->setObjectName(QStringLiteral("lineIcon"));
    // Keeps the icon's code point readable from the widget, as the label itself holds only the
    // drawn mark.
    mark->setProperty("glyph", static_cast<int>(icon));
    row->addWidget(mark);
    // The text takes the width the icon leaves.
    row->addWidget(line, 1);
    auto* box = new QWidget;
    box->setLayout(row);
    return box;
}

// Used for the two lists of the Purchases tab; the Products and Customers tabs show a plain line
// of text when empty.
QWidget* emptyState(const QString& message, char16_t icon)
{
    auto* column = new QVBoxLayout;
    column->addWidget(ReportUi::icon(icon, AppTheme::current().colors.iconMuted, 40), 0, Qt::AlignHCenter);
    column->addWidget(ReportUi::text(message, 14, 400, AppTheme::current().colors.textSecondary), 0, Qt::AlignHCenter);
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

// A metric card narrower than this cut its caption: the row wraps.
constexpr int kPurchaseCardWidth = 180;

// One colour serves the icon, the three texts and the card, so a caller shows a state, such as
// money owed, by the colour alone.
QWidget* purchaseMetricCard(const QString& label, const QString& value, char16_t icon, const QColor& colour,
                            const QString& caption)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(ReportUi::icon(icon, colour, 22));
    column->addWidget(ReportUi::elided(label, 13, 500, colour));
    column->addWidget(ReportUi::elided(value, 20, 700, colour));
    column->addWidget(ReportUi::elided(caption, 12, 400, colour));
    QWidget* card = ReportUi::card(column, colour, 22, QStringLiteral("purchaseMetricCard"));
    // The colour and icon are stored as properties too, so they can be read back from the finished
    // card.
    card->setProperty("accent", colour);
    card->setProperty("icon", static_cast<int>(icon));
    return card;
}

// Two amounts stacked at the trailing edge, which is the left side in a right-to-left layout.
QLayout* trailingColumn(const QString& top, const QString& bottom)
{
    auto* column = new QVBoxLayout;
    column->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    column->addWidget(ReportUi::text(top, 14, 700), 0, Qt::AlignTrailing);
    column->addWidget(ReportUi::text(bottom, 11, 400, AppTheme::current().colors.textSecondary), 0, Qt::AlignTrailing);
    return column;
}

}  // namespace

// Has three states: loading, with an indicator and placeholder cards; ready but empty, with a
// message; and ready with one card per product. The title is shown in each of them, and the
// readiness checks must agree, or placeholders would appear among real cards.
QWidget* ReportTabs::products(SalesReportPage& page)
{
    const auto& s = page.state();
    auto* column = new QVBoxLayout;
    const QColor accent = AppTheme::current().colors.accentPurple;
    if (!s.fullDataReady())
        column->addWidget(ReportUi::loadingIndicator(page.tr2("Loading products data...", "جاري تحميل بيانات المنتجات...")),
                          0, Qt::AlignLeading);
    column->addWidget(ReportUi::sectionTitle(page.tr2("Top Selling Products", "أكثر المنتجات مبيعاً"), accent, 0xe1a1), 0,
                      Qt::AlignLeading);
    if (!s.fullDataReady()) {
        for (int i = 0; i < 5; ++i) column->addWidget(ReportUi::skeletonCard());
    } else if (s.topProducts.empty()) {
        column->addWidget(ReportUi::text(page.tr2("No product data available", "لا توجد بيانات منتجات متاحة"), 14), 0,
                          Qt::AlignCenter);
    }
    // While loading, the empty vector keeps the loop from running over products that may be partly
    // filled. The two arms yield one temporary vector, which the loop keeps alive to its end;
    // references to p must not outlive it, and DrillItem takes its own copy of the name.
    for (const auto& p : s.fullDataReady() ? s.topProducts : std::vector<SalesDetail>{}) {
        std::vector<QWidget*> lines;
        // A category stored empty is no category: "Category: " alone said nothing.
        if (p.category && !p.category->isEmpty())
            lines.push_back(muted(page.tr2("Category: ", "الفئة: ") + *p.category));
        lines.push_back(withIcon(0xe8cc, muted(QString::number(p.quantitySold) + page.tr2(" units sold", " وحدة مباعة"))));
        lines.push_back(muted(page.tr2("Orders", "الطلبات")));
        // A product with 12 units sold, a revenue of 300 and an average price of 25 gets the badge
        // "12" and a pill with 300 beside 25, both written by formatCurrency().
        column->addWidget(listCard(page, badge(QString::number(p.quantitySold), 0, accent), p.productName, lines,
                                   amountPill(page, p.totalRevenue, p.averagePrice),
                                   DrillItem{2, ReportGroupBy::product, p.productName}));
    }
    return tabOf(column, QStringLiteral("productsTab"));
}

// Follows the same three states as products(), with the customer's name as the drill-down value
// and a person's total in place of a product's.
QWidget* ReportTabs::customers(SalesReportPage& page)
{
    const auto& s = page.state();
    auto* column = new QVBoxLayout;
    const QColor accent = AppTheme::current().scheme.secondary;
    if (!s.fullDataReady())
        column->addWidget(ReportUi::loadingIndicator(page.tr2("Loading customers data...", "جاري تحميل بيانات العملاء...")),
                          0, Qt::AlignLeading);
    column->addWidget(ReportUi::sectionTitle(page.tr2("Top Customers", "أفضل العملاء"), AppTheme::current().colors.teal, 0xe7fb),
                      0, Qt::AlignLeading);
    if (!s.fullDataReady()) {
        for (int i = 0; i < 5; ++i) column->addWidget(ReportUi::skeletonCard());
    } else if (s.topCustomers.empty()) {
        column->addWidget(ReportUi::text(page.tr2("No customer data available", "لا توجد بيانات عملاء متاحة"), 14), 0,
                          Qt::AlignCenter);
    }
    for (const auto& c : s.fullDataReady() ? s.topCustomers : std::vector<CustomerSalesSummary>{}) {
        // Refers into the loop's temporary vector, so it is good only for this pass; the card's
        // drill item copies it.
        const QString& name = c.customer.name;
        std::vector<QWidget*> lines{muted(page.tr2("Orders", "الطلبات")),
                                    muted(page.tr2("Last Order: ", "آخر طلب: ") +
                                          ReportDateRange::formatDate(c.lastOrderDate.date()))};
        // An empty badge text selects the icon, so customers show no count there.
        column->addWidget(listCard(page, badge(QString(), 0xe7fd, accent), name, lines,
                                   amountPill(page, c.totalSpent, c.averageOrderValue),
                                   DrillItem{3, ReportGroupBy::contact, name}));
    }
    return tabOf(column, QStringLiteral("customersTab"));
}

// Unlike the other two tabs, this one returns early while loading, with its own shorter set of
// placeholders. Its cards don't open, as no drill item is passed to listCard().
QWidget* ReportTabs::purchases(SalesReportPage& page)
{
    const auto& s = page.state();
    const AppColors& c = AppTheme::current().colors;
    const QColor vendor = c.accentIndigo;
    const auto tr = [&](const char* en, const char* ar) { return page.tr2(en, ar); };
    auto* column = new QVBoxLayout;
    // Needs the metrics as well as the full data, since they are optional. The early return below
    // is what allows them to be dereferenced after it.
    const bool ready = s.fullDataReady() && s.purchaseMetrics;
    if (!ready) column->addWidget(ReportUi::loadingIndicator(tr("Loading purchases data...", "جاري تحميل بيانات المشتريات...")), 0, Qt::AlignLeading);
    column->addWidget(ReportUi::sectionTitle(tr("Purchase Overview", "نظرة عامة على المشتريات"), kOrange, 0xf1cc), 0,
                      Qt::AlignLeading);
    auto* cards = new EqualWrapRow(kPurchaseCardWidth);
    // The placeholders match the four metric cards but stand for the vendor list alone; the
    // purchased products get no heading until the data is there.
    if (!ready) {
        for (int i = 0; i < 4; ++i) cards->addWidget(ReportUi::skeletonCard(110));
        column->addLayout(cards);
        column->addWidget(ReportUi::sectionTitle(tr("Top Vendors", "أفضل الموردين"), vendor, 0xea12), 0, Qt::AlignLeading);
        for (int i = 0; i < 3; ++i) column->addWidget(ReportUi::skeletonCard());
        return tabOf(column, QStringLiteral("purchasesTab"));
    }
    const PurchaseMetrics& m = *s.purchaseMetrics;
    // Needed for the vendor line below, where two numbers sit inside one sentence and the whole
    // pattern is chosen by language.
    const bool arabic = !page.isEnglish();
    // The number and the word are joined from two parts: 12 orders give "12 " and then the
    // translated word.
    cards->addWidget(purchaseMetricCard(tr("Total Purchases", "إجمالي المشتريات"), page.formatCurrency(m.totalPurchases),
                                        0xe8cc, kOrange, QStringLiteral("%1 ").arg(m.totalOrders) + tr("orders", "طلب")));
    cards->addWidget(purchaseMetricCard(tr("Average Order", "متوسط الطلب"), page.formatCurrency(m.averageOrderValue), 0xe26b,
                                        c.infoLight,
                                        QStringLiteral("%1 ").arg(m.totalItems) + tr("items purchased", "عنصر تم شراؤه")));
    cards->addWidget(purchaseMetricCard(tr("Unique Vendors", "الموردون الفريدون"), QString::number(m.uniqueVendors), 0xea12,
                                        vendor, QStringLiteral("%1 ").arg(m.uniqueProducts) + tr("products", "منتج")));
    // An unpaid amount of 150 takes the error colour; 0 or less takes the success colour. The card
    // stays in either case, with the paid amount as its caption.
    cards->addWidget(purchaseMetricCard(tr("Unpaid Amount", "المبلغ غير المدفوع"), page.formatCurrency(m.unpaidAmount), 0xf1bb,
                                        m.unpaidAmount > 0 ? c.error : c.success,
                                        tr("Paid: ", "المدفوع: ") + page.formatCurrency(m.paidAmount)));
    column->addLayout(cards);
    column->addWidget(ReportUi::sectionTitle(tr("Top Vendors", "أفضل الموردين"), vendor, 0xea12), 0, Qt::AlignLeading);
    if (s.topVendors.empty()) column->addWidget(emptyState(tr("No vendor data available", "لا توجد بيانات موردين متاحة"), 0xea12));
    // An empty list leaves just the message added above, as the loop then has nothing to do.
    for (const auto& v : s.topVendors) {
        // A vendor with 3 orders and 14 items reads "3 orders • 14 items"; both patterns take the
        // numbers in the same order.
        std::vector<QWidget*> lines{muted(arabic ? QStringLiteral("%1 طلب • %2 عنصر").arg(v.orderCount).arg(v.totalItems)
                                                 : QStringLiteral("%1 orders • %2 items").arg(v.orderCount).arg(v.totalItems))};
        // Vendors with nothing owed get no such line, so their cards are one line shorter.
        if (v.unpaidAmount > 0)
            lines.push_back(ReportUi::text(tr("Unpaid: ", "غير مدفوع: ") + page.formatCurrency(v.unpaidAmount), 12, 500, c.error));
        column->addWidget(listCard(page, badge(QString(), 0xea12, vendor), v.vendorName, lines,
                                   trailingColumn(page.formatCurrency(v.totalAmount),
                                                  tr("Avg: ", "المتوسط: ") + page.formatCurrency(v.averageOrderValue))));
    }
    column->addWidget(ReportUi::sectionTitle(tr("Most Purchased Products", "أكثر المنتجات شراءً"), c.success, 0xe1a1), 0,
                      Qt::AlignLeading);
    if (s.topPurchasedProducts.empty())
        column->addWidget(emptyState(tr("No product purchase data available", "لا توجد بيانات شراء منتجات متاحة"), 0xe1a1));
    for (const auto& p : s.topPurchasedProducts) {
        std::vector<QWidget*> lines{muted(tr("Qty: ", "الكمية: ") + QString::number(p.totalQuantity))};
        // Shown without the "Category: " label the Products tab puts before it; a missing or empty
        // category adds no line.
        if (p.category && !p.category->isEmpty()) lines.push_back(muted(*p.category));
        // The average comes ready with the data and nothing is divided here. 40 units costing 100
        // in total would show 100 above an average of 2.50 per unit.
        column->addWidget(listCard(page, badge(QString(), 0xe1a1, c.success), p.productName, lines,
                                   trailingColumn(page.formatCurrency(p.totalCost),
                                                  tr("Avg: ", "المتوسط: ") + page.formatCurrency(p.averageUnitCost) +
                                                      tr("/unit", "/وحدة"))));
    }
    return tabOf(column, QStringLiteral("purchasesTab"));
}

}  // namespace orvo
