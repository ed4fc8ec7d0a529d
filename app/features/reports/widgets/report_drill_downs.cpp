/*
 * Keeps a list of slots, one per attached report item, and compares what each slot last showed
 * with the page's drill-down state. attach() builds the widgets and records the slot, sync() swaps
 * the control or section that no longer matches, and the two forget calls drop slots. The slots
 * hold widgets and layouts through QPointer, so one deleted along with its tab reads as null here.
 * Callers change the page's state first and then call sync().
 */
#include "app/features/reports/widgets/report_drill_downs.h"

#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/sales_report_page.h"

#include <QBoxLayout>
#include <QWidget>

#include <algorithm>

namespace orvo {

namespace {

// Out of the layout at once; deleted after the event that replaced it, which
// may be a click on one of its own buttons.
void retire(QBoxLayout* layout, QWidget* widget)
{
    if (!widget) return;
    if (layout) layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

}  // namespace

void ReportDrillDowns::attach(SalesReportPage& page, int tab, QWidget* card, QBoxLayout* controlRow,
                              QBoxLayout* column, ReportGroupBy groupBy, const QString& value)
{
    Slot slot;
    slot.tab = tab;
    slot.card = card;
    slot.controlRow = controlRow;
    slot.column = column;
    slot.groupBy = groupBy;
    slot.value = value;
    // The open flag and section key stored here are the baseline for sync(); without them its
    // first pass would build both widgets again.
    slot.expanded = page.state().nested.isItemExpanded(groupBy, value);
    slot.control = ReportTabs::expandButton(page, slot.expanded, value, groupBy);
    controlRow->addWidget(slot.control);
    slot.section = ReportTabs::nestedSectionIfOpen(page, value, groupBy);
    if (slot.section) {
        column->addWidget(slot.section);
        slot.sectionKey = sectionKey(page, slot);
    }
    slots_.push_back(std::move(slot));
}

void ReportDrillDowns::forgetTab(int tab)
{
    // Drops the records without touching the widgets, which belong to their parents.
    std::erase_if(slots_, [tab](const Slot& s) { return s.tab == tab; });
}

void ReportDrillDowns::forgetCards(const QSet<QWidget*>& cards)
{
    // Slots whose card is already destroyed go too, whether or not the set names them.
    std::erase_if(slots_, [&cards](const Slot& s) { return !s.card || cards.contains(s.card.data()); });
}

void ReportDrillDowns::sync(SalesReportPage& page)
{
    const auto& nested = page.state().nested;
    for (Slot& slot : slots_) {
        if (!slot.card || !slot.controlRow || !slot.column) continue;
        const bool expanded = nested.isItemExpanded(slot.groupBy, slot.value);
        if (expanded != slot.expanded || !slot.control) replaceControl(page, slot, expanded);
        // Closing gets no new section from replaceSection(). The old key stays behind, but the
        // null section forces a build on reopening.
        if (!expanded && slot.section) {
            replaceSection(page, slot);
        } else if (expanded) {
            QString key = sectionKey(page, slot);
            if (key != slot.sectionKey || !slot.section) {
                replaceSection(page, slot);
                slot.sectionKey = std::move(key);
            }
        }
    }
}

// Joins the state into one comparable text. Three received items, not loading and not showing all,
// give the cache key followed by "|0|0|3"; when loading starts the first 0 turns to 1 and the
// section is rebuilt.
QString ReportDrillDowns::sectionKey(const SalesReportPage& page, const Slot& slot)
{
    const auto& n = page.state().nested;
    const auto second = n.selectedSecondary(slot.groupBy, slot.value);
    if (!second) return {};
    const QString cacheKey = NestedBreakdownState::nestedCacheKey(slot.groupBy, slot.value, *second);
    QString key = cacheKey + QStringLiteral("|%1|%2")
                                 .arg(int(n.isNestedLoading(slot.groupBy, slot.value)))
                                 .arg(int(n.nestedShowAll.value(cacheKey, false)));
    const auto* items = n.nestedBreakdown(slot.groupBy, slot.value, *second);
    if (!items) return key + QStringLiteral("|none");
    key += QStringLiteral("|%1").arg(items->size());
    for (const auto& item : *items) {
        const QString itemKey = NestedBreakdownState::nestedItemKey(slot.groupBy, slot.value, item.key);
        const auto third = n.expandedNestedItems.constFind(itemKey);
        // Items without an open third level add nothing beyond the count above.
        if (third == n.expandedNestedItems.cend()) continue;
        const QString inner = NestedBreakdownState::nestedNestedCacheKey(itemKey, *third);
        const auto received = n.nestedNestedBreakdownCache.constFind(inner);
        // -1 means no third-level answer yet, 0 an answer with no rows, so the arrival of an empty
        // result still changes the key.
        key += QStringLiteral("|%1:%2:%3:%4")
                   .arg(inner)
                   .arg(int(n.nestedNestedLoading.value(itemKey, false)))
                   .arg(int(n.nestedNestedShowAll.value(inner, false)))
                   .arg(received == n.nestedNestedBreakdownCache.cend() ? -1 : int(received->size()));
    }
    return key;
}

void ReportDrillDowns::replaceControl(SalesReportPage& page, Slot& slot, bool expanded)
{
    QWidget* fresh = ReportTabs::expandButton(page, expanded, slot.value, slot.groupBy);
    if (slot.control) {
        // The layout hands back the old widget's item for us to delete.
        delete slot.controlRow->replaceWidget(slot.control, fresh);
        // No layout is passed because replaceWidget() has already taken the old control out.
        retire(nullptr, slot.control);
    } else {
        slot.controlRow->addWidget(fresh);
    }
    fresh->show();
    slot.control = fresh;
    slot.expanded = expanded;
}

void ReportDrillDowns::replaceSection(SalesReportPage& page, Slot& slot)
{
    // On a first opening there is no old section, and retire() returns at once.
    retire(slot.column, slot.section);
    slot.section = ReportTabs::nestedSectionIfOpen(page, slot.value, slot.groupBy);
    if (!slot.section) return;
    slot.column->addWidget(slot.section);
    slot.section->show();
}

}  // namespace orvo
