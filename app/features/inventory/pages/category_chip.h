// The rounded filter chip of the category bars: a pill with a small icon and
// the label; filled in the primary colour with white text when selected,
// else white with a light grey border and grey texts (the same in every
// theme). UI thread; owned by its bar.
#pragma once

#include <QAbstractButton>

namespace orvo {

class CategoryChip : public QAbstractButton {
    Q_OBJECT
public:
    CategoryChip(const QString& label, bool isSelected, char16_t icon, QWidget* parent = nullptr);

    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] char16_t iconCode() const { return icon_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    char16_t icon_;
};

// The Material code point of an icon name used by the inventory ("apps", "restaurant" ...).
[[nodiscard]] char16_t inventoryIconCode(const QString& name);

}  // namespace orvo
