// Where each report item on show keeps its open/close control and its
// drill-down section, so opening, closing or filling one drill-down swaps
// those two widgets alone instead of rebuilding the tab. Owned by the page;
// UI thread.
#pragma once

#include "app/features/reports/services/sales_report_filters.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

class QBoxLayout;
class QWidget;

namespace orvo {

class SalesReportPage;

class ReportDrillDowns {
public:
    // Builds the control into `controlRow` and, when the item is open, its
    // section at the end of `column`; both belong to `card` of tab `tab`.
    void attach(SalesReportPage& page, int tab, QWidget* card, QBoxLayout* controlRow, QBoxLayout* column,
                ReportGroupBy groupBy, const QString& value);
    // The tab was built anew: its items went with it.
    void forgetTab(int tab);
    // These cards are leaving the tab.
    void forgetCards(const QSet<QWidget*>& cards);
    // Brings every item on show in line with the page's drill-down state.
    void sync(SalesReportPage& page);
    [[nodiscard]] int size() const { return static_cast<int>(slots_.size()); }

private:
    struct Slot {
        int tab = 0;
        QPointer<QWidget> card;
        QPointer<QBoxLayout> controlRow;
        QPointer<QBoxLayout> column;
        QPointer<QWidget> control;
        QPointer<QWidget> section;
        ReportGroupBy groupBy = ReportGroupBy::date;
        QString value;
        bool expanded = false;
        QString sectionKey;  // what the section on show was made from
    };

    // Names everything an open section shows, so one is made again only
    // when something in it changed.
    [[nodiscard]] static QString sectionKey(const SalesReportPage& page, const Slot& slot);

    static void replaceControl(SalesReportPage& page, Slot& slot, bool expanded);
    static void replaceSection(SalesReportPage& page, Slot& slot);

    std::vector<Slot> slots_;
};

}  // namespace orvo
