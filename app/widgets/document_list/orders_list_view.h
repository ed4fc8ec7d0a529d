// The card list of a document list: an OrdersProxyModel painted by an
// OrderCardDelegate, pixel scrolling, and in a grouped list the header of
// the group under the top edge kept pinned there (a tap on it folds the
// group). By keys the arrows move a marked current card; Return, Enter or
// Space tap it (a header folds its group), Shift+Return or the menu key
// long-press it. UI thread; a child of its page.
#pragma once

#include <QListView>

namespace orvo {

class OrderCardDelegate;

class OrdersListView : public QListView {
    Q_OBJECT
public:
    explicit OrdersListView(QWidget* parent = nullptr);

    static constexpr int kLoadMoreThreshold = 200;  // pixels before the end
    static constexpr int kLoadMoreDelayMs = 100;

    void setCardDelegate(OrderCardDelegate* delegate);
    // The pause before a load-more step (kLoadMoreDelayMs unless set).
    void setLoadMoreDelay(int ms) { loadMoreDelayMs_ = ms; }
    // A load-more step is scheduled and not yet run.
    [[nodiscard]] bool isLoadingMore() const { return loadingMore_; }
    // The row of the header drawn pinned at the top; -1 when none is.
    [[nodiscard]] int pinnedHeaderRow() const;

protected:
    // More rows come only from our own step, never at once at the very end.
    void verticalScrollbarValueChanged(int value) override;
    void paintEvent(QPaintEvent* event) override;
    // A narrow width can give a card a second row: heights follow the width.
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

signals:
    void loadingMoreChanged(bool loading);

private:
    void loadMoreIfNeeded();

    OrderCardDelegate* delegate_ = nullptr;
    bool loadingMore_ = false;
    int loadMoreDelayMs_ = kLoadMoreDelayMs;
};

}  // namespace orvo
