#include "app/features/pos/widgets/cart_order_actions.h"

namespace orvo {

CartOrderActions::CartOrderActions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartOrderActions"));
}

CartOrderActions::~CartOrderActions() = default;

void CartOrderActions::setInputs(CartOrderActionsInputs inputs)
{
    inputs_ = std::move(inputs);
}

}  // namespace orvo
