// Cards side by side in cells of equal width and one common height, a thin
// vertical line between neighbours and a divider below the row. One cell
// takes the whole width. UI thread.
#pragma once

#include <QList>
#include <QWidget>

namespace orvo {

class SettingsRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsRow(const QList<QWidget*>& cells, QWidget* parent = nullptr);

    [[nodiscard]] const QList<QWidget*>& cells() const { return cells_; }
    // The vertical lines between cells.
    [[nodiscard]] int separatorCount() const { return separators_; }

private:
    QList<QWidget*> cells_;
    int separators_ = 0;
};

}  // namespace orvo
