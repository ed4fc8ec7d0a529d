/*
 * Builds a form for one payroll export and passes its choices to PayrollExportService. The period
 * lives in startValue_ and endValue_, and the two date boxes only display it. A day picked in a
 * box runs pickStart() or pickEnd(), which update those values; showPeriod() writes them to the
 * boxes under the showing_ flag, so that its own changes do not count as picks. saveExport() sends
 * the stored values, not the dates in the boxes.
 */
#include "app/features/hr/pages/payroll_export_dialog.h"

#include "app/data/queries/local_day.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/payroll_export_service.h"

#include <QDateEdit>
#include <QPushButton>

namespace orvo {

namespace {

QDate dateOf(const sql::DateTime& value) { return value.toQDateTime().date(); }

sql::DateTime payrollDayStart(const QDate& day) { return sql::DateTime::fromQDateTime(LocalDay::startOf(day)); }

// Pairs the translated label with the untranslated word as the value, so select() and the service
// get the same value in both languages.
std::vector<HrChoice> choicesOf(std::initializer_list<const char*> values)
{
    std::vector<HrChoice> out;
    for (const char* v : values) out.push_back({HrPageWords().label(QString::fromLatin1(v)), QString::fromLatin1(v)});
    return out;
}

}  // namespace

PayrollExportDialog::PayrollExportDialog(HrServiceContext context, std::nullopt_t, QWidget* parent)
    : HrFormDialog({HrPageWords()("Create Payroll Export", "إنشاء تصدير رواتب"), QString(),
                    HrPageWords()("Create Export", "إنشاء تصدير"), QStringLiteral("export")},
                   parent),
      context_(std::move(context))
{
    setObjectName(QStringLiteral("payrollExportDialog"));
    const HrPageWords words;
    cancelButton()->setText(words("Cancel", "إلغاء"));
    employee_ = addChoice(QStringLiteral("exportEmployee"), words("Employee *", "الموظف *"),
                          words("Select employee", "اختر الموظف"), words("Please select an employee", "يرجى اختيار موظف"));
    // Today is the latest start, and the end may lie up to 30 days beyond it. showPeriod() later
    // raises the end's lower limit to the start day.
    const QDate today = dateOf(context_.now());
    start_ = addDate(QStringLiteral("exportStart"), words("Pay Period", "فترة الدفع"), QDate(2020, 1, 1), today);
    // One caption over both boxes; a blank one keeps the end level with the start.
    end_ = addDate(QStringLiteral("exportEnd"), QStringLiteral(" "), QDate(2020, 1, 1), today.addDays(30));
    pairFields(QStringLiteral("exportStart"), QStringLiteral("exportEnd"), words("to", "إلى"));
    vendor_ = addChoice(QStringLiteral("exportVendor"), words("Vendor *", "المزود *"), QString());
    vendor_->setChoices(choicesOf({"ADP", "Paychex", "Workday", "QuickBooks", "Gusto", "Other"}));
    vendor_->select(QStringLiteral("ADP"));
    format_ = addChoice(QStringLiteral("exportFormat"), words("Format *", "الصيغة *"), QString());
    format_->setChoices(choicesOf({"CSV", "JSON", "XML"}));
    format_->select(QStringLiteral("CSV"));
    pairFields(QStringLiteral("exportVendor"), QStringLiteral("exportFormat"));
    addNote(QStringLiteral("exportNote"),
            words("The export will include employee time entries, salary information, and other payroll "
                  "data for the selected pay period.",
                  "سيتضمن التصدير سجلات وقت الموظف ومعلومات الراتب وبيانات الرواتب الأخرى لفترة الدفع "
                  "المحددة."));
    for (auto* date : {start_, end_}) setDatePattern(date, QStringLiteral("MMM d, yyyy"));

    std::vector<HrChoice> people;
    for (const auto& e : EmployeeService(context_).getActiveEmployees()) people.push_back({e.fullName(), e.id});
    employee_->setChoices(people);
    employee_->setCurrentIndex(-1);

    // The default period keeps the clock's time of day at both ends: opened on 15 March at 10:00,
    // it begins on 1 March at 10:00. A picked day is stored as the start of that day instead.
    endValue_ = context_.now();
    startValue_ = sql::DateTime::fromQDateTime(endValue_.toQDateTime().addDays(-14));
    showPeriod();
    connect(start_, &QDateEdit::dateChanged, this, &PayrollExportDialog::pickStart);
    connect(end_, &QDateEdit::dateChanged, this, &PayrollExportDialog::pickEnd);
    setSave([this] { return saveExport(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
    setFailurePrefix(words("Error creating export: ", "خطأ في إنشاء التصدير: "));
}

void PayrollExportDialog::showPeriod()
{
    // Setting a date or a limit can emit dateChanged, which would run the pick methods halfway
    // through the update.
    showing_ = true;
    start_->setDate(dateOf(startValue_));
    // Raising the limit can push the box to another day, so the end's date is written after it.
    end_->setMinimumDate(dateOf(startValue_));
    end_->setDate(dateOf(endValue_));
    showing_ = false;
}

void PayrollExportDialog::pickStart(const QDate& day)
{
    // Choosing the day already held changes nothing, so its stored time of day survives.
    if (showing_ || day == dateOf(startValue_)) return;
    // With an end of 5 March, picking 10 March as the start moves the end to 24 March. The start
    // is at most today, so this end stays within the box's 30 days. An end equal to the start is
    // kept.
    startValue_ = payrollDayStart(day);
    // Calendar days, so a leap day or a clock change does not shift the end.
    if (endValue_ < startValue_) endValue_ = payrollDayStart(day.addDays(14));
    showPeriod();
}

void PayrollExportDialog::pickEnd(const QDate& day)
{
    if (showing_ || day == dateOf(endValue_)) return;
    endValue_ = payrollDayStart(day);
}

QString PayrollExportDialog::saveExport()
{
    const auto employee = employee_->value();
    // Thrown before the service is called, so no export is created without an employee.
    if (!employee) throw HrRuleError(HrPageWords()("Please select an employee", "يرجى اختيار موظف"));
    (void)PayrollExportService(context_).createExport(*employee, startValue_, endValue_,
                                                      vendor_->value().value_or(QStringLiteral("ADP")),
                                                      format_->value().value_or(QStringLiteral("CSV")));
    return HrPageWords()("Payroll export created", "تم إنشاء تصدير الرواتب");
}

}  // namespace orvo

#include "moc_payroll_export_dialog.cpp"
