// The expenses card list: the document lists' card view (pixel scrolling,
// hover, batched layout) over an ExpensesProxy, with the header of the group
// under the top edge kept pinned there (a tap on it folds the group) and one
// paging step 50 ms after a scroll comes within 200 pixels of the end. Only
// scrolling pages: a short list keeps its indicator. By keyboard: Enter or
// Space opens a card or folds a header, F2 edits, Delete deletes, and the
// menu key (or Shift+F10) lists the card's actions with those keys.
// UI thread; a child of its page.
#pragma once

#include "app/widgets/document_list/orders_list_view.h"

namespace orvo {

class ExpenseCardDelegate;
class ExpensesProxy;

class ExpensesListView : public OrdersListView {
    Q_OBJECT
public:
    static constexpr int kStepDelayMs = 50;

    explicit ExpensesListView(ExpensesProxy* proxy, QWidget* parent = nullptr);

    [[nodiscard]] ExpenseCardDelegate* cardDelegate() const { return delegate_; }
    [[nodiscard]] bool isPaging() const { return paging_; }
    // The header row drawn pinned at the top; -1 when none is.
    [[nodiscard]] int pinnedRow() const;

protected:
    void verticalScrollbarValueChanged(int value) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showActionsMenu(const QString& id, int row);

    ExpensesProxy* proxy_;
    ExpenseCardDelegate* delegate_;
    bool paging_ = false;
};

}  // namespace orvo
