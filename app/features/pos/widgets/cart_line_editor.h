// The editor drawn under the expanded cart line: the numpad, the line's note
// chip and, on a purchase order whose line cost differs from its product's,
// the button that stores that cost. It has no text field: keys from the
// numpad, or from the keyboard through the till's key chain, go straight to
// the line. UI thread; owned by the cart sidebar while its line is expanded.
#pragma once

#include "app/features/pos/widgets/cart_line_editor_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;
class QToolButton;

namespace orvo {

class Numpad;

struct CartLineEditorInputs {
    CartLineEditorContext context;
    CartLines cart;
    std::function<void(const CartLine&, double cost)> onSaveProductCost;
    std::function<void()> onEditNote;
    bool compact = false;
    int cornerRadius = 16;
};

class CartLineEditor : public QWidget {
    Q_OBJECT
public:
    CartLineEditor(CartLine line, CartLineEditorInputs inputs, QWidget* parent = nullptr);
    ~CartLineEditor() override;

    // A redraw of the panel: the fields follow the line.
    void setInputs(CartLineEditorInputs inputs);
    // A key-down from the till's key chain; true when used.
    [[nodiscard]] bool handleKey(const QKeyEvent& event);

    [[nodiscard]] const CartLine& line() const { return state_.line(); }
    [[nodiscard]] const CartLineEditorState& state() const { return state_; }
    [[nodiscard]] Numpad* numpad() const { return numpad_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildContent();
    void refresh();
    [[nodiscard]] CartLine currentLine() const;

    CartLineEditorInputs inputs_;
    CartLineEditorState state_;
    Numpad* numpad_ = nullptr;
    QToolButton* noteChip_ = nullptr;
    QToolButton* saveCost_ = nullptr;
    QLabel* notice_ = nullptr;
};

}  // namespace orvo
