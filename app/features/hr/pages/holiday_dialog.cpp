/*
 * Builds the form that adds a holiday or edits the one it is given; an empty holiday_ means
 * adding. The constructor creates the fields and fills them from the holiday or from defaults. The
 * chosen date is kept in dateValue_ beside the picker, and saveHoliday reads it from there. Saving
 * gathers the fields into a Holiday and passes it to saveRecord with the service's update and
 * create methods.
 */
#include "app/features/hr/pages/holiday_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"

#include "app/features/hr/services/holiday_service.h"
#include "app/l10n/app_localizations.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvo {

namespace {

// Chooses the title and the save button's text by mode: "Edit Holiday" with "Save", or "Add
// Holiday" with "Add".
HrFormDialog::Texts holidayTexts(bool editing)
{
    // The header in the page's language; the fields stay English in both.
    const bool en = AppLocalizations::of().localeName() == QLatin1String("en");
    const QString title = editing ? (en ? HrPageWords()("Edit Holiday", "تعديل العطلة") : QStringLiteral("تعديل العطلة"))
                                  : (en ? HrPageWords()("Add Holiday", "إضافة عطلة") : QStringLiteral("إضافة عطلة"));
    return {title, QString(), editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Add", "إضافة"), QStringLiteral("holiday")};
}

}  // namespace

// The base class is built first, so has_value() is asked before the holiday is moved into
// holiday_. The body then goes by holiday_ alone.
HolidayDialog::HolidayDialog(HrServiceContext context, std::optional<Holiday> holiday, QWidget* parent)
    : HrFormDialog(holidayTexts(holiday.has_value()), parent), context_(std::move(context)),
      holiday_(std::move(holiday))
{
    setObjectName(QStringLiteral("holidayDialog"));
    name_ = addLineField(QStringLiteral("holidayName"), HrPageWords()("Holiday Name *", "اسم العطلة *"),
                         HrPageWords()("e.g., New Year's Day", "مثال: رأس السنة"), [](const QString& text) {
                             // A name made only of spaces counts as missing, in line with
                             // saveHoliday, which trims it.
                             return text.trimmed().isEmpty() ? HrPageWords()("Please enter a holiday name", "يرجى إدخال اسم العطلة") : QString();
                         });
    date_ = addDate(QStringLiteral("holidayDate"), HrPageWords()("Date *", "التاريخ *"), QDate(2020, 1, 1), QDate(2100, 1, 1));
    description_ = addTextArea(QStringLiteral("holidayDescription"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Optional description", "وصف (اختياري)"), 2);
    recurring_ = addCheck(QStringLiteral("holidayRecurring"), HrPageWords()("Recurring annually", "تتكرر سنوياً"),
                          HrPageWords()("This holiday repeats every year", "تتكرر هذه العطلة كل سنة"));
    paid_ = addCheck(QStringLiteral("holidayPaid"), HrPageWords()("Paid holiday", "عطلة مدفوعة"),
                     HrPageWords()("Employees receive pay for this day", "يتقاضى الموظفون أجراً عن هذا اليوم"));
    // Set before followDate gets it. A new holiday starts at the context's current time, an
    // existing one at its stored date.
    dateValue_ = holiday_ ? holiday_->date : context_.now();
    name_->setText(holiday_ ? holiday_->name : QString());
    description_->setPlainText(holiday_ ? holiday_->description.value_or(QString()) : QString());
    recurring_->setChecked(holiday_ && holiday_->isRecurring);
    // The defaults differ for a new holiday: paid is ticked and recurring is not.
    paid_->setChecked(!holiday_ || holiday_->isPaid);
    // The picker covers 1 January 2020 to 1 January 2100. A holiday stored for 2105 cannot be
    // shown in it, so the date is held in dateValue_ and not read back from the field.
    followDate(date_, dateValue_);
    name_->setFocus();
    setSave([this] { return saveHoliday(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

QString HolidayDialog::saveHoliday()
{
    // Starts from the opened holiday's identity, so that an edit is saved to the same record; the
    // form's values are then laid over it.
    Holiday holiday = hr_fields::underIdentityOf(holiday_);
    holiday.name = name_->text().trimmed();
    holiday.date = dateValue_;
    holiday.isRecurring = recurring_->isChecked();
    holiday.isPaid = paid_->isChecked();
    const QString description = description_->toPlainText().trimmed();
    // A description of blanks trims to nothing and is not assigned, so no empty string is set as a
    // description.
    if (!description.isEmpty()) holiday.description = description;
    // Both service methods and both success texts are handed over, as this one call serves adding
    // and editing alike.
    return saveRecord(context_, holiday, &HolidayService::updateHoliday, &HolidayService::createHoliday,
                      HrPageWords()("Holiday updated successfully", "تم تحديث العطلة بنجاح"),
                      HrPageWords()("Holiday added successfully", "تمت إضافة العطلة بنجاح"));
}

}  // namespace orvo

#include "moc_holiday_dialog.cpp"
