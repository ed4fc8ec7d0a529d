/*
 * Asks for a discount on the whole order, either as a percentage or as the final amount the
 * customer will pay, and in both cases answers with a percentage. The constructor builds the rows
 * from top to bottom and then calls refresh(), which brings tabs, fields, error and summary in
 * line with percentageMode_, workingPercent_ and errorText_. Edits update that state and call
 * refresh() again. apply() either leaves a message and stays open or goes through finishWith(),
 * which stores the answer and closes. The dialog does not touch the cart.
 */
#include "app/features/pos/widgets/order_discount_dialog.h"

#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"

#include "app/data/data_service/document_data_service.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_colors.h"
#include "app/theme/app_theme.h"
#include "app/utils/percent_text.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include <cmath>

namespace orvo {

namespace {

// Gives the colour as #AARRGGBB for a style sheet; an alpha of 0.4 becomes the leading 66. The
// plain name() would drop the alpha and paint the colour solid.
QString discountTint(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}

}  // namespace

// Totals the cart with the money settings' tax, either as it stands or as if no line had a
// discount of its own.
double OrderDiscountDialog::discountBase(const CartSession& tab, const MoneySettings& money,
                                         bool withoutLineDiscounts)
{
    std::vector<InvoiceLine> lines;
    lines.reserve(tab.cart.size());
    for (const CartLine& line : tab.cart) {
        // Works on a copy, so dropping the line discount for this sum leaves the cart's own line
        // as it was.
        CartItem copy = *line;
        if (withoutLineDiscounts) copy.discountPercent.reset();
        lines.push_back(copy.toInvoiceLine(tab.orderType, money));
    }
    return DocumentDataService::computeTotals(lines, std::nullopt, money.taxPercentage, money.taxIncluded).total;
}

std::optional<double> OrderDiscountDialog::readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Writes the fewest digits that still read back as the same number, so a pre-filled percentage
// applied untouched comes back unchanged. Whole numbers gain a decimal: 10 becomes "10.0", while
// 12.5 stays "12.5".
QString OrderDiscountDialog::percentText(double percent)
{
    QString text = QString::number(percent, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

OrderDiscountDialog::OrderDiscountDialog(OrderDiscountInputs inputs, QWidget* parent)
    : QDialog(parent), inputs_(inputs)
{
    setObjectName(QStringLiteral("orderDiscountDialog"));
    setWindowTitle(tillText("Order Discount", "خصم الطلب"));
    setModal(true);
    setMinimumWidth(380);
    setLayoutDirection(LocaleService::instance().layoutDirection());
    // The column must exist before the build steps, since each fetches it through layout() and
    // adds its rows at the end; their order is the order on screen. refresh() comes last because
    // it uses widgets from several of them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    buildHeader();
    buildModeSwitch();
    buildFields();
    buildNotes();
    buildActions();
    refresh();
}

void OrderDiscountDialog::buildHeader()
{
    const DialogTitleRow head = dialogTitleRow(this, till_icon::localOffer, 22, tillText("Order Discount", "خصم الطلب"),
                                               QStringLiteral("titleLarge"));
    head.icon->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 8px; padding: 6px; }")
                                 .arg(discountTint(AppTheme::current().scheme.primary, 0.12)));
    static_cast<QVBoxLayout*>(layout())->addLayout(head.row);
}

void OrderDiscountDialog::buildModeSwitch()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    percentTab_ = new QPushButton(tillText("Percentage", "النسبة المئوية"), this);
    percentTab_->setObjectName(QStringLiteral("discountModePercentage"));
    amountTab_ = new QPushButton(tillText("Final Amount", "المبلغ النهائي"), this);
    amountTab_->setObjectName(QStringLiteral("discountModeFinalAmount"));
    for (auto* tab : {percentTab_, amountTab_}) {
        tab->setCheckable(true);
        // Push buttons in a dialog react to Enter by default. Turning that off keeps Enter in a
        // field from switching the mode.
        tab->setAutoDefault(false);
        row->addWidget(tab, 1);
    }
    // A click toggles a checkable button by itself, and the two tabs share no button group.
    // refresh() sets both checks again, so clicking the tab already chosen leaves it checked.
    connect(percentTab_, &QPushButton::clicked, this, [this] { setPercentageMode(true); });
    connect(amountTab_, &QPushButton::clicked, this, [this] { setPercentageMode(false); });
    static_cast<QVBoxLayout*>(layout())->addLayout(row);

    auto* total = new QLabel(this);
    total->setObjectName(QStringLiteral("discountCurrentTotal"));
    // The label holds markup to colour the figure, so the formatted amount is escaped before it
    // goes in.
    total->setText(tillText("Current Total:", "المجموع الحالي:") + QLatin1Char(' ') +
                   QStringLiteral("<b style='color:%1'>%2</b>")
                       .arg(AppTheme::current().scheme.primary.name(),
                            figureInLine(CurrencyService::formatMainCurrency(inputs_.currentTotal), tillIsArabic())
                                .toHtmlEscaped()));
    total->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; padding: 8px; }")
                             .arg(discountTint(appColors().border, 1.0)));
    static_cast<QVBoxLayout*>(layout())->addWidget(total);
}

void OrderDiscountDialog::buildFields()
{
    fields_ = new QStackedWidget(this);
    // A field under its label, its unit ("%", "$ ", " LBP") beside the number as typed.
    auto makeField = [this](const QString& label, const QString& hint, const QString& name, const QString& prefix,
                            const QString& suffix) {
        auto* page = new QWidget(fields_);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(label, page));
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(page);
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The unit label takes its object name from the field, as in "discountPercentFieldSuffix".
        // `name` is held by reference, which is enough because the lambda is used only inside this
        // one call.
        const auto unit = [page, &name](const QString& text, const char* part) {
            auto* label = new QLabel(text.trimmed(), page);
            label->setObjectName(name + QLatin1String(part));
            return label;
        };
        if (!prefix.isEmpty()) row->addWidget(unit(prefix, "Prefix"));
        row->addWidget(edit, 1);
        if (!suffix.isEmpty()) row->addWidget(unit(suffix, "Suffix"));
        column->addLayout(row);
        fields_->addWidget(page);
        return edit;
    };
    percentEdit_ = makeField(tillText("Discount Percentage", "نسبة الخصم"),
                             tillText("Enter discount percentage (0-100)", "أدخل نسبة الخصم (0-100)"),
                             QStringLiteral("discountPercentField"), {}, QStringLiteral("%"));
    // Only USD and LBP get a unit here, the first before the number and the second after it; with
    // another main currency the field stands alone.
    const QString currency = CurrencyService::mainCurrency();
    amountEdit_ = makeField(tillText("Final Amount", "المبلغ النهائي"),
                            tillText("Enter amount customer will pay", "أدخل المبلغ الذي سيدفعه العميل"),
                            QStringLiteral("discountFinalAmountField"),
                            currency == QLatin1String("USD") ? QStringLiteral("$ ") : QString(),
                            currency == QLatin1String("LBP") ? QStringLiteral(" LBP") : QString());
    // Pre-filled before the listeners: the opening text sets no working percent.
    if (inputs_.currentDiscountPercent) percentEdit_->setText(percentText(*inputs_.currentDiscountPercent));
    // Both slots end in refresh(), which uses the error label and summary made further down.
    // Nothing may change the text of a field between these connections and the end of this method.
    connect(percentEdit_, &QLineEdit::textChanged, this, &OrderDiscountDialog::onPercentageChanged);
    connect(amountEdit_, &QLineEdit::textChanged, this, &OrderDiscountDialog::onFinalAmountChanged);
    connect(percentEdit_, &QLineEdit::returnPressed, this, &OrderDiscountDialog::apply);
    connect(amountEdit_, &QLineEdit::returnPressed, this, &OrderDiscountDialog::apply);
    static_cast<QVBoxLayout*>(layout())->addWidget(fields_);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("discountError"));
    errorLabel_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(appColors().error.name()));
    errorLabel_->setWordWrap(true);
    static_cast<QVBoxLayout*>(layout())->addWidget(errorLabel_);

    summary_ = new QWidget(this);
    summary_->setObjectName(QStringLiteral("discountSummary"));
    summary_->setAttribute(Qt::WA_StyledBackground);
    // The rule names the summary widget itself, so the border and background are not repeated on
    // the two labels inside it.
    summary_->setStyleSheet(QStringLiteral("#discountSummary { background-color: %1; border: 1px solid %2; "
                                           "border-radius: 8px; }")
                                .arg(discountTint(appColors().success, 0.1), discountTint(appColors().success, 0.4)));
    auto* grid = new QVBoxLayout(summary_);
    summaryPercent_ = new QLabel(summary_);
    summaryPercent_->setObjectName(QStringLiteral("discountSummaryPercent"));
    summaryAmount_ = new QLabel(summary_);
    summaryAmount_->setObjectName(QStringLiteral("discountSummaryAmount"));
    grid->addWidget(summaryPercent_);
    grid->addWidget(summaryAmount_);
    static_cast<QVBoxLayout*>(layout())->addWidget(summary_);
}

void OrderDiscountDialog::buildNotes()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // This is only a warning. The dialog returns a percentage and nothing more, so removing the
    // product discounts is left to whoever takes the result.
    if (inputs_.hasProductDiscounts) {
        auto* note = new QLabel(this);
        note->setObjectName(QStringLiteral("discountProductNote"));
        note->setWordWrap(true);
        note->setText(tillText("Note: Adding an order-level discount will automatically remove all existing "
                               "product-level discounts.",
                               "ملاحظة: إضافة خصم على مستوى الطلب ستزيل تلقائياً جميع خصومات المنتجات الحالية."));
        note->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 8px; "
                                           "padding: 8px; }")
                                .arg(discountTint(appColors().warning, 0.12), appColors().warningDark.name()));
        column->addWidget(note);
    }
    // A stored discount of 0 counts as none: neither this line nor the Remove button appears. The
    // percentage is rounded to one decimal here, so 12.34 shows as 12.3%, while the field above
    // keeps all its digits.
    if (inputs_.currentDiscountPercent && *inputs_.currentDiscountPercent > 0.0) {
        auto* current = new QLabel(this);
        current->setObjectName(QStringLiteral("discountCurrentLine"));
        current->setText(tillText("Current discount: ", "الخصم الحالي: ") +
                         figureInLine(QString::number(*inputs_.currentDiscountPercent, 'f', 1) + QStringLiteral("% (")
                                          + CurrencyService::formatMainCurrency(inputs_.currentDiscountAmount)
                                          + QLatin1Char(')'),
                                      tillIsArabic()));
        current->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 8px; "
                                              "padding: 8px; }")
                                   .arg(discountTint(appColors().info, 0.1), appColors().info.name()));
        column->addWidget(current);
    }
}

void OrderDiscountDialog::buildActions()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("discountCancel"), this));
    if (inputs_.currentDiscountPercent && *inputs_.currentDiscountPercent > 0.0) {
        auto* remove = dialogButton(tillText("Remove", "إزالة"), QStringLiteral("discountRemove"), this,
                                    QStringLiteral("text"));
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(appColors().error.name()));
        // Removing answers with 0 and not with an empty value, so it is an answer like any other
        // percentage. It skips the checks in apply() and ignores what is typed in the fields.
        connect(remove, &QPushButton::clicked, this, [this] { finishWith(0.0); });
        row->addWidget(remove);
    }
    // The local `apply` hides the method of the same name in this scope; the connection below
    // reaches the method by its qualified name.
    auto* apply = dialogButton(tillText("Apply", "تطبيق"), QStringLiteral("discountApply"), this);
    connect(apply, &QPushButton::clicked, this, &OrderDiscountDialog::apply);
    row->addWidget(apply);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// Switches the visible page and the tab look through refresh(). The text typed in either field
// stays as it was.
void OrderDiscountDialog::setPercentageMode(bool on)
{
    percentageMode_ = on;
    refresh();
}

// Drops the last message as soon as the text changes. The range is not checked while typing, so a
// half-typed number brings up no error; apply() does that check.
void OrderDiscountDialog::onPercentageChanged(const QString& text)
{
    errorText_.clear();
    workingPercent_ = readNumber(text);
    refresh();
}

void OrderDiscountDialog::onFinalAmountChanged(const QString& text)
{
    errorText_.clear();
    const std::optional<double> amount = readNumber(text);
    // Cleared before the checks, so an amount that is unreadable, negative or too high leaves no
    // earlier percentage behind for apply() to use.
    workingPercent_.reset();
    if (!amount) {
        // nothing to measure
    } else if (*amount < 0.0) {
        errorText_ = tillText("Final amount must be positive", "يجب أن يكون المبلغ النهائي موجباً");
    } else if (*amount >= inputs_.currentTotal) {
        // Also covers a total of 0: nothing is ever divided by it.
        errorText_ = tillText("Final amount must be less than current total",
                              "يجب أن يكون المبلغ النهائي أقل من المجموع الحالي");
    } else {
        // The amount is at least 0 and below the total here, so the total is above 0 and the
        // result lies above 0 and up to 100. A total of 80 with a final amount of 60 gives 20 / 80
        // * 100 = 25; an amount of 0 gives 100.
        workingPercent_ = (inputs_.currentTotal - *amount) / inputs_.currentTotal * 100.0;
    }
    refresh();
}

void OrderDiscountDialog::apply()
{
    if (percentageMode_) {
        // Reads the field again and does not use workingPercent_, because the pre-filled text was
        // set before the listeners and never reached it. Pressing Apply without typing therefore
        // still works.
        const std::optional<double> percent = readNumber(percentEdit_->text());
        if (!percent) {
            errorText_ = tillText("Please enter a valid percentage", "يرجى إدخال نسبة صحيحة");
        } else if (*percent < 0.0 || *percent > 100.0) {
            // Both ends are allowed, so 0 and 100 are accepted as typed.
            errorText_ = tillText("Percentage must be between 0 and 100", "يجب أن تكون النسبة بين 0 و 100");
        } else {
            finishWith(*percent);
            return;
        }
    } else if (workingPercent_) {
        finishWith(*workingPercent_);
        // Reached with no percentage to apply. A message already set, such as the one for a
        // negative amount, says more than the general one and is kept; the general one covers an
        // empty or unreadable field.
        return;
    } else if (errorText_.isEmpty()) {
        errorText_ = tillText("Please enter a valid final amount", "يرجى إدخال مبلغ نهائي صحيح");
    }
    refresh();
}

void OrderDiscountDialog::finishWith(double percent)
{
    // The answer must be stored before accept(), which emits finished() before it returns; a
    // handler that reads the result there would otherwise miss it.
    result_ = percent;
    accept();
}

// Sets every changing part of the dialog from the current state, so callers change the state first
// and then call this. It never edits the text of the fields, so it cannot set off the change
// listeners that call it.
void OrderDiscountDialog::refresh()
{
    percentTab_->setChecked(percentageMode_);
    amountTab_->setChecked(!percentageMode_);
    const QColor primary = AppTheme::current().scheme.primary;
    const QString active = QStringLiteral("QPushButton { background-color: %1; color: %2; font-weight: 600; }")
                               .arg(primary.name(), AppTheme::current().scheme.surface.name());
    const QString idle = QStringLiteral("QPushButton { background-color: transparent; color: %1; border: 1px solid %2; }")
                             .arg(appColors().textSecondary.name(), appColors().border.name());
    percentTab_->setStyleSheet(percentageMode_ ? active : idle);
    amountTab_->setStyleSheet(percentageMode_ ? idle : active);
    fields_->setCurrentIndex(percentageMode_ ? 0 : 1);
    (percentageMode_ ? percentEdit_ : amountEdit_)->setFocus();
    errorLabel_->setText(errorText_);
    errorLabel_->setVisible(!errorText_.isEmpty());

    // The summary belongs to the final amount mode, where the percentage is worked out and not
    // typed. For a total of 80 and an amount of 60 it shows 25.00% and a discount amount of 20.
    const bool showSummary = !percentageMode_ && workingPercent_ && !amountEdit_->text().isEmpty();
    summary_->setVisible(showSummary);
    if (showSummary) {
        const double amount = readNumber(amountEdit_->text()).value_or(inputs_.currentTotal);
        summaryPercent_->setText(tillText("Discount", "الخصم") + QStringLiteral(": ") +
                                 figureInLine(QString::number(*workingPercent_, 'f', 2) + QLatin1Char('%'),
                                              tillIsArabic()));
        summaryAmount_->setText(tillText("Discount Amount", "مبلغ الخصم") + QStringLiteral(": ") +
                                figureInLine(CurrencyService::formatMainCurrency(inputs_.currentTotal - amount),
                                             tillIsArabic()));
    }
    // The error and the summary come and go, so the window is fitted again to what is visible now.
    adjustSize();
}

// Returns as soon as the dialog is open; the answer arrives later through `onResult`. `context` is
// both the parent and the widget whose life decides whether the callback still runs. The dialog
// deletes itself when closed, so the returned pointer must not be used after that.
OrderDiscountDialog* showOrderDiscountDialog(QWidget* context, OrderDiscountInputs inputs,
                                             std::function<void(std::optional<double>)> onResult)
{
    return openDialogForResult(new OrderDiscountDialog(inputs, context), context, std::move(onResult));
}

}  // namespace orvo

#include "moc_order_discount_dialog.cpp"
