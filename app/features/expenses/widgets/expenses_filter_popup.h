// The floating panel under the expenses page's filter button: grouping on
// the left, sort direction and the deleted-view switch on the right. It keeps
// its own copy of the choices, marks a pick at once, reports every pick (the
// current one too) and never closes itself. Placed by the page, in the frame
// and width of the document lists' filter popup. UI thread; a popup window
// owned by the page, deleted when closed.
#pragma once

#include "app/features/expenses/models/expenses_proxy.h"

#include <QFrame>

#include <functional>

class QVBoxLayout;

namespace orvo {

struct ExpensesFilterCallbacks {
    std::function<void(ExpenseGroupingType)> onGroupingChanged;
    std::function<void(ExpenseSortOrder)> onSortOrderChanged;
    std::function<void(bool)> onShowDeletedChanged;
};

class ExpensesFilterPopup : public QFrame {
    Q_OBJECT
public:
    ExpensesFilterPopup(ExpenseGroupingType grouping, ExpenseSortOrder sortOrder, bool showDeleted,
                        ExpensesFilterCallbacks callbacks, bool english, QWidget* parent = nullptr);

    // The popup's left edge in the window's coordinates: under the button's
    // end edge (its start edge in right-to-left), kept 8 pixels inside the window.
    [[nodiscard]] static int leftEdge(const QRect& button, int windowWidth, Qt::LayoutDirection direction);

    [[nodiscard]] ExpenseGroupingType grouping() const { return grouping_; }
    [[nodiscard]] ExpenseSortOrder sortOrder() const { return sortOrder_; }
    [[nodiscard]] bool showDeleted() const { return showDeleted_; }
    // Taps an option by its label or tooltip, as a click does.
    bool choose(const QString& label);

private:
    void rebuild();
    void buildGrouping(QVBoxLayout* column);
    void buildSorting(QVBoxLayout* column);
    [[nodiscard]] QString t(const char* english, const char* arabic) const;

    ExpenseGroupingType grouping_;
    ExpenseSortOrder sortOrder_;
    bool showDeleted_;
    ExpensesFilterCallbacks callbacks_;
    bool english_;
};

}  // namespace orvo
