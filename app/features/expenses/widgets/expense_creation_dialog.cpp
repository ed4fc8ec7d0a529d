/*
 * Shows a modal form for adding or editing an expense, checks it and stores it through
 * ExpenseService. The constructor builds the header, form and buttons, fills them from the edited
 * expense, and leaves the reading of stored categories to the event loop. What the user types
 * stays in the widgets until it is saved; the chosen date and time live in when_. Saving runs
 * validate() and then store(), which sets result_ and accepts the dialog only once the service
 * call has returned without throwing.
 */
#include "app/features/expenses/widgets/expense_creation_dialog.h"

#include "app/core/app_logger.h"
#include "app/features/expenses/services/expense_categories.h"
#include "app/features/expenses/services/expense_category_color_service.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/features/expenses/widgets/expense_category_field.h"
#include "app/models/money_settings.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/calendar_locale.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/escape_keeps_edits.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/text_look.h"
#include "app/theme/muted_ink.h"
#include "app/utils/search_text.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace orvo {

namespace {

// The currency code inside the amount's box at its end, the typed figure kept
// clear of it (it stood beside the box, out of the field).
class FieldSuffix : public QObject {
public:
    // The field is the parent of both this object and the label, so nobody has to keep or delete
    // the suffix.
    FieldSuffix(QLineEdit* field, const QString& text) : QObject(field), field_(field), label_(new QLabel(text, field))
    {
        label_->setObjectName(QStringLiteral("amountSuffix"));
        // Clicks on the code go through to the field, which takes the focus as usual.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(mutedInk()));
        field->installEventFilter(this);
        place();
    }

    // Only watches: returning false lets the field handle each event itself. The events listed are
    // those after which the field's width, its side or the label's measured size may differ.
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto type = event->type();
        if (type == QEvent::Resize || type == QEvent::LayoutDirectionChange || type == QEvent::Show) place();
        return false;
    }

private:
    // Text margins are given as left and right and do not mirror themselves, so the side is chosen
    // here. In a field 300 wide with a label 30 wide, room is 54 and the label stands at 300 - 12
    // - 30 = 258, or at 12 in right-to-left.
    void place()
    {
        label_->adjustSize();
        const int room = label_->width() + 2 * kGap;
        const bool rtl = field_->isRightToLeft();
        field_->setTextMargins(rtl ? room : 0, 0, rtl ? 0 : room, 0);
        const int x = rtl ? kGap : field_->width() - kGap - label_->width();
        label_->move(x, (field_->height() - label_->height()) / 2);
    }
    static constexpr int kGap = 12;
    QLineEdit* field_;
    QLabel* label_;
};

}  // namespace

namespace {

std::optional<QDate> askDate(QWidget* parent, const QDate& from)
{
    // In the language the dialog over it was written in.
    const bool english = AppLocalizations::of(parent).localeName() == QLatin1String("en");
    return DayPickerDialog::ask(parent, {.current = from,
                                         .earliest = QDate(2020, 1, 1),
                                         .latest = QDate(2030, 1, 1),
                                         .locale = calendarLocale(english)});
}

// Runs its own event loop until the user answers, and returns nothing on Cancel. The time edit and
// the buttons are children of the local dialog, so the time has to be read before the function
// ends.
std::optional<QTime> askTime(QWidget* parent, const QTime& from)
{
    QDialog dialog(parent);
    auto* time = new QTimeEdit(QTime(from.hour(), from.minute()), &dialog);
    time->setObjectName(QStringLiteral("expenseTime"));
    // Western digits, hours first, as the dialog writes its times: the Arabic
    // locale gave Eastern digits and a right-to-left box read the minutes first.
    time->setLocale(QLocale(QLocale::English));
    time->setLayoutDirection(Qt::LeftToRight);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(time);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return time->time();
}

// The date is asked first, then the time. Cancelling either one drops both, so a half-made choice
// never comes back. Seconds are set to zero: 09:05:42 confirmed unchanged returns as 09:05:00.
std::optional<QDateTime> askDateTime(QWidget* parent, const QDateTime& from)
{
    const auto date = askDate(parent, from.date());
    if (!date) return std::nullopt;
    const auto time = askTime(parent, from.time());
    if (!time) return std::nullopt;
    return QDateTime(*date, QTime(time->hour(), time->minute(), 0));
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight:600;font-size:13px;"));
    return label;
}

}  // namespace

// An edited expense brings its own date and selectedDate is then ignored. when_ has to be
// initialised before editing_, which moves the expense's contents away; that order comes from the
// member declarations in the class, not from this list.
ExpenseCreationDialog::ExpenseCreationDialog(AppDatabase& db, QDateTime selectedDate, std::optional<Expense> expense,
                                             QWidget* parent)
    : QDialog(parent), db_(db), english_(AppLocalizations::of(parent).localeName() == QLatin1String("en")),
      when_(expense ? expense->dateTime : selectedDate), editing_(std::move(expense)), askDateTime_(&askDateTime)
{
    setObjectName(QStringLiteral("expenseCreationDialog"));
    setModal(true);
    setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    // Set before buildHeader(), which copies the window title into the visible heading.
    setWindowTitle(editing_ ? t("Edit Expense", "تعديل المصروف") : t("Add New Expense", "إضافة مصروف جديد"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // buildForm() returns a widget without a parent, and the scroll area takes ownership of it
    // here.
    scroll_->setWidget(buildForm());
    column->addWidget(scroll_, 1);
    column->addWidget(buildButtons());
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 800);
    // A screen wider than 600 gives a 500-pixel dialog, and one 400 wide gives 360. The height is
    // 760 or nine tenths of the screen, whichever is less: 720 on a screen 800 high.
    const int width = screen.width() > 600 ? 500 : screen.width() * 9 / 10;
    resize(width, std::min(760, screen.height() * 9 / 10));
    setMaximumHeight(screen.height() * 9 / 10);
    // The defaults serve until loadExpenseCategories() replaces them with the full list.
    category_->setKnown(ExpenseCategories::defaults());
    // The card saying fields are missing stays until acted on, and it rests
    // over this dialog's buttons: mending a refused field is acting on it, so
    // "Add Expense" can be pressed again without closing the card first.
    for (QLineEdit* field : {title_, amount_})
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (validationCard_) validationCard_->dismiss();
        });
    if (editing_) fill(*editing_);
    refreshDateText();
    // The state to compare with is captured here by value, so this has to follow fill(); otherwise
    // an edit dialog nobody touched would count as changed. Text typed and then put back counts as
    // unchanged.
    EscapeKeepsEdits::install(this, [this, opened = entered()] { return entered() != opened; }, english_);
    // Typing goes into the title as the dialog opens.
    title_->setFocus(Qt::OtherFocusReason);
    // Not awaited: the dialog is usable while the stored categories are read.
    QTimer::singleShot(0, this, [this] { loadExpenseCategories(); });
}

QString ExpenseCreationDialog::t(const char* english, const char* arabic) const
{
    return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QWidget* ExpenseCreationDialog::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(windowTitle(), header);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    // Left empty here; refreshDateText() writes it, once from the constructor and again after each
    // chosen date.
    subtitle_ = new QLabel(header);
    subtitle_->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);")));
    texts->addWidget(title);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("closeDialog"));
    // An icon button on the header's ground (not the raised, primary-coloured
    // default), its × in the header's own foreground, as the title is.
    close->setProperty("variant", QStringLiteral("text"));
    close->setIcon(MaterialIcons::icon(0xe5cd, header->palette().color(QPalette::WindowText), 20));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// The object name is the link between the parts: validate() and fieldError() find the label by the
// field's name plus "Error". validate() uses the result without a null check, so a name changed
// here has to change there too. The label moves into the form when it is laid out, and is still
// found because findChild() searches all levels.
QLabel* ExpenseCreationDialog::errorLabel(const QString& name)
{
    auto* label = new QLabel(this);
    label->setObjectName(name + QStringLiteral("Error"));
    label->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(appColors().error.name()));
    label->hide();
    return label;
}

// The inputs are created in the order in which they are shown, and Tab follows the order of
// creation. A new input should be created at its place in that order as well as laid out there.
QWidget* ExpenseCreationDialog::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(6);
    title_ = new QLineEdit(form);
    title_->setPlaceholderText(t("Enter expense title", "أدخل عنوان المصروف"));
    description_ = new QPlainTextEdit(form);
    description_->setPlaceholderText(t("Enter expense description", "أدخل وصف المصروف"));
    TextLook::fitLines(description_, 2);
    // Tab moves on to the amount instead of putting a tab character into the description.
    description_->setTabChangesFocus(true);
    amount_ = new QLineEdit(form);
    amount_->setPlaceholderText(t("Enter amount", "أدخل المبلغ"));
    // A hint for on-screen keyboards only. It does not restrict what can be typed, so
    // parseAmount() still has to check the text.
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(amount_, 1);
    new FieldSuffix(amount_, CurrencyService::mainCurrency());
    dateButton_ = new QPushButton(form);
    dateButton_->setObjectName(QStringLiteral("dateTimeButton"));
    // A field that opens the pickers, not an action: outlined, so its
    // highlight-coloured calendar icon does not vanish into a filled button.
    dateButton_->setProperty("variant", QStringLiteral("outlined"));
    // Its text is the same left-to-right one in both languages; on a
    // right-to-left form "at" and the time would swap round the date.
    dateButton_->setLayoutDirection(Qt::LeftToRight);
    dateButton_->setIcon(MaterialIcons::icon(0xe935, palette().color(QPalette::Highlight), 18));
    connect(dateButton_, &QPushButton::clicked, this, &ExpenseCreationDialog::chooseDateTime);
    category_ = new ExpenseCategoryField(english_, form);
    notes_ = new QLineEdit(form);
    notes_->setPlaceholderText(t("Enter additional notes", "أدخل ملاحظات إضافية"));

    column->addWidget(caption(t("Expense Title", "عنوان المصروف"), form));
    column->addWidget(title_);
    column->addWidget(errorLabel(QStringLiteral("title")));
    column->addWidget(caption(t("Description", "الوصف"), form));
    column->addWidget(description_);
    column->addWidget(caption(t("Amount", "المبلغ"), form));
    column->addLayout(amountRow);
    column->addWidget(errorLabel(QStringLiteral("amount")));
    column->addWidget(caption(t("Date & Time", "التاريخ والوقت"), form));
    column->addWidget(dateButton_);
    column->addWidget(caption(t("Category", "الفئة"), form));
    column->addWidget(category_);
    column->addWidget(caption(t("Notes (Optional)", "ملاحظات (اختياري)"), form));
    column->addWidget(notes_);
    // Takes up spare height, so the inputs stay together at the top of a tall dialog.
    column->addStretch();
    return form;
}

QWidget* ExpenseCreationDialog::buildButtons()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QPushButton(t("Cancel", "إلغاء"), box);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The secondary action beside the filled save button, at its height.
    cancel->setProperty("variant", QStringLiteral("outlined"));
    cancel->setStyleSheet(QStringLiteral("QPushButton{border-radius:8px;padding:10px;font-weight:600;}"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    save_ = new QPushButton(editing_ ? t("Edit Expense", "تعديل المصروف") : t("Add Expense", "إضافة مصروف"), box);
    save_->setObjectName(QStringLiteral("saveButton"));
    // Enter in a field saves; on a focused button it presses that button.
    save_->setDefault(true);
    save_->setStyleSheet(QStringLiteral("QPushButton{background:palette(highlight);color:palette(highlighted-text);"
                                        "border-radius:8px;padding:10px;font-weight:600;}"
                                        "QPushButton:disabled{background:palette(mid);}"));
    connect(save_, &QPushButton::clicked, this, &ExpenseCreationDialog::save);
    row->addWidget(cancel, 1);
    row->addWidget(save_, 1);
    return box;
}

// The date is not set here because the constructor has already put it into when_. Missing notes
// show as an empty field, and store() turns an empty field back into missing notes. None of these
// calls emits textEdited.
void ExpenseCreationDialog::fill(const Expense& e)
{
    title_->setText(e.title);
    description_->setPlainText(e.description);
    amount_->setText(amountText(e.amount));
    category_->setText(e.category);
    notes_->setText(e.notes.value_or(QString()));
}

// Uses the shortest digits that read back as the same double, so saving an untouched amount does
// not alter it. A whole number gets a decimal part, 12 becoming "12.0", while a figure written
// with an exponent is left as it is.
QString ExpenseCreationDialog::amountText(double amount)
{
    QString text = QString::number(amount, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

std::optional<double> ExpenseCreationDialog::parseAmount(const QString& text)
{
    bool ok = false;
    // An Arabic or Persian keyboard types its own digits and decimal mark.
    const double value = latinNumberText(text.trimmed()).toDouble(&ok);
    if (!ok || !std::isfinite(value) || !(value > 0)) return std::nullopt;
    return value;
}

void ExpenseCreationDialog::refreshDateText()
{
    subtitle_->setText(t("Record daily expense for ", "تسجيل مصروف يومي لـ ") +
                       when_.toString(QStringLiteral("d/M/yyyy")));
    // Isolated too: the button's text takes the application's direction.
    dateButton_->setText(QChar(0x2066) + when_.toString(QStringLiteral("d/M/yyyy")) + QStringLiteral(" at ") +
                         when_.toString(QStringLiteral("HH:mm")) + QChar(0x2069));
}

// With no askDateTime_ set, the button does nothing. A cancelled choice returns no value and
// leaves when_ and the shown text as they were.
void ExpenseCreationDialog::chooseDateTime()
{
    if (!askDateTime_) return;
    if (const auto chosen = askDateTime_(this, when_)) {
        when_ = *chosen;
        refreshDateText();
    }
}

// Gathers each category once, comparing exactly, so "Food" and "food" both stay. The sort puts
// "Food" before "food", and the picker's stable sort keeps that order because it treats the two as
// equal. If reading the expenses throws, the list falls back to the defaults and the dialog
// remains usable.
void ExpenseCreationDialog::loadExpenseCategories()
{
    try {
        QStringList names;
        std::set<QString> seen;
        for (const Expense& e : ExpenseService::getAllExpenses(db_))
            if (seen.insert(e.category).second) names.append(e.category);
        for (const QString& d : ExpenseCategories::defaults())
            if (seen.insert(d).second) names.append(d);
        std::sort(names.begin(), names.end());
        category_->setKnown(names);
    } catch (const std::exception&) {
        category_->setKnown(ExpenseCategories::defaults());
    }
}

// Everything the user can change, untrimmed, as one list that can be compared. An input added to
// the form has to be added here too, or the Escape check will not notice edits to it.
QStringList ExpenseCreationDialog::entered() const
{
    return {title_->text(), description_->toPlainText(), amount_->text(), category_->text(), notes_->text(),
            when_.toString(Qt::ISODateWithMs)};
}

// Returns empty text both for a field without an error and for an unknown name. The label's own
// hidden flag is asked, so this works before the dialog is on screen too.
QString ExpenseCreationDialog::fieldError(const QString& field) const
{
    const auto* label = findChild<QLabel*>(field + QStringLiteral("Error"));
    return label && !label->isHidden() ? label->text() : QString();
}

bool ExpenseCreationDialog::validate()
{
    // Sets or clears one field's message and returns true when there is none, so a mended field
    // loses its old error on the next check.
    const auto show = [this](const QString& field, const QString& message) {
        auto* label = findChild<QLabel*>(field + QStringLiteral("Error"));
        label->setText(message);
        label->setVisible(!message.isEmpty());
        return message.isEmpty();
    };
    bool ok = show(QStringLiteral("title"), title_->text().trimmed().isEmpty()
                                                ? t("Please enter an expense title", "يرجى إدخال عنوان المصروف")
                                                : QString());
    const QString amount = amount_->text().trimmed();
    QString amountError;
    // The order picks the message: blank text asks for an amount, "0" or "abc" asks for a valid
    // one, and only a parsed amount is compared with the limit.
    if (amount.isEmpty()) amountError = t("Please enter an amount", "يرجى إدخال المبلغ");
    else if (!parseAmount(amount)) amountError = t("Please enter a valid amount greater than 0", "يرجى إدخال مبلغ صحيح أكبر من صفر");
    else if (*parseAmount(amount) > kLargestExactAmount) amountError = t("Amount is too large", "المبلغ كبير جداً");
    // show() stands before && so that it runs even when the title has failed. The other way round,
    // a missing title would leave the amount's message out of date.
    ok = show(QStringLiteral("amount"), amountError) && ok;
    return ok;
}

// saving_ turns away a second call while a save is under way or after it has succeeded. A refused
// form returns before the flag is set, so the user can correct it and press the button again.
void ExpenseCreationDialog::save()
{
    if (saving_) return;
    if (!validate()) {
        EnhancedSnackBar::showCustom(
            this, appColors().error, MaterialIcons::icon(0xe000, Qt::white, 20),
            t("Please fill in all required fields to create the expense.",
              "يرجى ملء جميع الحقول المطلوبة لإنشاء المصروف."),
            t("Show Fields", "إظهار الحقول"),
            [form = QPointer<QScrollArea>(scroll_)] {
                if (form) form->verticalScrollBar()->setValue(0);
            },
            std::chrono::hours(24));
        // Read straight after showing the card, so that the dialog keeps hold of this one and can
        // dismiss it once the title or amount is edited.
        validationCard_ = EnhancedSnackBar::current();
        return;
    }
    saving_ = true;
    save_->setEnabled(false);
    store();
}

// Relies on validate() having passed, since the parsed amount is dereferenced without a check.
void ExpenseCreationDialog::store()
{
    try {
        Expense e;
        // A new expense starts with an empty id, and the value returned by addExpense() is put
        // into the copy that becomes the result.
        e.id = editing_ ? editing_->id : QString();
        e.title = title_->text().trimmed();
        e.description = description_->toPlainText().trimmed();
        e.category = category_->text().trimmed();
        e.amount = *parseAmount(amount_->text());
        e.dateTime = when_;
        // The colour follows the trimmed category, so changing the category of an existing expense
        // sets its colour anew.
        e.color = ExpenseCategoryColorService::getColorForCategory(e.category);
        const QString notes = notes_->text().trimmed();
        if (!notes.isEmpty()) e.notes = notes;
        if (editing_) ExpenseService::updateExpense(db_, e);
        else e = e.copyWith(ExpenseService::addExpense(db_, e));
        // Reached only when the service call did not throw, so result_ is not set by a failed
        // save.
        result_ = e;
        accept();  // the save button stays disabled: the dialog is done
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to save expense"), error);
        EnhancedSnackBar::showError(this, t("Failed to save expense: ", "فشل حفظ المصروف: ") + QString::fromUtf8(error.what()),
                                    std::chrono::milliseconds(4000));
        // After a failure the form keeps its contents, and both the flag and the button are
        // released so that the user can try again.
        saving_ = false;
        save_->setEnabled(true);
    }
}

}  // namespace orvo

#include "moc_expense_creation_dialog.cpp"
