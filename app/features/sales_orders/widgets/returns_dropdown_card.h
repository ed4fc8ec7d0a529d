// The tab-like card at the end of a type-tab row that holds the two return
// kinds (sales returns, credit notes) and opens a small list of them under
// itself; a wide form with a caption and an icon-only compact form. UI
// thread; a child of its tab row, owning its open list.
#pragma once

#include "app/models/order_type.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;

namespace orvo {

class ReturnsDropdownCard : public QWidget {
    Q_OBJECT
public:
    explicit ReturnsDropdownCard(QWidget* parent = nullptr);

    void setSelectedType(std::optional<OrderType> type);  // active for either return kind
    void setCompact(bool compact);
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool isCompact() const { return compact_; }
    // The label of the selected return kind, or empty.
    [[nodiscard]] QString selectedItemName() const;

    // Opens the list, replacing one that is open.
    void openDropdown();
    void closeDropdown();
    [[nodiscard]] QFrame* dropdown() const { return dropdown_; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void selected(OrderType type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void nameForAssistiveTools();
    [[nodiscard]] QColor accent() const;

    std::optional<OrderType> selectedType_;
    bool compact_ = false;
    bool hovered_ = false;
    QPointer<QFrame> dropdown_;
};

}  // namespace orvo
