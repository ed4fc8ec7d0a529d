// The line editor's small numpad: digits, point, sign and backspace keys and
// the three field buttons (quantity, price or cost, discount), four rows of
// four square keys. Drawn by itself, no child widgets, so the cart panel
// repaints it cheaply; assistive tools read each key as a button named for
// what it does, in the till's language. UI thread; owned by the line editor.
#pragma once

#include "app/features/pos/widgets/cart_line_editor_state.h"
#include "app/widgets/accessible_parts.h"

#include <QString>
#include <QWidget>

namespace orvo {

class Numpad : public QWidget, public AccessibleParts {
    Q_OBJECT
public:
    explicit Numpad(QWidget* parent = nullptr);

    void setState(CartLineEditorState::Mode mode, bool purchase, bool discountLocked, bool compact);
    // The key under a row and column (0-based), for the panel and for tests:
    // "1".."9", "0", ".", "+/-", "backspace", or the field buttons "qty", "price", "discount".
    [[nodiscard]] static QString keyAt(int row, int column);
    [[nodiscard]] QRect keyRect(const QString& key) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

    [[nodiscard]] QList<Part> accessibleParts() const override;
    void pressAccessiblePart(int index) override;

signals:
    void keyPressed(const QString& key);
    void modeChosen(orvo::CartLineEditorState::Mode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void press(const QString& key);
    [[nodiscard]] int gap() const { return compact_ ? 3 : 4; }
    [[nodiscard]] int side(int width) const;
    void paintKey(QPainter& p, const QRect& r, const QString& key) const;

    CartLineEditorState::Mode mode_ = CartLineEditorState::Mode::quantity;
    bool purchase_ = false;
    bool discountLocked_ = false;
    bool compact_ = false;
};

}  // namespace orvo
