// A row that starts a new line when the next item no longer fits: the
// table chips of a section and the detail panel's actions. Follows the
// parent's direction (right to left in Arabic). UI thread.
#pragma once

#include <QLayout>
#include <QList>

namespace orvo {

class WrapRowLayout : public QLayout {
public:
    explicit WrapRowLayout(QWidget* parent = nullptr, int gap = 8);
    ~WrapRowLayout() override;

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
};

}  // namespace orvo
