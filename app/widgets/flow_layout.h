// A layout that lines its items up in rows and starts a new row when the
// next one no longer fits (assignee pills, table chips, a panel's actions).
// Follows the parent's direction (right to left in Arabic). UI thread.
#pragma once

#include <QLayout>
#include <QList>

namespace orvo {

class FlowLayout : public QLayout {
public:
    // What the layout asks of its parent: the room of its widest item, or
    // one line of all its items (never narrower than the widest).
    enum class Asks { widestItem, oneLine };

    explicit FlowLayout(QWidget* parent = nullptr, int gap = 8, Asks asks = Asks::oneLine);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return int(items_.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items (when `apply`) and answers the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int gap_;
    Asks asks_;
};

}  // namespace orvo
