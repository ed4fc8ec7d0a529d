// The inventory's products area: one list view over the item model, painted
// by the card delegate as a grid of square cards or as rows under a column
// header, with the "Load More (N remaining)" button near the end, the column
// menu, and the taps, long presses and restore presses handed out as
// signals. By keys the arrows move a marked current product; Return, Enter
// or Space tap it, Shift+Return or the menu key long-press it. No widget per
// product. UI thread; owned by the inventory content.
#pragma once

#include "app/features/inventory/pages/inventory_card_delegate.h"

#include <QListView>
#include <QWidget>

class QPushButton;
class QTimer;
class QToolButton;

namespace orvo {

class InventoryProductModel;

class InventoryListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    InventoryListView(InventoryCardDelegate* delegate, QWidget* parent = nullptr);
    void setMode(InventoryViewMode mode);
    [[nodiscard]] InventoryViewMode mode() const { return mode_; }
    // Within 200 pixels of the end.
    [[nodiscard]] bool isNearEnd() const;

signals:
    void tapped(int row);
    void longPressed(int row);
    void restoreRequested(int row);
    void scrolledOrResized();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void updateGrid();
    [[nodiscard]] bool overRestore(const QModelIndex& index, const QPoint& point) const;

    InventoryCardDelegate* delegate_;
    InventoryViewMode mode_ = InventoryViewMode::grid;
    QTimer* longPress_;
    int pressedRow_ = -1;
    bool pressConsumed_ = false;
};

class InventoryGridView : public QWidget {
    Q_OBJECT
public:
    InventoryGridView(InventoryProductModel* model, ProductImageCache* images, QWidget* parent = nullptr);

    void setMode(InventoryViewMode mode);
    void setColumns(const QSet<ListViewColumn>& columns, bool multiSelect);
    [[nodiscard]] InventoryListView* view() const { return view_; }
    [[nodiscard]] QPushButton* loadMoreButton() const { return loadMore_; }
    [[nodiscard]] QWidget* header() const { return header_; }

signals:
    void tapped(int row);
    void longPressed(int row);
    void restoreRequested(int row);
    void columnsChanged(const QSet<ListViewColumn>& columns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLoadMore();
    void buildColumnMenu();
    static void warmUpListFonts(const QFont& base);

    InventoryProductModel* model_;
    InventoryCardDelegate* delegate_;
    InventoryListView* view_;
    QWidget* header_;
    QToolButton* columnButton_;
    QPushButton* loadMore_;
    QSet<ListViewColumn> columns_;
    bool multiSelect_ = false;
    bool columnsSet_ = false;
};

}  // namespace orvo
