// The stock page's card list: pixel scrolling, the header of the group under
// the top edge drawn pinned there, a signal when the scroll comes within 200
// pixels of the end, and taps on a card's buttons or a group header. UI
// thread; a child of the stock page.
#pragma once

#include <QListView>

namespace orvo {

class WarehouseStockCardDelegate;

class WarehouseStockListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kLoadMoreThreshold = 200;

    explicit WarehouseStockListView(QWidget* parent = nullptr);
    void setCardDelegate(WarehouseStockCardDelegate* delegate);
    // The row of the header drawn pinned at the top; -1 when none is.
    [[nodiscard]] int pinnedHeaderRow() const;

signals:
    void nearEnd();
    void groupHeaderTapped(const QString& key);
    void adjustStockTapped(int productIndex);
    void quickTransferTapped(int productIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void verticalScrollbarValueChanged(int value) override;
    bool viewportEvent(QEvent* event) override;

private:
    WarehouseStockCardDelegate* delegate_ = nullptr;
};

}  // namespace orvo
