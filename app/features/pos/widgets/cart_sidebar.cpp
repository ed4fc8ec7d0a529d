#include "app/features/pos/widgets/cart_sidebar.h"

#include <QKeyEvent>

namespace orvo {

CartSidebar::CartSidebar(QWidget* parent) : QWidget(parent) {}

CartSidebar::~CartSidebar() = default;

void CartSidebar::setInputs(CartSidebarInputs inputs)
{
    inputs_ = std::move(inputs);
    update();
}

bool CartSidebar::handleKey(const QKeyEvent& /*event*/)
{
    return false;
}

bool CartSidebar::isLineEditorOpen() const
{
    return false;
}

}  // namespace orvo
