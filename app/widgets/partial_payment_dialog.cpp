#include "app/widgets/partial_payment_dialog.h"

#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace orvo {

namespace {

QVBoxLayout* columnOf(QDialog* dialog)
{
    return static_cast<QVBoxLayout*>(dialog->layout());
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QStringLiteral("labelLarge"));
    return label;
}

}  // namespace

const QStringList& PartialPaymentDialog::paymentMethods()
{
    static const QStringList methods{QStringLiteral("Cash"),          QStringLiteral("Credit Card"),
                                     QStringLiteral("Debit Card"),    QStringLiteral("Bank Transfer"),
                                     QStringLiteral("Check"),         QStringLiteral("Other")};
    return methods;
}

QString PartialPaymentDialog::filterAmount(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return leading.match(text).captured(0);
}

PartialPaymentDialog::PartialPaymentDialog(const Invoice& invoice, PaymentAdded onPaymentAdded, QWidget* parent)
    : PartialPaymentDialog(invoice, invoice.total - invoice.amountPaid, std::move(onPaymentAdded), parent)
{
}

PartialPaymentDialog::PartialPaymentDialog(const Invoice& invoice, double owed, PaymentAdded onPaymentAdded,
                                           QWidget* parent)
    : QDialog(parent), onPaymentAdded_(std::move(onPaymentAdded)), remaining_(owed)
{
    setObjectName(QStringLiteral("partialPaymentDialog"));
    // Its texts are English in both languages: laid out as English reads,
    // the currency beside the amount and each label before its figure.
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(QStringLiteral("Add Payment - Order #") + invoice.number());
    setModal(true);
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("partialPaymentTitle"));
    title->setProperty("textStyle", QStringLiteral("titleLarge"));
    column->addWidget(title);
    buildSummary(invoice);
    buildAmountField();
    buildMethodAndNotes();
    buildQuickAmounts();
    buildActions();
    onAmountEdited(amount_->text());
}

void PartialPaymentDialog::buildSummary(const Invoice& invoice)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("paymentSummary"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    auto* heading = new QLabel(QStringLiteral("Payment Summary"), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 2);
    const auto addRow = [&](int row, const QString& label, double amount, const QString& name) {
        auto* key = new QLabel(label, panel);
        auto* value = new QLabel(CurrencyService::formatMainCurrency(amount), panel);
        value->setObjectName(name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(key, row, 0);
        grid->addWidget(value, row, 1);
        return std::pair{key, value};
    };
    addRow(1, QStringLiteral("Total Amount:"), invoice.total, QStringLiteral("summaryTotal"));
    addRow(2, QStringLiteral("Amount Paid:"), invoice.amountPaid, QStringLiteral("summaryPaid"));
    // 1 px in the theme's divider colour (a plain frame line is black in every theme).
    auto* divider = new QFrame(panel);
    divider->setObjectName(QStringLiteral("summaryDivider"));
    divider->setProperty("role", QStringLiteral("divider"));
    divider->setFixedHeight(1);
    grid->addWidget(divider, 3, 0, 1, 2);
    const auto [key, value] = addRow(4, QStringLiteral("Remaining Balance:"), remaining_,
                                     QStringLiteral("summaryRemaining"));
    // Owed money in the error colour; settled in the primary colour.
    const bool owed = remaining_ > 0;
    // Darkened or lightened as far as it takes to read on the dialog.
    const QColor tone = readableTone(owed ? AppTheme::current().scheme.error : AppTheme::current().scheme.primary,
                                     AppTheme::current().components.dialog.background);
    for (QLabel* label : {key, value}) {
        label->setFont(bold);
        label->setProperty("tone", owed ? QStringLiteral("error") : QStringLiteral("primary"));
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(tone.name()));
    }
    columnOf(this)->addWidget(panel);
}

void PartialPaymentDialog::buildAmountField()
{
    columnOf(this)->addWidget(fieldLabel(QStringLiteral("Payment Amount"), this));
    auto* row = new QHBoxLayout;
    // The amount is in the main currency, marked as its figures are written:
    // "$ " before dollars, the code after any other ("443000.00 LBP").
    const QString currency = CurrencyService::mainCurrency();
    const bool dollars = currency == QLatin1String("USD");
    auto* unit = new QLabel(dollars ? QStringLiteral("$ ") : currency, this);
    unit->setObjectName(dollars ? QStringLiteral("amountPrefix") : QStringLiteral("amountSuffix"));
    amount_ = new QLineEdit(QString::number(remaining_, 'f', 2), this);
    amount_->setObjectName(QStringLiteral("paymentAmount"));
    amount_->setPlaceholderText(QStringLiteral("Enter payment amount"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The balance is offered marked: the first key of another amount replaces it.
    amount_->selectAll();
    connect(amount_, &QLineEdit::textEdited, this, &PartialPaymentDialog::onAmountEdited);
    if (dollars) row->addWidget(unit);
    row->addWidget(amount_, 1);
    if (!dollars) row->addWidget(unit);
    columnOf(this)->addLayout(row);
}

void PartialPaymentDialog::buildMethodAndNotes()
{
    columnOf(this)->addWidget(fieldLabel(QStringLiteral("Payment Method"), this));
    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("paymentMethod"));
    method_->addItems(paymentMethods());
    method_->setCurrentIndex(0);
    columnOf(this)->addWidget(method_);

    columnOf(this)->addWidget(fieldLabel(QStringLiteral("Notes (Optional)"), this));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("paymentNotes"));
    notes_->setPlaceholderText(QStringLiteral("Add any notes about this payment"));
    // Two lines high, inside the theme's field padding.
    const int line = QFontMetrics(notes_->font()).lineSpacing();
    notes_->setFixedHeight(2 * line + 2 * int(notes_->document()->documentMargin()) +
                           2 * AppTheme::current().components.input.padding);
    columnOf(this)->addWidget(notes_);
}

void PartialPaymentDialog::buildQuickAmounts()
{
    columnOf(this)->addWidget(fieldLabel(QStringLiteral("Quick Amounts"), this));
    auto* row = new QHBoxLayout;
    for (const auto& [label, fraction] : {std::pair{"25%", 0.25}, std::pair{"50%", 0.5}, std::pair{"75%", 0.75}}) {
        auto* chip = new QPushButton(QString::fromLatin1(label), this);
        chip->setObjectName(QStringLiteral("quickAmount") + QString::fromLatin1(label).chopped(1));
        chip->setProperty("variant", QStringLiteral("outlined"));
        connect(chip, &QPushButton::clicked, this, [this, f = fraction] { applyQuickAmount(f); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    columnOf(this)->addLayout(row);
}

void PartialPaymentDialog::buildActions()
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("partialPaymentCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    add_ = new QPushButton(QStringLiteral("Add Payment"), this);
    add_->setObjectName(QStringLiteral("addPayment"));
    // Return in the amount field adds the payment, not the first quick amount.
    add_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, &PartialPaymentDialog::addPayment);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(add_);
    columnOf(this)->addLayout(actions);
}

void PartialPaymentDialog::onAmountEdited(const QString& text)
{
    const QString kept = filterAmount(text);
    if (kept != text) {
        const int cursor = std::min(amount_->cursorPosition(), int(kept.size()));
        amount_->setText(kept);
        amount_->setCursorPosition(cursor);
    }
    add_->setEnabled(canAddPayment());
}

double PartialPaymentDialog::typedAmount() const
{
    bool ok = false;
    const double value = amount_->text().toDouble(&ok);
    return ok ? value : 0.0;
}

bool PartialPaymentDialog::canAddPayment() const
{
    const double amount = typedAmount();
    // A cent over is allowed; the slack absorbs the binary form of amounts
    // such as 50.01 - 0.1, so the cent over is never refused by a rounding.
    constexpr double kSlack = 1e-9;
    return amount > 0 && amount <= remaining_ + 0.01 + kSlack;
}

void PartialPaymentDialog::addPayment()
{
    if (!canAddPayment()) return;
    const QString trimmed = notes_->toPlainText().trimmed();
    const std::optional<QString> notes = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (onPaymentAdded_) onPaymentAdded_(typedAmount(), method_->currentText(), notes);
    accept();
}

void PartialPaymentDialog::applyQuickAmount(double fraction)
{
    amount_->setText(QString::number(remaining_ * fraction, 'f', 2));
    add_->setEnabled(canAddPayment());
}

}  // namespace orvo

#include "moc_partial_payment_dialog.cpp"
