/*
 * Builds the price dialog and keeps one working range, low_ and high_, in step with its two
 * editors: the slider, which works in US dollars, and the amount fields, which show the main
 * currency. A drag takes the slider's values and rewrites the fields; typing parses both fields,
 * stores the range and moves the slider. Neither path sets off the other, because setting the
 * slider or a field's text from code emits none of the connected signals. The result is stored
 * just before the dialog is accepted.
 */
#include "app/features/inventory/pages/price_filter_sheet.h"

#include "app/features/inventory/models/price_range.h"
#include "app/features/inventory/pages/range_slider.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/services/money/currency_service.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Takes US dollars and converts before formatting. The slider labels its handles through this too,
// so its values must stay in dollars.
QString money(double usd) { return CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(usd)); }

// The field and its validator are both freed through their Qt parents. Each part of the pattern is
// optional, so an empty field, "5." and ".5" can all be typed, while a second separator is
// refused.
QLineEdit* amountField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Decimal numbers without a sign, in Western or Arabic-Indic digits; "," and "٫" are read as ".".
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]*[.,\\x{066B}]?"
                                          "[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]*")),
        field));
    return field;
}

}  // namespace

PriceFilterSheet::PriceFilterSheet(double minPrice, double maxPrice, double start, double end, QWidget* parent)
    : QDialog(parent), min_(minPrice), max_(maxPrice), low_(start), high_(end)
{
    setObjectName(QStringLiteral("priceFilterSheet"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    setWindowTitle(productText("Filter by Price", "تصفية حسب السعر"));
    setMinimumWidth(420);
    // A sheet rising from the bottom edge of the window it opens over, kept there as that window changes.
    BottomSheetPlace::keep(this);
    const ThemeData& theme = AppTheme::current();
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* titleIcon = new QLabel(this);
    titleIcon->setObjectName(QStringLiteral("priceSheetIcon"));
    titleIcon->setPixmap(MaterialIcons::pixmap(0xe152 /* filter_list */, theme.scheme.primary, 22, devicePixelRatioF()));
    titleRow->addWidget(titleIcon);
    auto* title = new QLabel(productText("Filter by Price", "تصفية حسب السعر"), this);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    // The whole span, in a box of its own.
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("priceRangeBox"));
    box->setStyleSheet(QStringLiteral("#priceRangeBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(theme.colors.surfaceVariant.name(), theme.colors.border.name()));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 8, 12, 8);
    boxRow->addWidget(new QLabel(productText("Price Range", "نطاق السعر"), box));
    boxRow->addStretch();
    // Lowest first, as the slider under it reads, on an Arabic page too.
    const QString bounds = money(min_) + QStringLiteral(" - ") + money(max_);
    // U+2066 and U+2069 isolate the span as left-to-right; without them a right-to-left label
    // could put the higher amount first.
    auto* span = new QLabel(layoutDirection() == Qt::RightToLeft ? QChar(0x2066) + bounds + QChar(0x2069) : bounds, box);
    span->setObjectName(QStringLiteral("priceBounds"));
    boxRow->addWidget(span);
    layout->addWidget(box);
    slider_ = new RangeSlider(min_, max_, PriceRange::sliderSteps(min_, max_), this);
    slider_->setLabeller(&money);
    slider_->setValues(low_, high_);
    layout->addWidget(slider_);
    auto* fields = new QHBoxLayout;
    minField_ = amountField(this, "minPriceField");
    maxField_ = amountField(this, "maxPriceField");
    // The main currency's symbol stands in front of each amount.
    const QString symbol = CurrencyService::mainCurrencySymbol();
    fields->addWidget(new QLabel(productText("Min:", "الحد الأدنى:"), this));
    fields->addWidget(new QLabel(symbol, this));
    fields->addWidget(minField_, 1);
    fields->addWidget(new QLabel(productText("Max:", "الحد الأقصى:"), this));
    fields->addWidget(new QLabel(symbol, this));
    fields->addWidget(maxField_, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(productText("Clear", "مسح"), this);
    clear->setObjectName(QStringLiteral("clearPriceButton"));
    // The program's outlined button: Apply's size and corners, the theme's outline.
    clear->setProperty("variant", QStringLiteral("outlined"));
    auto* apply = new QPushButton(productText("Apply", "تطبيق"), this);
    apply->setObjectName(QStringLiteral("applyPriceButton"));
    apply->setDefault(true);
    // One size for both: the outline would make Clear two pixels taller.
    clear->ensurePolished();
    // Size hints are compared only once both buttons have taken on their style, which can change
    // their height.
    apply->ensurePolished();
    const int buttonHeight = std::max(clear->sizeHint().height(), apply->sizeHint().height());
    clear->setFixedHeight(buttonHeight);
    apply->setFixedHeight(buttonHeight);
    buttons->addWidget(clear, 1);
    buttons->addWidget(apply, 1);
    layout->addLayout(buttons);
    fieldsFromRange();
    connect(slider_, &RangeSlider::valuesChanged, this, [this](double low, double high) {
        low_ = low;
        high_ = high;
        fieldsFromRange();
    });
    // textEdited fires for the user's typing, not for setText. With textChanged, a drag would come
    // back through rangeFromFields with amounts rounded to two decimals.
    connect(minField_, &QLineEdit::textEdited, this, &PriceFilterSheet::rangeFromFields);
    connect(maxField_, &QLineEdit::textEdited, this, &PriceFilterSheet::rangeFromFields);
    connect(apply, &QPushButton::clicked, this, [this] {
        result_ = std::make_pair(low_, high_);
        accept();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clear stores the bounds instead of leaving the result empty, so the caller can tell it
        // from a dismissed sheet.
        result_ = std::make_pair(min_, max_);
        accept();
    });
}

// 560 is only a preferred width; the minimum of 420 lets the sheet become narrower. A hint of 480
// gives 560, one of 600 stays 600.
QSize PriceFilterSheet::sizeHint() const
{
    // Wide enough for the two amount fields side by side, where the window allows it.
    const QSize hint = QDialog::sizeHint();
    return {std::max(hint.width(), 560), hint.height()};
}

// Rounds only what is shown: at a rate of 1, a low_ of 3.3333 reads 3.33 and keeps its full value.
// QString::number writes "." whatever the locale, which the validator accepts.
void PriceFilterSheet::fieldsFromRange()
{
    minField_->setText(QString::number(CurrencyService::convertFromUSD(low_), 'f', 2));
    maxField_->setText(QString::number(CurrencyService::convertFromUSD(high_), 'f', 2));
}

// Reads both fields on each edit, whichever one changed. The bound passed beside each text is
// converted first, so it is in the same currency as the typed amount; the results go back to
// dollars before meeting min_ and max_. The fields are not rewritten here, or an amount would be
// reformatted under the cursor.
void PriceFilterSheet::rangeFromFields()
{
    const double typedLow = PriceRange::parseAmount(minField_->text(), CurrencyService::convertFromUSD(min_));
    const double typedHigh = PriceRange::parseAmount(maxField_->text(), CurrencyService::convertFromUSD(max_));
    const auto [low, high] = PriceRange::fromFields(CurrencyService::convertToUSD(typedLow),
                                                    CurrencyService::convertToUSD(typedHigh), min_, max_);
    low_ = low;
    high_ = high;
    slider_->setValues(low_, high_);
}

}  // namespace orvo

#include "moc_price_filter_sheet.cpp"
