// The rounded filter chip of the category bars: a pill with a small icon and
// the label; filled in the primary colour with white text when selected,
// else white with a light grey border and grey texts (the same in every
// theme). UI thread; owned by its bar.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QStaticText>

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
    [[nodiscard]] QFont labelFont() const;
    // The label laid out once for its text and font: the chip bar asks each
    // chip's size several times per layout pass and paints them all at once.
    void layOutLabel() const;

    bool selected_;
    char16_t icon_;
    mutable QString laidFor_;
    mutable QFont laidFont_;
    mutable QStaticText label_;
    mutable int labelWidth_ = -1;
};

// The Material code point of an icon name used by the inventory ("apps", "restaurant" ...).
[[nodiscard]] char16_t inventoryIconCode(const QString& name);

}  // namespace orvo
