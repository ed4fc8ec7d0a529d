// A layout that lines its items up in rows and starts a new row when the
// next one no longer fits: the wrapping row of assignee pills. Follows the
// parent's direction (right to left in Arabic). UI thread.
#pragma once

#include <QLayout>
#include <QList>

namespace orvo {

class TaskPillFlowLayout : public QLayout {
public:
    explicit TaskPillFlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~TaskPillFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return int(items_.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items (when `apply`) and answers the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int gap_;
};

}  // namespace orvo
