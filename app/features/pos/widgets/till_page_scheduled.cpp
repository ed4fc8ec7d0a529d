#include "app/features/pos/widgets/till_page.h"

#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/services/order_stock_update_service.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/scheduled_orders_panel.h"
#include "app/features/pos/widgets/scheduled_orders_till.h"
#include "app/models/money_settings.h"

// The till's side of scheduled orders: the list its panel shows (loaded at
// start, each time the panel opens and when the file's orders change) and the
// documents completed from it.
namespace orvo {

void TillPage::buildScheduled()
{
    // A completed order is a sale of the session the till sells in, as its checkout's are.
    scheduled_ = new ScheduledOrdersTill(db_, *tabs_, this, [this]() -> std::optional<QString> {
        if (cash_ && cash_->openSession()) return cash_->openSession()->id;
        return std::nullopt;
    });
    scheduledPanel_ = new ScheduledOrdersPanel(content_);
    content_->setScheduledPanel(scheduledPanel_);
    connect(scheduled_, &ScheduledOrdersTill::changed, this, &TillPage::refreshScheduled);
    connect(scheduled_, &ScheduledOrdersTill::documentStored, this,
            [this](const ScheduledOrderService::Completed& done) {
                std::vector<Product> products = catalogue_.products();
                OrderStockUpdateService::applyTo(products, done.stock);
                catalogue_.setProducts(std::move(products));
                reloadWarehouseStock();
            });
    scheduled_->load();
}

void TillPage::refreshScheduled()
{
    if (!scheduledPanel_ || !scheduled_) return;
    ScheduledPanelInputs in;
    in.orders = scheduled_->orders();
    in.isLoading = scheduled_->isLoading();
    in.onLoad = [this] { scheduled_->load(); };
    in.onComplete = [this](const OrderEvent& order) { scheduled_->complete(order); };
    in.onCancel = [this](const OrderEvent& order) { scheduled_->cancel(order); };
    const MoneySettings money = MoneySettings::current();
    in.showTaxes = money.showTaxes;
    in.taxPercentage = money.taxPercentage;
    in.taxIncluded = money.taxIncluded;
    scheduledPanel_->setInputs(std::move(in));
}

bool TillPage::activeTabIsScheduled() const
{
    const CartTab tab = tabs_->active();
    return tab && tab->scheduledTime && *tab->scheduledTime > QDateTime::currentDateTime();
}

}  // namespace orvo
