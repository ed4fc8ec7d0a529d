// The rounded filter chip of the category bars: a pill with a small icon and
// the label; filled in the primary colour with white text when selected,
// else white with a light grey border and grey texts (the same in every
// theme), alone or drawn by the category bar with the others. UI thread.
#pragma once

#include "app/widgets/accessible_parts.h"

#include <QAbstractButton>
#include <QFont>
#include <QStaticText>

#include <algorithm>
#include <vector>

namespace orvo {

// A chip's label laid out in its face: as wide as in the bolder of the two
// weights, and shaped once.
struct ChipLabel {
    QString text;
    QFont font;
    int width = -1;
    QStaticText shaped;
};

[[nodiscard]] ChipLabel layOutChipLabel(const QFont& base, const QString& text, bool selected);
[[nodiscard]] inline QSize chipSize(const ChipLabel& label) { return {label.width + 14 + 18 + 6 + 14, 34}; }
// Draws the chip into box of screen, from a picture made once per label, size and look.
void paintChip(QPainter& screen, const QRect& box, const ChipLabel& label, bool selected, bool hovered, char16_t icon,
               bool rtl, double dpr);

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
    // The label laid out once for its text and font: a layout asks a chip's
    // size several times per pass.
    const ChipLabel& laidLabel() const;

    bool selected_;
    char16_t icon_;
    mutable ChipLabel laid_;
};

// The category bar: its chips drawn and hit in one widget (a widget per chip
// was most of the products view's first showing), wrapping onto further
// lines 8 pixels apart, mirrored right to left.
class CategoryChipBar : public QWidget, public AccessibleParts {
    Q_OBJECT
public:
    struct Chip {
        QString entry;
        QString label;
        bool selected = false;
        char16_t icon = 0;
    };
    explicit CategoryChipBar(QWidget* parent = nullptr);

    void setChips(std::vector<Chip> chips);
    [[nodiscard]] int count() const { return int(chips_.size()); }
    [[nodiscard]] const Chip& chip(int index) const { return chips_[std::size_t(index)].chip; }
    [[nodiscard]] QRect chipGeometry(int index) const { return chips_[std::size_t(index)].box; }
    // The chip under point, or -1.
    [[nodiscard]] int chipAt(const QPoint& point) const;
    // Each chip as assistive tools read it (the chosen one selected) and press it.
    [[nodiscard]] QList<AccessibleParts::Part> accessibleParts() const override;
    void pressAccessiblePart(int index) override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return place(width, false); }
    [[nodiscard]] QSize sizeHint() const override { return {400, heightForWidth(std::max(width(), 400))}; }

signals:
    // A chip clicked; the bar may be given new chips from here.
    void chosen(const QString& entry);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Placed {
        Chip chip;
        ChipLabel label;
        QRect box;
    };
    int place(int width, bool move) const;
    void layOut();
    void setHovered(int index);

    mutable std::vector<Placed> chips_;
    int hovered_ = -1;
    int pressed_ = -1;
};

// The Material code point of an icon name used by the inventory ("apps", "restaurant" ...).
[[nodiscard]] char16_t inventoryIconCode(const QString& name);

}  // namespace orvo
