/*
 * Builds the form for one recurring price, checks it on save, and adds or updates the entry
 * through RecurringPriceService. plan_ decides the mode: with a plan the fields start from it and
 * save() updates it, without one save() adds an entry for productId_. addingList_ is shared by the
 * price list handlers, check() and save(), and tells whether the list's name comes from the combo
 * box or from the text field. check() has to pass before save() reads the fields again. Refused
 * input and failed writes show a message and leave the dialog open.
 */
#include "app/features/inventory/widgets/recurring_price_dialog.h"

#include "app/core/app_logger.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/tax_service.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace orvo {

namespace {

// The item data that marks the "add new" row. Comparing the data and not the label keeps the test
// the same in both languages.
const QString kAddNewList = QStringLiteral("__add_new__");

// A field that takes digits only, with no sign and no decimal point. The pattern also accepts an
// empty text: for the sessions that means unlimited, for the period check() refuses it.
QLineEdit* digitsField(const QString& objectName, const QString& hint, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    // Western, Arabic-Indic and Persian digits, as an Arabic keyboard types them;
    // read through latinNumberText. Other scripts' digits would only be refused later.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]*")), field));
    return field;
}

// As a decimal number: 10 shows as 10.0, 12.5 as 12.5.
QString startingPrice(double price)
{
    QString text = QString::number(price, 'g', QLocale::FloatingPointShortest);
    // A text in exponent form, such as 1e+20, is left alone: with ".0" after it, it would no
    // longer read back as a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

QString percentText(double percentage)
{
    // No decimals: 14.6 reads as 15. Only the note's wording is rounded, since the total with tax
    // comes from TaxService.
    return QString::number(percentage, 'f', 0);
}

}  // namespace

// Empty for a text that is blank, no whole number or too large for 64 bits, so a caller can tell
// "nothing readable" from a typed 0.
std::optional<qint64> RecurringPriceDialog::readWholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = latinNumberText(text.trimmed()).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Gives 0 for a text that cannot be read, which check() refuses and the tax note treats as no
// price. A negative number comes back as it is, so callers test for greater than 0.
double RecurringPriceDialog::readPrice(const QString& text)
{
    bool ok = false;
    const double value = latinNumberText(text.trimmed()).toDouble(&ok);
    // "inf" and "nan" are no price.
    return ok && std::isfinite(value) ? value : 0.0;
}

RecurringPriceDialog::RecurringPriceDialog(AppDatabase& db, QString productId, QStringList priceLists,
                                           std::optional<RecurringPrice> plan, QWidget* parent)
    : QDialog(parent), db_(db), productId_(std::move(productId)), priceLists_(std::move(priceLists)),
      plan_(std::move(plan))
{
    setObjectName(QStringLiteral("recurring_price_dialog"));
    // Qt deletes the dialog when it is done, so it has to be created with new, and its owner must
    // not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // Set before buildFields(), which takes its heading from the window title.
    setWindowTitle(plan_ ? productText("Edit Price Entry", "تعديل إدخال السعر")
                         : productText("Add Price Entry", "إضافة إدخال سعر"));
    buildFields();
}

// Creates the fields, then puts in the starting values, then connects the signals. With that order
// the starting values set off no handler, so refreshTaxNote() is called once by hand at the end.
void RecurringPriceDialog::buildFields()
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(makeLargeBoldTitle(windowTitle(), this));

    auto* form = new QFormLayout;
    periodValue_ = digitsField(QStringLiteral("period_value"), productText("e.g., 1, 2, 3", "مثال: 1، 2، 3"), this);
    periodUnit_ = new QComboBox(this);
    periodUnit_->setObjectName(QStringLiteral("period_unit"));
    const std::pair<const char*, QString> units[] = {{"days", productText("Days", "أيام")},
                                                     {"weeks", productText("Weeks", "أسابيع")},
                                                     {"months", productText("Months", "أشهر")},
                                                     {"years", productText("Years", "سنوات")}};
    // The label follows the language, while the English word goes in as item data. That word is
    // what save() passes on and what a plan's unit is looked up by.
    for (const auto& [unit, label] : units) periodUnit_->addItem(label, QString::fromLatin1(unit));
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(periodValue_, 2);
    periodRow->addWidget(periodUnit_, 3);
    form->addRow(productText("Period Value / Period Unit", "قيمة الفترة / وحدة الفترة"), periodRow);

    sessions_ = digitsField(QStringLiteral("session_limit"), productText("Leave empty for unlimited",
                                                                         "اتركه فارغاً لعدد غير محدود"), this);
    // The note reads under the box, small and muted.
    auto* sessionsColumn = new QVBoxLayout;
    sessionsColumn->setSpacing(2);
    sessionsColumn->addWidget(sessions_);
    auto* sessionsNote = new QLabel(productText("Leave empty or set to 0 for unlimited sessions",
                                                "اتركه فارغاً أو اضبطه على 0 لجلسات غير محدودة"), this);
    sessionsNote->setObjectName(QStringLiteral("session_limit_note"));
    sessionsNote->setWordWrap(true);
    TextLook::apply(sessionsNote, 12, QFont::Normal, AppTheme::current().colors.textSecondary);
    sessionsColumn->addWidget(sessionsNote);
    form->addRow(productText("Number of Sessions", "عدد الجلسات"), sessionsColumn);

    priceList_ = new QComboBox(this);
    priceList_->setObjectName(QStringLiteral("price_list"));
    priceList_->setPlaceholderText(productText("Select or add a price list", "اختر قائمة أسعار أو أضف واحدة"));
    for (const QString& name : priceLists_) priceList_->addItem(name, name);
    // Comes after the real lists and carries the marker as its data, so choosing it is seen as a
    // request and not as a list's name.
    priceList_->addItem(MaterialIcons::icon(0xe145 /* add */, AppTheme::current().scheme.primary, 18),
                        productText("Add new price list...", "إضافة قائمة أسعار جديدة..."), kAddNewList);
    cancelNewList_ = new QToolButton(this);
    cancelNewList_->setObjectName(QStringLiteral("cancel_new_price_list"));
    cancelNewList_->setIcon(MaterialIcons::icon(0xe5cd /* close */, palette().color(QPalette::WindowText), 18));
    cancelNewList_->setToolTip(productText("Cancel adding new price list", "إلغاء إضافة قائمة أسعار جديدة"));
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(priceList_, 1);
    listRow->addWidget(cancelNewList_);
    form->addRow(productText("Price List", "قائمة الأسعار"), listRow);
    newListName_ = new QLineEdit(this);
    newListName_->setObjectName(QStringLiteral("new_price_list"));
    newListName_->setPlaceholderText(productText("e.g., Standard, Premium, Basic", "مثال: قياسي، مميز، أساسي"));
    form->addRow(productText("New Price List Name", "اسم قائمة الأسعار الجديدة"), newListName_);

    // Has no validator, unlike the digit fields: any text can be typed, and readPrice() turns what
    // is no number into 0.
    price_ = new QLineEdit(this);
    price_->setObjectName(QStringLiteral("plan_price"));
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(CurrencyService::mainCurrencySymbol(), this));
    priceRow->addWidget(price_, 1);
    form->addRow(productText("Price", "السعر"), priceRow);
    // The tax note: an information symbol when prices include tax, a receipt when it is added.
    taxNoteRow_ = new QWidget(this);
    auto* taxRow = new QHBoxLayout(taxNoteRow_);
    taxRow->setContentsMargins(0, 0, 0, 0);
    taxIcon_ = new QLabel(taxNoteRow_);
    taxIcon_->setObjectName(QStringLiteral("plan_tax_icon"));
    taxNote_ = new QLabel(taxNoteRow_);
    taxNote_->setObjectName(QStringLiteral("plan_tax_note"));
    taxRow->addWidget(taxIcon_);
    taxRow->addWidget(taxNote_, 1);
    form->addRow(QString(), taxNoteRow_);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("plan_notes"));
    TextLook::fitLines(notes_, 2);
    form->addRow(productText("Notes (Optional)", "ملاحظات (اختياري)"), notes_);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("plan_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* store = new QPushButton(plan_ ? productText("Update", "تحديث") : productText("Add", "إضافة"), this);
    store->setObjectName(QStringLiteral("plan_save"));
    // Makes Enter in a one-line field save the entry.
    store->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(store);
    column->addLayout(buttons);

    // Starting values.
    if (plan_) periodValue_->setText(QString::number(plan_->periodValue));
    // A new entry starts at months. findData gives -1 for a unit that is not among the four, and
    // max turns that into the first row, days.
    periodUnit_->setCurrentIndex(std::max(0, periodUnit_->findData(plan_ ? plan_->periodUnit : "months")));
    // A missing limit and one below 1 both mean unlimited, and the field then stays empty to show
    // its hint.
    if (plan_ && plan_->sessionLimit && *plan_->sessionLimit >= 1)
        sessions_->setText(QString::number(*plan_->sessionLimit));
    // A new entry starts at Standard if that list is offered. A name that is not in the box gives
    // -1: nothing is selected, the placeholder shows, and check() asks for a list until one is
    // chosen.
    priceList_->setCurrentIndex(priceList_->findData(plan_ ? plan_->priceList : QStringLiteral("Standard")));
    if (plan_ && plan_->price > 0) price_->setText(startingPrice(plan_->price));
    if (plan_ && plan_->notes) notes_->setPlainText(*plan_->notes);
    newListName_->setVisible(false);
    cancelNewList_->setVisible(false);
    // Hides the row's label together with the field, which hiding the field alone would not do.
    form->setRowVisible(newListName_, false);

    // activated comes only from the user's own choice, not from setCurrentIndex. priceListChosen()
    // depends on this: it sets the index to -1 itself, and a signal for that change would turn
    // addingList_ off again.
    connect(priceList_, &QComboBox::activated, this, &RecurringPriceDialog::priceListChosen);
    connect(cancelNewList_, &QToolButton::clicked, this, [this, form] {
        addingList_ = false;
        newListName_->clear();
        // Leaves no list selected, not the one chosen before, so the user has to pick again before
        // saving.
        priceList_->setCurrentIndex(-1);
        cancelNewList_->setVisible(false);
        form->setRowVisible(newListName_, false);
    });
    // Must stay connected after priceListChosen(). Qt calls the slots in the order of their
    // connection, and this one reads the addingList_ that the first has just set.
    connect(priceList_, &QComboBox::activated, this, [this, form] {
        cancelNewList_->setVisible(addingList_);
        form->setRowVisible(newListName_, addingList_);
    });
    connect(price_, &QLineEdit::textChanged, this, &RecurringPriceDialog::refreshTaxNote);
    connect(cancel, &QPushButton::clicked, this, [this] { done(cancelled); });
    connect(store, &QPushButton::clicked, this, &RecurringPriceDialog::save);
    refreshTaxNote();
}

// Switches between a listed name and a typed one. Choosing a real list after "add new" turns
// addingList_ off again, and the typed name is then ignored.
void RecurringPriceDialog::priceListChosen(int index)
{
    addingList_ = priceList_->itemData(index).toString() == kAddNewList;
    if (addingList_) {
        newListName_->clear();
        // Takes the "add new" row out of the box, so the placeholder shows while the name is typed
        // in its own field.
        priceList_->setCurrentIndex(-1);
        newListName_->setFocus();
    }
}

// Runs at each change of the price text. The note shows only with a tax rate and a price above 0,
// so it is hidden for an empty or unreadable price.
void RecurringPriceDialog::refreshTaxNote()
{
    const double percentage = TaxService::taxPercentage();
    const double price = readPrice(price_->text());
    taxNoteRow_->setVisible(percentage > 0 && price > 0);
    // Asks whether the row would show once the dialog does. A plain isVisible() is false until the
    // dialog is on screen, and the call from buildFields() would leave the note empty.
    if (!taxNoteRow_->isVisibleTo(this)) return;
    taxIcon_->setPixmap(MaterialIcons::pixmap(TaxService::taxIncluded() ? 0xe88e /* info */ : 0xe8b0 /* receipt */,
                                              AppTheme::current().scheme.primary, 16, taxIcon_->devicePixelRatioF()));
    // Both values go in with one arg call, which fills the places in a single pass, so nothing in
    // the first value can be taken for the place of the second.
    taxNote_->setText(TaxService::taxIncluded()
                          ? productText("Price includes %1% tax",
                                        "السعر يشمل ضريبة \u2066%1%\u2069").arg(percentText(percentage))
                          : productText("With %1% tax: %2", "مع ضريبة \u2066%1%\u2069: \u2066%2\u2069")
                                .arg(percentText(percentage),
                                     CurrencyService::formatMainCurrency(TaxService::calculateTotalWithTax(price))));
}

// Returns the message for the first problem found, from the top of the form down, or an empty text
// if save() may go on. Sessions and notes are not checked, as both may be left out.
QString RecurringPriceDialog::check() const
{
    const auto value = readWholeNumber(periodValue_->text());
    // 1 and 999 pass; an empty field, 0 and 1000 do not.
    if (!value || *value < 1 || *value > 999) return productText("Please enter a valid period value (1-999)",
                                                                 "الرجاء إدخال قيمة فترة صحيحة (\u20661-999\u2069)");
    if (periodUnit_->currentData().toString().isEmpty()) return productText("Please select a valid period unit",
                                                                            "الرجاء اختيار وحدة فترة صحيحة");
    // With nothing selected the box has no data, so the name is empty and refused like a blank one
    // that was typed.
    const QString list = addingList_ ? newListName_->text() : priceList_->currentData().toString();
    if (list.trimmed().isEmpty()) return productText("Please enter a price list name",
                                                     "الرجاء إدخال اسم قائمة الأسعار");
    const double price = readPrice(price_->text());
    // Covers an empty or unreadable price, which reads as 0, and a negative one.
    if (!(price > 0)) return productText("Please enter a valid price", "الرجاء إدخال سعر صحيح");
    if (price > kLargestStoredAmount) return productText("Price is too large.", "السعر كبير جداً.");
    return {};
}

// Checks the form, reads the fields into the values to store and writes them. The dialog closes
// only after a write that went through; otherwise the input stays for another try.
void RecurringPriceDialog::save()
{
    if (const QString problem = check(); !problem.isEmpty()) {
        EnhancedSnackBar::showError(this, problem);
        return;
    }
    // Can be read without a test because check() has just passed on the same text.
    const qint64 value = *readWholeNumber(periodValue_->text());
    const QString unit = periodUnit_->currentData().toString();
    // Trimmed here because check() only tests the trimmed name: " Gold " is stored as "Gold".
    const QString list = (addingList_ ? newListName_->text() : priceList_->currentData().toString()).trimmed();
    const double price = readPrice(price_->text());
    const QString notesText = notes_->toPlainText();
    // Empty notes are passed as none, not as an empty text. Other notes are kept exactly as typed,
    // spaces included.
    const std::optional<QString> notes = notesText.isEmpty() ? std::nullopt : std::optional<QString>(notesText);
    const auto sessions = readWholeNumber(sessions_->text());
    // Empty and 0 both become no limit, as the note under the field says; 12 stays 12.
    const std::optional<qint64> limit = sessions && *sessions >= 1 ? sessions : std::nullopt;
    RecurringPriceService service(db_);
    try {
        if (plan_) {
            // A refused update leaves the plan as it was: say so and stay open.
            if (!service.updateRecurringPrice(plan_->id, value, unit, list, price, notes, limit)) {
                EnhancedSnackBar::showError(
                    this, productText("Error saving price: the entry was not updated. Another price may "
                                      "already have this period, price list and session limit.",
                                      "خطأ في حفظ السعر: لم يتم تحديث الإدخال. قد يكون لسعر آخر "
                                      "نفس الفترة وقائمة الأسعار وحد الجلسات."));
                return;
            }
        } else {
            (void)service.addRecurringPrice(productId_, value, unit, list, price, notes, limit);
        }
    } catch (const UniqueConstraintException& error) {
        // This error's message is shown as it stands, without the general prefix the other
        // exceptions get below.
        EnhancedSnackBar::showError(this, error.message());
        return;
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, productText("Error saving price: ",
                                                      "خطأ في حفظ السعر: ") + QString::fromUtf8(error.what()));
        return;
    }
    // Reached only after a write that went through. Nothing may follow that uses the dialog, as
    // this call also sets off its deletion.
    done(saved);
}

}  // namespace orvo

#include "moc_recurring_price_dialog.cpp"
