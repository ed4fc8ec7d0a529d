// The cart sidebar's keys: a cashier at the keyboard chooses, edits and
// removes lines without the pointer.
#include "app/features/pos/widgets/cart_line_editor.h"
#include "app/features/pos/widgets/cart_order_actions.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/invoke_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace orvo {

bool CartSidebar::stepLine(int step)
{
    const CartLines& lines = inputs_.cart;
    if (lines.empty()) return false;
    const auto at = std::find(lines.begin(), lines.end(), expanded_);
    qsizetype index = 0;
    if (at == lines.end()) index = step > 0 ? 0 : qsizetype(lines.size()) - 1;
    else index = std::clamp<qsizetype>((at - lines.begin()) + step, 0, qsizetype(lines.size()) - 1);
    expanded_ = lines[std::size_t(index)];
    refreshLines();
    return true;
}

bool CartSidebar::handleKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // A hidden cart (the narrow till's closed overlay) takes only its open line's keys.
    const bool plain = event.type() == QEvent::KeyPress && modifiers == Qt::NoModifier && isVisible();
    if (!plain) return editor_ && editor_->handleKey(event);
    switch (event.key()) {
    case Qt::Key_Escape:
        if (actions_->isMenuOpen()) {
            actions_->setMenuOpen(false);
            return true;
        }
        if (!editor_) return false;
        toggleLine(expanded_);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A list or grid with the focus moves its own current item.
        if (!editor_ && qobject_cast<QAbstractItemView*>(QApplication::focusWidget())) return false;
        return stepLine(event.key() == Qt::Key_Down ? 1 : -1);
    case Qt::Key_Delete:
        if (!editor_ || !expanded_) return false;
        {
            const CartLine line = expanded_;
            expanded_.reset();
            invokeInput(inputs_.onRemoveItemCompletely, line);
        }
        return true;
    case Qt::Key_Q:
    case Qt::Key_D:
    case Qt::Key_P:
        // The line just scanned is the one a cashier means.
        if (!editor_ && !inputs_.cart.empty()) {
            expanded_ = inputs_.cart.back();
            refreshLines();
        }
        break;
    default: break;
    }
    return editor_ && editor_->handleKey(event);
}

}  // namespace orvo
