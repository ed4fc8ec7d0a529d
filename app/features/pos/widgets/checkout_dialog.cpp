#include "app/features/pos/widgets/checkout_dialog.h"

#include "app/features/pos/services/cart_totals.h"
#include "app/features/pos/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvo {

namespace {

constexpr char16_t kCheckoutReceiptIcon = 0xe8b0;  // receipt

QPushButton* checkoutButton(QWidget* parent, const char* name, const QString& text, bool primary = false)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (!primary) b->setProperty("variant", QStringLiteral("outlined"));
    return b;
}

}  // namespace

CheckoutDialog::CheckoutDialog(CartTab tab, QString orderNumber, QDateTime orderTime, Actions actions,
                               QWidget* parent)
    : QDialog(parent), tab_(std::move(tab)), orderNumber_(std::move(orderNumber)), orderTime_(std::move(orderTime)),
      actions_(std::move(actions))
{
    setObjectName(QStringLiteral("checkoutDialog"));
    setWindowTitle(tillText("Order Checkout", "إتمام الطلب"));
    setModal(true);
    setLayoutDirection(LocaleService::instance().layoutDirection());
    setMinimumSize(360, 450);
    resize(460, 600);
    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(kCheckoutReceiptIcon, AppTheme::current().scheme.primary, 24, devicePixelRatioF()));
    auto* title = new QLabel(tillText("Order Checkout", "إتمام الطلب") + QStringLiteral("  #") + orderNumber_, this);
    title->setObjectName(QStringLiteral("checkoutTitle"));
    title->setProperty("textStyle", QStringLiteral("titleMedium"));
    auto* close = checkoutButton(this, "checkoutClose", tillText("Close", "إغلاق"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(icon);
    head->addWidget(title, 1);
    head->addWidget(close);
    column->addLayout(head);

    receipt_ = new QPlainTextEdit(this);
    receipt_->setObjectName(QStringLiteral("checkoutReceipt"));
    receipt_->setReadOnly(true);
    receipt_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    receipt_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    column->addWidget(receipt_, 1);

    chips_ = new QLabel(this);
    chips_->setObjectName(QStringLiteral("checkoutChips"));
    chips_->setWordWrap(true);
    column->addWidget(chips_);

    auto* row = new QHBoxLayout;
    auto* customer = checkoutButton(this, "checkoutCustomer", tillText("Customer", "العميل"));
    auto* note = checkoutButton(this, "checkoutNote", tillText("Order Note", "ملاحظة الطلب"));
    auto* discount = checkoutButton(this, "checkoutDiscount", tillText("Discount", "الخصم"));
    auto* complete = checkoutButton(this, "checkoutComplete", tillText("Complete", "إتمام"), true);
    complete->setStyleSheet(QStringLiteral("QPushButton { background-color: #4CAF50; color: white; border: 2px solid #2E7D32; }"));
    connect(customer, &QPushButton::clicked, this, [this] { if (actions_.selectCustomer) actions_.selectCustomer(); });
    connect(note, &QPushButton::clicked, this, [this] { if (actions_.editNote) actions_.editNote(); });
    connect(discount, &QPushButton::clicked, this, [this] { if (actions_.editDiscount) actions_.editDiscount(); });
    connect(complete, &QPushButton::clicked, this, [this] {
        const auto done = actions_.complete;
        accept();
        if (done) done();
    });
    row->addWidget(customer);
    row->addWidget(note);
    row->addWidget(discount);
    column->addLayout(row);
    column->addWidget(complete);
    refresh();
}

QString CheckoutDialog::receiptText() const
{
    return receipt_->toPlainText();
}

void CheckoutDialog::refresh()
{
    const CartTotals totals = CartTotals::of(*tab_);
    QStringList lines;
    lines << tillText("Order", "الطلب") + QStringLiteral(" #") + orderNumber_;
    lines << orderTime_.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (tab_->customer) lines << tillText("Customer: ", "العميل: ") + tab_->customer->name;
    lines << QString(32, QLatin1Char('-'));
    for (const CartLine& line : tab_->cart) {
        lines << QStringLiteral("%1 x %2").arg(line->quantity).arg(line->product.name);
        lines << QStringLiteral("    %1").arg(CurrencyService::formatMainCurrency(line->unitPrice() * line->quantity));
    }
    lines << QString(32, QLatin1Char('-'));
    if (totals.totalDiscount > 0.0) lines << tillText("Line discounts: -", "خصومات المنتجات: -") + CurrencyService::formatMainCurrency(totals.totalDiscount);
    if (totals.orderDiscountAmount > 0.0) {
        lines << tillText("Order discount: -", "خصم الطلب: -") + CurrencyService::formatMainCurrency(totals.orderDiscountAmount);
    }
    lines << tillText("Total: ", "المجموع: ") + CurrencyService::formatMainCurrency(totals.grandTotal);
    if (tab_->orderNote) lines << tillText("Note: ", "ملاحظة: ") + *tab_->orderNote;
    receipt_->setPlainText(lines.join(QLatin1Char('\n')));

    QStringList chips;
    chips << (tab_->customer ? tab_->customer->name : tillText("No customer", "بدون عميل"));
    if (tab_->orderDiscountPercent && *tab_->orderDiscountPercent > 0.0) {
        chips << QString::number(qRound(*tab_->orderDiscountPercent)) + QLatin1Char('%');
    }
    chips_->setText(chips.join(QStringLiteral("  •  ")));
}

}  // namespace orvo

#include "moc_checkout_dialog.cpp"
