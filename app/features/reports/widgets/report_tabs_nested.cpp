// The drill-down under a report item: its expand control, the nested
// section with its items, and the third level under a nested item.
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kAddCircle = 0xe3ba;     // add_circle_outline
constexpr char16_t kRemoveCircle = 0xe15d;  // remove_circle_outline

// The button has no parent until the caller places it in a layout, and no action until the caller
// connects it. The icon takes its colour from the theme current at this moment.
QToolButton* roundButton(char16_t icon, const QString& tip, int size)
{
    auto* b = new QToolButton;
    b->setIcon(ReportUi::iconOf(icon, AppTheme::current().scheme.primary, size));
    b->setIconSize(QSize(size, size));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Both levels of the drill-down use this menu and differ in what choose does. choose is copied
// into each entry's connection and runs after this function has returned, so it must hold its data
// by value.
template <typename Choose>
QToolButton* expandMenu(SalesReportPage& page, const std::vector<ReportGroupBy>& options, int size, Choose choose)
{
    QToolButton* b = roundButton(kAddCircle, page.tr2("Expand by...", "توسيع حسب..."), size);
    b->setObjectName(QStringLiteral("expandMenuButton"));
    // The menu is made on the first click: a list of hundreds of entries
    // would otherwise build hundreds of menus nobody opens.
    const bool english = page.isEnglish();
    // options is copied because it refers to the caller's vector, which can be a temporary, while
    // the click comes later. With page as the context, the connection ends with the button or the
    // page, whichever goes first.
    QObject::connect(b, &QToolButton::clicked, &page, [b, p = &page, options, english, choose] {
        // The menu is a child of the button: that is how a second click finds it again, and how it
        // is freed along with the button.
        auto* menu = b->findChild<QMenu*>();
        if (!menu) {
            menu = new QMenu(b);
            const QColor primary = AppTheme::current().scheme.primary;
            for (ReportGroupBy g : options) {
                QAction* a = menu->addAction(ReportUi::iconOf(NestedBreakdownState::icon(g), primary, 18),
                                             NestedBreakdownState::displayName(g, english));
                a->setData(reportGroupByName(g));
                QObject::connect(a, &QAction::triggered, p, [choose, g] { choose(g); });
            }
        }
        // Popped by hand: a menu set on the button draws an arrow under the round icon.
        const bool rtl = b->layoutDirection() == Qt::RightToLeft;
        // The menu opens below the button, level with its reading start. Right to left, a button
        // 24 wide and a menu 160 wide give x = 24 - 160 = -136, which brings both right edges
        // together. popup does not wait, so the choice arrives through triggered.
        menu->popup(b->mapToGlobal(QPoint(rtl ? b->width() - menu->sizeHint().width() : 0, b->height())));
    });
    return b;
}

// count is the full number of items, and the callers add this button only above 10: 25 items give
// "+15 more". The button stores nothing itself. A click passes the opposite of all to set, which
// hands it to the page.
QWidget* moreOrLess(int count, bool all, std::function<void(bool)> set, QObject* context)
{
    auto* b = new QPushButton(all ? QStringLiteral("Show less") : QStringLiteral("+%1 more").arg(count - 10));
    b->setObjectName(all ? QStringLiteral("nestedShowLess") : QStringLiteral("nestedMore"));
    b->setFlat(true);
    b->setIcon(ReportUi::iconOf(all ? 0xe5ce : 0xe5cf, AppTheme::current().scheme.primary, 18));
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, context, [set = std::move(set), all] { set(!all); });
    return b;
}

QWidget* noData(SalesReportPage& page)
{
    return ReportUi::text(page.tr2("No data available", "لا توجد بيانات متاحة"), 12, 400,
                          AppTheme::current().colors.textSecondary);
}

// Sizes follow from size: at 12 the bar is 22 high and the small print 10. The layout is returned
// without a parent, so the caller must add it to another. nestedItem casts the result to
// QHBoxLayout, so the outer layout has to stay one.
QLayout* itemRow(SalesReportPage& page, const NestedBreakdownItem& item, const QString& figures, int size)
{
    const QColor primary = AppTheme::current().scheme.primary;
    auto* row = new QHBoxLayout;
    row->addWidget(ReportUi::accentBar(3, size + 10, primary, 1));
    auto* names = new QVBoxLayout;
    names->addWidget(ReportUi::elided(item.label, size, 500));
    if (item.subtitle) names->addWidget(ReportUi::elided(*item.subtitle, size - 2, 400, AppTheme::current().colors.textSecondary));
    row->addLayout(names, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(ReportUi::text(page.formatCurrency(item.value), size, 600), 0, Qt::AlignTrailing);
    right->addWidget(ReportUi::text(figures, size - 2, 400, AppTheme::current().colors.textSecondary), 0, Qt::AlignTrailing);
    row->addLayout(right);
    return row;
}

// The list and its show-all flag are looked up by item and third grouping together, while loading
// is tracked by item alone. A list made for one grouping is therefore not shown under another.
QWidget* nestedNestedSection(SalesReportPage& page, bool loading, const QString& itemKey, ReportGroupBy third)
{
    const auto& nested = page.state().nested;
    const QString cacheKey = NestedBreakdownState::nestedNestedCacheKey(itemKey, third);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 4, 0, 4);
    // The iterator points into the page's state and is good only while this widget is being built.
    // The click handler below keeps the key instead.
    const auto it = nested.nestedNestedBreakdownCache.constFind(cacheKey);
    // Loading is tested first, so the spinner wins over a list that is already cached. A missing
    // key and an empty list then end in the same message, and the test against cend must come
    // before empty, which reads the entry.
    if (loading) {
        column->addWidget(ReportUi::spinner(14), 0, Qt::AlignHCenter);
    } else if (it == nested.nestedNestedBreakdownCache.cend() || it->empty()) {
        column->addWidget(noData(page), 0, Qt::AlignHCenter);
    } else {
        const bool all = nested.nestedNestedShowAll.value(cacheKey, false);
        const int n = static_cast<int>(it->size());
        for (int i = 0; i < (all ? n : std::min(n, 10)); ++i)
            column->addLayout(itemRow(page, (*it)[i], QStringLiteral("%1 units").arg((*it)[i].quantity), 11));
        if (n > 10)
            column->addWidget(moreOrLess(n, all, [p = &page, cacheKey](bool v) { p->setNestedNestedShowAll(cacheKey, v); }, &page),
                              0, Qt::AlignHCenter);
    }
    auto* frame = new ReportFrame(QColor(), QColor(), 0);
    frame->setObjectName(QStringLiteral("nestedNestedSection"));
    frame->setLeadingLine(AppTheme::current().scheme.primary, 2);
    frame->setLayout(column);
    return frame;
}

// An item is open when expandedNestedItems holds its key, and the value stored there is the third
// grouping. The same lookup picks the control and decides whether the section is added, so the two
// cannot disagree.
QWidget* nestedItem(SalesReportPage& page, const NestedBreakdownItem& item, ReportGroupBy parentGroupBy,
                    const QString& parentValue)
{
    const auto& nested = page.state().nested;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 2, 0, 2);
    QLayout* row = itemRow(page, item, QStringLiteral("%1 units • %2 orders").arg(item.quantity).arg(item.count), 12);
    // The parent's grouping and value go into the key along with the item's own, to tell apart
    // equal items under different parents.
    const QString itemKey = NestedBreakdownState::nestedItemKey(parentGroupBy, parentValue, item.key);
    const auto third = nested.expandedNestedItems.constFind(itemKey);
    QWidget* control = nullptr;
    if (third != nested.expandedNestedItems.cend()) {
        QToolButton* collapse = roundButton(kRemoveCircle, page.tr2("Collapse", "طي"), 16);
        collapse->setObjectName(QStringLiteral("collapseNestedButton"));
        QObject::connect(collapse, &QToolButton::clicked, &page, [p = &page, itemKey] { p->collapseNestedItem(itemKey); });
        control = collapse;
    } else {
        // The options depend on the item's own grouping, not its parent's. The item is copied into
        // the choice because the reference may no longer hold at the time of the click.
        control = expandMenu(page, NestedBreakdownState::nestedSecondaryOptions(item.groupBy), 16,
                             [p = &page, item, parentGroupBy, parentValue](ReportGroupBy g) {
                                 p->loadNestedNestedBreakdown(item, g, parentGroupBy, parentValue);
                             });
    }
    static_cast<QHBoxLayout*>(row)->addWidget(control);
    column->addLayout(row);
    if (third != nested.expandedNestedItems.cend())
        column->addWidget(nestedNestedSection(page, nested.nestedNestedLoading.value(itemKey, false), itemKey, *third));
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("nestedItem"));
    box->setLayout(column);
    return box;
}

}  // namespace

// The caller says whether the item is open, so expanded has to match what nestedSectionIfOpen
// finds for the same value and groupBy. Otherwise the icon and the section below would tell
// different stories.
QWidget* ReportTabs::expandButton(SalesReportPage& page, bool expanded, const QString& value, ReportGroupBy groupBy)
{
    if (expanded) {
        QToolButton* b = roundButton(kRemoveCircle, page.tr2("Collapse", "طي"), 20);
        b->setObjectName(QStringLiteral("collapseButton"));
        QObject::connect(b, &QToolButton::clicked, &page, [p = &page, groupBy, value] { p->collapseItem(groupBy, value); });
        return b;
    }
    return expandMenu(page, NestedBreakdownState::secondaryOptions(groupBy), 20,
                      [p = &page, groupBy, value](ReportGroupBy g) { p->loadNestedBreakdown(groupBy, value, g); });
}

// Returns null when no second grouping is chosen for this value, so the caller must test the
// result before adding it to a layout.
QWidget* ReportTabs::nestedSectionIfOpen(SalesReportPage& page, const QString& value, ReportGroupBy groupBy)
{
    const auto& nested = page.state().nested;
    const auto second = nested.selectedSecondary(groupBy, value);
    if (!second) return nullptr;
    return nestedSection(page, nested.isNestedLoading(groupBy, value), value, groupBy, *second);
}

QWidget* ReportTabs::nestedSection(SalesReportPage& page, bool loading, const QString& value, ReportGroupBy groupBy,
                                   ReportGroupBy second)
{
    const auto& nested = page.state().nested;
    const QColor primary = AppTheme::current().scheme.primary;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(10, 8, 10, 8);
    // Null means that no list is held for this grouping. It is treated like an empty list, and
    // neither matters while loading is set.
    const auto* items = nested.nestedBreakdown(groupBy, value, second);
    if (loading) {
        column->addWidget(ReportUi::spinner(20), 0, Qt::AlignHCenter);
    } else if (!items || items->empty()) {
        column->addWidget(noData(page), 0, Qt::AlignHCenter);
    } else {
        const QString cacheKey = NestedBreakdownState::nestedCacheKey(groupBy, value, second);
        const bool all = nested.nestedShowAll.value(cacheKey, false);
        auto* head = new QHBoxLayout;
        head->addWidget(ReportUi::icon(NestedBreakdownState::icon(second), primary, 16));
        head->addWidget(ReportUi::text(page.tr2("Grouped by", "مجمّع حسب") + QLatin1Char(' ') +
                                           NestedBreakdownState::displayName(second, page.isEnglish()),
                                       12, 600, primary),
                        1);
        column->addLayout(head);
        const int n = static_cast<int>(items->size());
        // groupBy and value travel down as the parent of each item, since the third level builds
        // its keys and its load requests from them.
        for (int i = 0; i < (all ? n : std::min(n, 10)); ++i) column->addWidget(nestedItem(page, (*items)[i], groupBy, value));
        if (n > 10)
            column->addWidget(moreOrLess(n, all, [p = &page, cacheKey](bool v) { p->setNestedShowAll(cacheKey, v); }, &page),
                              0, Qt::AlignHCenter);
    }
    auto* frame = new ReportFrame(ReportUi::withAlpha(primary, 12), QColor(), 8);
    frame->setObjectName(QStringLiteral("nestedSection"));
    frame->setLayout(column);
    return frame;
}

}  // namespace orvo
