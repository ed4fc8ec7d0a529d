/*
 * Builds a modal form for one new plan of a product, checks the entries and stores them. The
 * constructor lays out the fields through addField, which puts a hidden error label under each,
 * then fills the price lists and records the typed texts for the Escape check. Pressing the button
 * runs savePrice, which goes on only when validate passes, hands the values to
 * RecurringPriceService and accepts the sheet. An exception leaves the sheet open with its
 * entries, ready for another try. The database is held by reference and must outlive the sheet.
 */
#include "app/features/recurring/widgets/add_price_sheet.h"

#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/widgets/in_language.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/escape_keeps_edits.h"
#include "app/widgets/material_icons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

AddPriceSheet::AddPriceSheet(AppDatabase& db, QString productId, bool english, QWidget* parent)
    : QDialog(parent), db_(db), productId_(std::move(productId)), english_(english)
{
    setObjectName(QStringLiteral("addPriceSheet"));
    setWindowTitle(words("Add Price Entry", "إضافة سعر جديد"));
    setMinimumWidth(440);
    // A sheet rising from the bottom edge of the window it opens over, its upper corners rounded.
    BottomSheetPlace::keep(this, {}, 20);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(6);
    const ThemeData& theme = AppTheme::current();
    // The sheet's handle, then its header: a card icon, the title over its
    // line, and a close button that ends the sheet without a result.
    auto* handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("#sheetHandle{background:%1;border-radius:2px;}")
                              .arg(theme.colors.textSecondary.name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("sheetIcon"));
    icon->setPixmap(MaterialIcons::pixmap(0xe870, theme.scheme.primary, 24, devicePixelRatioF()));  // credit_card
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    QColor tint = theme.scheme.primary;
    // Alpha 30 of 255 is about 12 percent. HexArgb carries it into the style sheet; a plain name()
    // would drop it and paint a solid square.
    tint.setAlpha(30);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tint.name(QColor::HexArgb)));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(words("Add Price Entry", "إضافة سعر جديد"), this);
    QFont bold = title->font();
    bold.setPixelSize(18);
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto* subtitle = new QLabel(words("Configure a new pricing option", "إعداد خيار تسعير جديد"), this);
    subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(theme.colors.textSecondary.name()));
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, theme.colors.textSecondary, 20));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setToolTip(words("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(10);

    auto* period = new QHBoxLayout;
    auto* valueColumn = new QVBoxLayout;
    periodValue_ = new QLineEdit(QStringLiteral("1"), this);
    periodValue_->setPlaceholderText(words("e.g., 1, 2, 3", "مثال: 1، 2، 3"));
    periodError_ = addField(valueColumn, "Period Value", words("Period Value", "قيمة الفترة"), periodValue_);
    auto* unitColumn = new QVBoxLayout;
    periodUnit_ = new QComboBox(this);
    const struct {
        const char* unit;
        const char* arabic;
    } units[] = {{"days", "أيام"}, {"weeks", "أسابيع"}, {"months", "أشهر"}, {"years", "سنوات"}};
    for (const auto& unit : units) {
        const QString u = QString::fromLatin1(unit.unit);
        // The shown text depends on the language, but the item's data stays the lowercase English
        // word: "days" shows as "Days" or in Arabic, and savePrice reads "days" either way.
        periodUnit_->addItem(english_ ? u.left(1).toUpper() + u.mid(1) : QString::fromUtf8(unit.arabic), u);
    }
    // Index 2 is "months", so with the "1" above the sheet opens on a period of one month.
    // Reordering the units table moves this default.
    periodUnit_->setCurrentIndex(2);
    // The returned error label is not kept: a unit is selected from the start, so validate has
    // nothing to check here.
    addField(unitColumn, "Period Unit", words("Period Unit", "وحدة الفترة"), periodUnit_);
    period->addLayout(valueColumn, 2);
    period->addLayout(unitColumn, 3);
    column->addLayout(period);

    priceList_ = new QComboBox(this);
    priceList_->setPlaceholderText(words("Select a price list", "اختر قائمة أسعار"));
    priceListError_ = addField(column, "Price List", words("Price List", "قائمة الأسعار"), priceList_);
    price_ = new QLineEdit(this);
    // The currency symbol stands before the field once, not again as its hint.
    auto* priceRow = new QWidget(this);
    auto* priceLine = new QHBoxLayout(priceRow);
    priceLine->setContentsMargins(0, 0, 0, 0);
    priceLine->addWidget(new QLabel(CurrencyService::mainCurrencySymbol(), priceRow));
    priceLine->addWidget(price_, 1);
    // The whole row goes in as the field, so the symbol and the input stay side by side with the
    // error label below both.
    priceError_ = addField(column, "Price", words("Price", "السعر"), priceRow);
    // A text of up to two lines: the field shows two and scrolls past them.
    notes_ = new QPlainTextEdit(this);
    // Tab moves on to the button instead of typing a tab into the notes.
    notes_->setTabChangesFocus(true);
    // The frame's width holds the style's border and padding; a little room
    // more keeps two lines from raising a scroll bar.
    notes_->ensurePolished();
    // Two text lines plus the document margin and the frame, each counted on both sides. With a
    // line spacing of 16, a margin of 4 and a frame of 1 this gives 32 + 8 + 2 + 6 = 48 pixels.
    notes_->setFixedHeight(2 * notes_->fontMetrics().lineSpacing() + int(2 * notes_->document()->documentMargin()) +
                           2 * notes_->frameWidth() + 6);
    addField(column, "Notes (Optional)", words("Notes (Optional)", "ملاحظات (اختياري)"), notes_);
    column->addSpacing(10);
    add_ = new QPushButton(words("Add Price", "إضافة سعر"), this);
    add_->setObjectName(QStringLiteral("addPrice"));
    // Enter in a single-line field presses this button.
    add_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, &AddPriceSheet::savePrice);
    column->addWidget(add_);
    loadPriceLists();
    // The keys start in the first field, its "1" selected so a typed period
    // replaces it (they began on the header's close button).
    periodValue_->setFocus();
    periodValue_->selectAll();
    // The snapshot is taken as this statement runs, so starting texts must be set before it or
    // they would count as edits. Comparing texts also means that typing something and restoring it
    // leaves nothing to protect.
    EscapeKeepsEdits::install(
        this,
        [this, opened = QStringList{periodValue_->text(), price_->text(), notes_->toPlainText()}] {
            return QStringList{periodValue_->text(), price_->text(), notes_->toPlainText()} != opened;
        },
        english_);
}

QString AddPriceSheet::words(const char* inEnglish, const char* inArabic) const
{
    return recurring_page::inLanguage(english_, inEnglish, inArabic);
}

// Stacks a label, the field and an error label in the given column, and returns the error label
// for validate to fill. The field may be a container, as with the price row. A hidden label takes
// no height, so the form grows only when a message appears.
QLabel* AddPriceSheet::addField(QVBoxLayout* column, const char* key, const QString& label, QWidget* field)
{
    auto* name = new QLabel(label, this);
    QFont semi = name->font();
    semi.setWeight(QFont::DemiBold);
    name->setFont(semi);
    column->addWidget(name);
    column->addWidget(field);
    auto* error = new QLabel(this);
    // The key is the fixed English name, not the translated label, so errorOf finds the message in
    // both languages.
    error->setObjectName(QStringLiteral("error:") + QLatin1String(key));
    error->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTheme::current().colors.error.name()));
    error->hide();
    column->addWidget(error);
    return error;
}

// Offers the product's own lists together with "Standard", which is therefore present even when
// the service returns none. For example, {"bulk", "Standard"} gains a second "Standard", loses it
// as a duplicate, and sorts to {"Standard", "bulk"}.
void AddPriceSheet::loadPriceLists()
{
    QStringList names = RecurringPriceService(db_).getPriceListsForProduct(productId_);
    names << QStringLiteral("Standard");
    names.removeDuplicates();
    std::sort(names.begin(), names.end());  // code units: capitals first
    priceLists_ = names;
    priceList_->clear();
    priceList_->addItems(priceLists_);
    // Looked up after sorting, since sorting decides the position; the append above guarantees a
    // match.
    priceList_->setCurrentIndex(int(priceLists_.indexOf(QStringLiteral("Standard"))));
}

QString AddPriceSheet::errorOf(const QString& field) const
{
    // isHidden tells whether the label itself was hidden, so a message is found even while the
    // sheet is not on screen. An unknown field name gives an empty text, the same as a field that
    // passes.
    const auto* error = findChild<QLabel*>(QStringLiteral("error:") + field);
    return error && !error->isHidden() ? error->text() : QString();
}

bool AddPriceSheet::validate()
{
    // Sets or clears one message and returns true when there is none, so an old error disappears
    // once its field passes.
    auto show = [](QLabel* label, const QString& message) {
        label->setText(message);
        label->setVisible(!message.isEmpty());
        return message.isEmpty();
    };
    // Digits as an Arabic or Persian keyboard types them read as their Western ones.
    const QString value = latinNumberText(periodValue_->text().trimmed());
    bool whole = false;
    // The conversion fails on "1.5", on letters and on numbers too large for 64 bits; "0" and "-2"
    // convert but fall below 1. All of these show "Invalid".
    const qint64 periods = value.toLongLong(&whole);
    bool ok = show(periodError_, value.isEmpty()              ? words("Required", "مطلوب")
                                 : (!whole || periods < 1)    ? words("Invalid", "غير صالح")
                                                              : QString());
    // show stands to the left of && so that it runs even after an earlier failure. With ok first,
    // a bad period would keep the later messages from being updated.
    ok = show(priceListError_, priceList_->currentText().trimmed().isEmpty()
                                   ? words("Please select a price list", "يرجى اختيار قائمة أسعار")
                                   : QString()) && ok;
    const QString priceText = latinNumberText(price_->text().trimmed());
    bool number = false;
    const double amount = priceText.toDouble(&number);
    // "inf" reads as a number to the toolkit; no invoice can charge it.
    ok = show(priceError_, priceText.isEmpty() ? words("Please enter a price", "يرجى إدخال السعر")
                           : (!number || !std::isfinite(amount) || !(amount > 0))
                               ? words("Please enter a valid price", "يرجى إدخال سعر صالح")
                                                                   : QString()) && ok;
    return ok;
}

// saving_ blocks a second entry even when the method is called directly, which the disabled button
// alone would not do. Validation comes first, so a refused form leaves the button enabled.
void AddPriceSheet::savePrice()
{
    if (saving_ || !validate()) return;
    saving_ = true;
    add_->setEnabled(false);
    const QString list = priceList_->currentText().trimmed();
    // Notes of nothing but spaces trim to empty and are passed as no value rather than as an empty
    // text.
    const QString notes = notes_->toPlainText().trimmed();
    try {
        (void)RecurringPriceService(db_).addRecurringPrice(
            productId_, latinNumberText(periodValue_->text().trimmed()).toLongLong(),
            periodUnit_->currentData().toString(), list.isEmpty() ? QStringLiteral("Standard") : list,
            latinNumberText(price_->text().trimmed()).toDouble(),
            notes.isEmpty() ? std::nullopt : std::optional<QString>(notes));
        // saving_ stays true on this path, so a further call on the accepted sheet cannot store
        // the plan twice.
        accept();
        return;
    } catch (const UniqueConstraintException& duplicate) {
        // Handled apart from other errors so that its message appears alone, without the "Error
        // saving price" prefix.
        EnhancedSnackBar::showError(this, duplicate.message());
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, words("Error saving price: ", "خطأ في حفظ السعر: ") + QString::fromUtf8(error.what()));
    }
    // Reached only after an exception: both locks are released so the corrected entries can be
    // sent again.
    saving_ = false;
    add_->setEnabled(true);
}

}  // namespace orvo

#include "moc_add_price_sheet.cpp"
