/*
 * Lets a combo box drive a small modal dialog. render() works out the rate box, the problem text
 * and the state of Continue from the current item's code and the rate given at construction. It
 * runs once at the end of the constructor and again on each change of index. choice() reads the
 * same code and rate, so what the user sees and what the caller gets come from one state.
 */
#include "app/features/table_export/widgets/currency_selection_dialog.h"

#include "app/features/table_export/widgets/readable_text.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvo {

namespace {

// Infinity passes `> 0`, so isfinite is needed to turn it down; NaN and negatives fail as well.
// render() uses this one test for the rate line, the problem text and the button, which keeps the
// three in step.
bool usableRate(double rate)
{
    return std::isfinite(rate) && rate > 0;
}

}  // namespace

CurrencySelectionDialog::CurrencySelectionDialog(QWidget* parent, double lbpPerUsd, bool arabic)
    : QDialog(parent), rate_(lbpPerUsd)
{
    const auto tr2 = [arabic](const char* english, const char* arabicText) {
        return QString::fromUtf8(arabic ? arabicText : english);
    };
    setObjectName(QStringLiteral("currencySelectionDialog"));
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(tr2("Currency Selection", "اختيار العملة"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(title);
    column->addWidget(new QLabel(tr2("What currency are the price and cost values in?", "ما عملة قيم السعر والتكلفة؟"), this));

    auto* label = new QLabel(tr2("Currency", "العملة"), this);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(mutedTextColor()));
    column->addWidget(label);
    currency_ = new QComboBox(this);
    currency_->setObjectName(QStringLiteral("currencyCombo"));
    // The code travels as item data, so the lookups by "USD" and "LBP" work the same whichever
    // language the visible text is in.
    currency_->addItem(tr2("USD (US Dollar)", "USD (دولار أمريكي)"), QStringLiteral("USD"));
    currency_->addItem(tr2("LBP (Lebanese Pound)", "LBP (ليرة لبنانية)"), QStringLiteral("LBP"));
    column->addWidget(currency_);

    rateBox_ = new QFrame(this);
    rateBox_->setObjectName(QStringLiteral("rateBox"));
    // The id selector keeps the background on the frame itself. QLabel derives from QFrame, so a
    // plain QFrame selector would style the labels inside too.
    rateBox_->setStyleSheet(QStringLiteral("#rateBox { background: %1; border-radius: 8px; }").arg(QApplication::palette().color(QPalette::AlternateBase).name()));
    auto* box = new QVBoxLayout(rateBox_);
    box->setContentsMargins(12, 10, 12, 10);
    box->addWidget(new QLabel(tr2("Exchange Rate from Settings:", "سعر الصرف من الإعدادات:"), rateBox_));
    rateLine_ = new QLabel(rateBox_);
    rateLine_->setObjectName(QStringLiteral("rateLine"));
    rateLine_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    box->addWidget(rateLine_);
    auto* note = new QLabel(tr2("This rate will be used for conversion", "سيُستخدم هذا السعر للتحويل"), rateBox_);
    note->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(mutedTextColor()));
    box->addWidget(note);
    rateProblem_ = new QLabel(tr2("Set an exchange rate above 0 in the settings to import pounds.",
                                     "اضبط سعر صرف أكبر من 0 في الإعدادات لاستيراد الليرات."),
                                 rateBox_);
    rateProblem_->setObjectName(QStringLiteral("rateProblem"));
    rateProblem_->setWordWrap(true);
    rateProblem_->setStyleSheet(QStringLiteral("color: %1;").arg(readableOnDialog(QColor(0xDC, 0x26, 0x26))));
    box->addWidget(rateProblem_);
    column->addWidget(rateBox_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("currencyCancel"));
    // A text button beside the filled Continue, as the program's other dialogs.
    cancel->setProperty("variant", QStringLiteral("text"));
    continue_ = new QPushButton(tr2("Continue", "متابعة"), this);
    continue_->setObjectName(QStringLiteral("currencyContinue"));
    continue_->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(continue_);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(continue_, &QPushButton::clicked, this, &QDialog::accept);
    connect(currency_, &QComboBox::currentIndexChanged, this, [this] { render(); });
    // The width holds when a choice refits the height.
    setMinimumWidth(420);
    // The items were added before the connection was made, so no index change has reached render()
    // yet. This call sets the first state: dollars chosen, rate box hidden. The height is taken
    // after it, so the hidden box adds nothing.
    render();
    resize(420, sizeHint().height());
}

void CurrencySelectionDialog::selectCurrency(const QString& code)
{
    // findData searches the item data, so `code` has to be "USD" or "LBP", not the visible text. A
    // changed index reaches render() through the connection.
    currency_->setCurrentIndex(currency_->findData(code));
}

void CurrencySelectionDialog::render()
{
    const bool pounds = currency_->currentData().toString() == QLatin1String("LBP");
    rateBox_->setVisible(pounds);
    // Rounded for display only: 89500.4 reads "1 USD = 89500 LBP", while choice() returns rate_ as
    // it was given. An unusable rate reads as 0.
    rateLine_->setText(QStringLiteral("1 USD = %1 LBP").arg(usableRate(rate_) ? rate_ : 0.0, 0, 'f', 0));
    rateProblem_->setVisible(pounds && !usableRate(rate_));
    continue_->setEnabled(!pounds || usableRate(rate_));
    adjustSize();
}

std::optional<CurrencyChoice> CurrencySelectionDialog::choice() const
{
    // A new QDialog's result equals Rejected, so one comparison covers both a dialog still open
    // and a cancelled one.
    if (result() != QDialog::Accepted) return std::nullopt;
    const QString code = currency_->currentData().toString();
    return CurrencyChoice{code, code == QLatin1String("LBP") ? rate_ : 1.0};
}

}  // namespace orvo
