/*
 * Takes the payment of one total without blocking the till. The chosen method and the typed cash
 * go to CheckoutPaymentRules, whose answer holds a payment or, without one, a reason for refusal.
 * update() asks the rules after each change to keep the change due, the reason and the Confirm
 * button current. Confirming asks them again and passes the answer to settle(), the one place that
 * stores the payment and closes the dialog, so a cashier who backs out leaves it empty.
 */
#include "app/features/pos/widgets/checkout_payment_dialog.h"

#include "app/l10n/bidi_text.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/partial_payment_dialog.h"
#include "app/widgets/till_text.h"
#include "app/models/invoice.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace orvo {

namespace {

// The payment rules answer in English; the cashier reads them in the till's language.
QString refusalText(const QString& english)
{
    // The English text is the key and must equal the rules' wording letter for letter. A reason
    // not listed here, or reworded there, is shown in English.
    static const std::pair<const char*, const char*> kTexts[] = {
        {"Select a payment method", "اختر طريقة الدفع"},
        {"Enter the amount received", "أدخل المبلغ المستلم"},
        {"The amount received is less than the total", "المبلغ المستلم أقل من الإجمالي"},
        {"Enter an amount above 0", "أدخل مبلغاً أكبر من 0"},
        {"The amount is more than the total", "المبلغ أكبر من الإجمالي"},
    };
    for (const auto& [en, ar] : kTexts)
        if (english == QLatin1String(en)) return tillText(en, ar);
    return english;
}

}  // namespace

CheckoutPaymentDialog::CheckoutPaymentDialog(double total, QStringList methods, QWidget* parent)
    : QDialog(parent), total_(total), methods_(std::move(methods))
{
    setObjectName(QStringLiteral("checkoutPaymentDialog"));
    setWindowTitle(tillText("Payment", "الدفع"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* amount = new QLabel(tillText("Total: ", "المجموع: ") + figureInLine(CurrencyService::formatMainCurrency(total_), tillIsArabic()), this);
    amount->setObjectName(QStringLiteral("paymentTotal"));
    amount->setProperty("textStyle", QStringLiteral("titleMedium"));
    column->addWidget(amount);
    auto* box = new QWidget(this);
    buildMethods(box);
    column->addWidget(box);

    cashRow_ = new QWidget(this);
    auto* cash = new QHBoxLayout(cashRow_);
    cash->setContentsMargins(0, 0, 0, 0);
    tendered_ = new QLineEdit(cashRow_);
    tendered_->setObjectName(QStringLiteral("amountTendered"));
    tendered_->setPlaceholderText(tillText("Amount received", "المبلغ المستلم"));
    change_ = new QLabel(cashRow_);
    change_->setObjectName(QStringLiteral("changeDue"));
    cash->addWidget(tendered_, 1);
    cash->addWidget(change_);
    column->addWidget(cashRow_);
    // setText() emits textChanged again, so a corrected text comes through here a second time. The
    // comparison ends that loop as soon as the filter has nothing left to remove.
    connect(tendered_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString kept = PartialPaymentDialog::filterAmount(text);
        if (kept != text) tendered_->setText(kept);
        update();
    });

    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("paymentRefusal"));
    // The error red, lightened on the dark theme's ground until it reads.
    refusal_->setStyleSheet(QStringLiteral("color: %1;").arg(
        readableTone(QColor(0xD3, 0x2F, 0x2F), AppTheme::current().components.dialog.background).name()));
    column->addWidget(refusal_);

    auto* row = new QHBoxLayout;
    // Only the step that takes the money is filled.
    auto* partial = dialogButton(tillText("Partial Payment", "دفعة جزئية"), QStringLiteral("partialPayment"), this,
                                 QStringLiteral("outlined"));
    auto* cancel = dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("cancelPayment"), this);
    confirm_ = new QPushButton(tillText("Confirm", "تأكيد"), this);
    confirm_->setObjectName(QStringLiteral("confirmPayment"));
    confirm_->setDefault(true);
    connect(partial, &QPushButton::clicked, this, &CheckoutPaymentDialog::openPartialPayment);
    connect(confirm_, &QPushButton::clicked, this, [this] { (void)confirm(); });
    row->addWidget(partial);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm_);
    column->addLayout(row);
    // Needs the cash row, both labels and the Confirm button, so it runs after all of them exist.
    update();
    tendered_->setFocus();
}

// Preselects the first cash method, or the first method of all when none is cash. With an empty
// list nothing is selected.
void CheckoutPaymentDialog::buildMethods(QWidget* box)
{
    auto* list = new QVBoxLayout(box);
    list->setContentsMargins(0, 0, 0, 0);
    group_ = new QButtonGroup(this);
    QString preferred;
    for (const QString& m : methods_) {
        if (CheckoutPaymentRules::isCash(m)) {
            preferred = m;
            break;
        }
    }
    if (preferred.isEmpty() && !methods_.isEmpty()) preferred = methods_.first();
    // The position in methods_ is also the button's id; selectedMethod() and selectMethod() rely
    // on that to get from one to the other.
    for (int i = 0; i < methods_.size(); ++i) {
        auto* choice = new QRadioButton(methods_.at(i), box);
        choice->setObjectName(QStringLiteral("paymentMethod_%1").arg(i));
        choice->setChecked(methods_.at(i) == preferred);
        group_->addButton(choice, i);
        list->addWidget(choice);
    }
    // Connected after the first choice is set, because update() would otherwise run while the cash
    // row and the labels are still null. A switch toggles two buttons, one off and one on; only
    // the latter counts.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) update();
    });
}

// With no button checked the id is -1 and the result is an empty string, which update() and
// confirm() pass on to the rules.
QString CheckoutPaymentDialog::selectedMethod() const
{
    const int id = group_->checkedId();
    return id >= 0 && id < methods_.size() ? methods_.at(id) : QString();
}

// A method that was not offered is ignored and the selection stays. A new choice reaches update()
// through the group's signal.
void CheckoutPaymentDialog::selectMethod(const QString& method)
{
    const qsizetype i = methods_.indexOf(method);
    if (i >= 0) group_->button(static_cast<int>(i))->setChecked(true);
}

// Goes through textChanged like typing, so the amount filter and update() apply here too.
void CheckoutPaymentDialog::setTendered(const QString& text)
{
    tendered_->setText(text);
}

// Hides QWidget::update(): within this class a plain update() works out the answer anew and does
// not merely ask for a repaint.
void CheckoutPaymentDialog::update()
{
    const QString method = selectedMethod();
    const bool cash = CheckoutPaymentRules::isCash(method);
    cashRow_->setVisible(cash);
    // The typed amount is passed for cash only. Text left in the hidden field after switching to
    // another method must not count.
    const CheckoutPaymentAnswer answer =
        CheckoutPaymentRules::full(total_, method, cash ? tendered_->text() : QString());
    change_->setText(answer.payment && answer.payment->change > 0
                         ? tillText("Change: ", "الباقي: ") +
                               figureInLine(CurrencyService::formatMainCurrency(answer.payment->change), tillIsArabic())
                         : QString());
    refusal_->setText(answer.payment ? QString() : refusalText(answer.refusal));
    confirm_->setEnabled(answer.payment.has_value());
}

void CheckoutPaymentDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter held on the checkout repeats into this step: only a fresh press
    // confirms, never the repeats of the one that opened it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Accepting the event ends it here; passed on to QDialog, the repeat would press the default
    // button, Confirm.
    if (enter && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Works out the answer afresh instead of trusting the button's state, since callers can confirm
// without the button.
bool CheckoutPaymentDialog::confirm()
{
    const QString method = selectedMethod();
    const CheckoutPaymentAnswer answer = CheckoutPaymentRules::full(
        total_, method, CheckoutPaymentRules::isCash(method) ? tendered_->text() : QString());
    return settle(answer);
}

// Uses the given method and amount; the selection and the cash field of this dialog play no part.
bool CheckoutPaymentDialog::confirmPartial(double amount, const QString& method)
{
    return settle(CheckoutPaymentRules::partial(total_, amount, method));
}

// A refused answer shows its reason and keeps the dialog open; an accepted
// one is kept and closes it.
bool CheckoutPaymentDialog::settle(const CheckoutPaymentAnswer& answer)
{
    if (!answer.payment) {
        refusal_->setText(refusalText(answer.refusal));
        return false;
    }
    // Stored before accept(), because that emits finished and the handler in
    // showCheckoutPaymentDialog() reads payment() right then.
    payment_ = answer.payment;
    accept();
    return true;
}

void CheckoutPaymentDialog::openPartialPayment()
{
    // Filled in only as far as the partial payment dialog is told about this order: the total,
    // nothing paid yet, and the number if one was set.
    Invoice pending;
    pending.total = total_;
    pending.amountPaid = 0.0;
    if (!orderNumber_.isEmpty()) pending.orderNumber = orderNumber_;
    // Becomes null when this dialog is destroyed, so a late answer is dropped instead of reaching
    // a deleted object.
    const QPointer<CheckoutPaymentDialog> self(this);
    auto* dialog = new PartialPaymentDialog(pending, [self](double amount, const QString& method,
                                                            const std::optional<QString>&) {
        if (self) (void)self->confirmPartial(amount, method);
    }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

CheckoutPaymentDialog* showCheckoutPaymentDialog(QWidget* parent, double total, const QStringList& methods,
                                                 std::function<void(std::optional<CheckoutPayment>)> onResult)
{
    auto* dialog = new CheckoutPaymentDialog(total, methods, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With the parent as context the connection ends when the parent is destroyed, and `onResult`
    // is not called after that. The dialog can still be read in the handler, as deletion on close
    // waits for the event loop.
    QObject::connect(dialog, &QDialog::finished, parent ? static_cast<QObject*>(parent) : dialog,
                     [dialog, onResult = std::move(onResult)](int) {
        if (onResult) onResult(dialog->payment());
    });
    dialog->open();
    // The dialog deletes itself on closing, so the caller may set it up through this pointer but
    // must neither delete it nor use it afterwards.
    return dialog;
}

}  // namespace orvo

#include "moc_checkout_payment_dialog.cpp"
