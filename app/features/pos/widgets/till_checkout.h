// The checkout step of the till: the cash-session and table rules, the
// number the sale will most likely get, the checkout dialog on the active
// tab (for a new POS or sales order, then the payment step; for a new
// delivery order, the delivery details form), and then the completion
// service, which takes and stores the real number that Print & Complete
// prints. The till page calls run() when the cashier places the order.
// UI thread; the till owns the tabs, the completion service and the file,
// which must outlive an open checkout.
#pragma once

#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/checkout_rules.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/receipt.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/unavailable_lines_prompt.h"
#include "app/models/contact.h"

#include <QDateTime>
#include <QPointer>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

class AppDatabase;

class TillCheckout {
public:
    struct Context {
        AppDatabase* db = nullptr;
        CartTabs* tabs = nullptr;
        OrderCompletionService* completion = nullptr;
        TillState till;
        std::vector<Contact> contacts;
        // A rule refused the order (the till opens its cash session dialog
        // for needsPosSession); the message is already shown.
        std::function<void(const CheckoutRefusal&)> onRefused;
        // The cashier's answer to lines of products no longer offered: the
        // till changes the tab's cart (removes them, or sells them as custom
        // lines) and shows it; the order is then placed again.
        std::function<void(const CartTab&, UnavailableLinesChoice)> settleUnavailable;
        // The dialog changed the tab (customer, note, discount, kitchen flag):
        // the till redraws its cart behind it.
        std::function<void()> onTabEdited;
        // The sale was stored (or failed): the till refreshes its catalogue.
        std::function<void(const CompletionResult&)> onFinished;
        // Confirms a tab whose scheduled time is still ahead: the order is kept
        // for that time under the number shown instead of being completed now.
        std::function<void(const QString& number, const QDateTime& when)> schedule;
        // The name of a restaurant table for the receipt; none when unknown.
        std::function<std::optional<QString>(const QString& tableId)> tableName;
    };

    // Opens the checkout over `parent` for the active tab, or refuses it by
    // the rules; answers the dialog (nullptr when refused).
    static CheckoutDialog* run(QWidget* parent, Context context);
    // The quick order: the same rules, then the active tab is completed at
    // once without the dialog. False when a rule refused it.
    static bool completeNow(QWidget* parent, Context context);
    // Said beside a till sale made with no cash session open (the business
    // does not require one): its cash is in no drawer's count.
    [[nodiscard]] static std::optional<QString> noDrawerNotice(const CartSession& tab, const TillState& till);

private:
    [[nodiscard]] static CheckoutDialog::Actions actionsFor(QWidget* parent, const std::shared_ptr<Context>& shared,
                                                            const CartTab& tab, CheckoutDialog* dialog);
    // `retry` places the order again once the cashier settled what a rule asked.
    [[nodiscard]] static bool passesRules(QWidget* parent, const CartTab& tab, const Context& context,
                                          std::function<void()> retry);
    // `receipt`, when given, is printed once the sale is stored, under the
    // number the stored document got.
    static void complete(QWidget* parent, const Context& context, const CartTab& tab, CompletionRequest request,
                         std::optional<Receipt> receipt = std::nullopt);
    // A new POS or sales order asks how it is paid first; backing out of
    // the payment step leaves the tab as it was.
    static void payAndComplete(QWidget* parent, const Context& context, const CartTab& tab, CompletionRequest request,
                               std::optional<Receipt> receipt);
    // A new delivery order needs a customer with an address and the details
    // form; the sale is stored once the form answers.
    static void completeDelivery(QWidget* parent, const Context& context, const CartTab& tab,
                                 CompletionRequest request, std::optional<Receipt> receipt);
    // True when the sale was stored.
    static bool store(QWidget* parent, const Context& context, const CartTab& tab, CompletionRequest request,
                      std::optional<Receipt> receipt);
    // Prints `receipt` and says how it went; a cancelled dialog says nothing.
    static void printReceipt(QWidget* parent, const Receipt& receipt, bool preview);
    [[nodiscard]] static QStringList paymentMethods(const Context& context, OrderType type);
};

}  // namespace orvo
