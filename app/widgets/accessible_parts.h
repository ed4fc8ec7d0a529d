// What a widget that paints several controls of its own (a cart line's + and
// -, a bar of chips) gives assistive tools: each part a button with its name
// and place (a chip also whether it is the chosen one), pressed through the widget. A widget implements it beside QWidget; the
// program's accessibility factory (AccessibleNames) lists the parts as the
// widget's children. UI thread.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace orvo {

class AccessibleParts {
public:
    struct Part {
        QString name;
        QRect rect;  // in the widget's coordinates
        // For one of several choices (a chip): whether it is the chosen one.
        std::optional<bool> chosen = std::nullopt;
    };
    virtual ~AccessibleParts() = default;
    // The parts shown now, in reading order.
    [[nodiscard]] virtual QList<Part> accessibleParts() const = 0;
    // Presses the part at `index` of accessibleParts(), as a tap on it does.
    virtual void pressAccessiblePart(int index) = 0;
};

class AccessibleRowParts {
public:
    virtual ~AccessibleRowParts() = default;
    // The parts `row` shows now, in reading order; their rectangles in the
    // view's viewport coordinates.
    [[nodiscard]] virtual QList<AccessibleParts::Part> accessibleRowParts(int row) const = 0;
    // Presses the part at `index` of accessibleRowParts(row), as a click on it does.
    virtual void pressAccessibleRowPart(int row, int index) = 0;
};

}  // namespace orvo
