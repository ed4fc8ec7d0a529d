/*
 * Builds the leave request form and, nested in it, a smaller form that adds a leave type. The
 * constructor fills the choices from the services, sets the starting dates and only then connects
 * the signals, so that the recount first runs when each field it reads exists. From there a change
 * of date or half day leads back to one recount that refreshes the days label. Saving gathers the
 * fields into a LeaveRequestForm for LeaveService. A leave type added on the way comes back as an
 * id, with which the type list is read again and the new entry selected.
 */
#include "app/features/hr/pages/leave_request_dialog.h"

#include "app/utils/search_text.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/leave_decision_rights.h"
#include "app/features/hr/services/leave_service.h"
#include "app/l10n/app_localizations.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Picks the language at the moment of the call, and Arabic only for a locale named exactly "ar".
// Labels already built keep the language they were made in, while texts made later, such as the
// days line, ask again.
QString tx(const char* english, const char* arabic)
{
    return AppLocalizations::of().localeName() == QLatin1String("ar") ? QString::fromUtf8(arabic)
                                                                       : QString::fromUtf8(english);
}

// One decimal is kept so that half days show: 2.5 reads "Days requested: 2.5 days" and 3 reads
// "3.0 days". QString::number ignores the locale, so the figure has Latin digits in Arabic too.
QString daysText(double days)
{
    return tx("Days requested: ", "الأيام المطلوبة: ") + QString::number(days, 'f', 1) + tx(" days", " يوم");
}

// Name, code and the days a year grants.
class LeaveTypeDialog : public HrFormDialog {
public:
    LeaveTypeDialog(HrServiceContext context, QWidget* parent)
        : HrFormDialog({tx("Add Leave Type", "إضافة نوع إجازة"), QString(), tx("Add", "إضافة"),
                        QStringLiteral("leave type")},
                       parent),
          context_(std::move(context))
    {
        setObjectName(QStringLiteral("leaveTypeDialog"));
        // Makes a check for a required field: an empty answer accepts the text, anything else is
        // the complaint to show. Text of spaces alone counts as missing. The two messages are
        // captured as bare pointers, so pass string literals, which outlive the field.
        const auto required = [](const char* en, const char* ar) {
            return [en, ar](const QString& text) { return text.trimmed().isEmpty() ? tx(en, ar) : QString(); };
        };
        name_ = addLineField(QStringLiteral("leaveTypeName"), tx("Name *", "الاسم *"),
                             tx("e.g., Annual Leave", "مثال: إجازة سنوية"),
                             required("Please enter a name", "يرجى إدخال الاسم"));
        code_ = addLineField(QStringLiteral("leaveTypeCode"), tx("Code *", "الرمز *"), tx("e.g., AL", "مثال: AL"),
                             required("Please enter a code", "يرجى إدخال الرمز"));
        perYear_ = addLineField(QStringLiteral("leaveTypeDays"), tx("Days per year", "أيام في السنة"),
                                tx("e.g., 21 (leave empty for no limit)", "مثال: 21 (اتركه فارغاً بلا حد)"),
                                [](const QString& text) {
                                    // Read as the save reads it: a figure past int was stored as 0.
                                    bool ok = true;
                                    // A blank text skips the parsing and leaves ok true, since no
                                    // figure means no limit. "21" passes, while "-1" fails the
                                    // range and "2.5" fails toInt, which takes whole numbers only.
                                    if (!text.trimmed().isEmpty()) {
                                        const int days = latinNumberText(text.trimmed()).toInt(&ok);
                                        ok = ok && days >= 0 && days <= LeaveService::kMostDaysPerYear;
                                    }
                                    return ok ? QString()
                                              : tx("Enter a whole number of days, from 0 to 366",
                                                   "أدخل عدداً صحيحاً من الأيام، من 0 إلى 366");
                                });
        name_->setFocus();
        setSave([this] {
            // An Arabic keyboard's digits count as the figures they are.
            const QString days = latinNumberText(perYear_->text().trimmed());
            // Blank is passed on as no value, which is not the same as 0 days. toInt is called
            // here without its ok flag and would turn unreadable text into 0, so the field's check
            // above has to refuse such text first.
            created_ = LeaveService(context_).addLeaveType(
                name_->text(), code_->text(), days.isEmpty() ? std::nullopt : std::optional<int>(days.toInt())).id;
            return tx("Leave type added", "تمت إضافة نوع الإجازة");
        });
        setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
    }
    [[nodiscard]] const QString& created() const { return created_; }

private:
    HrServiceContext context_;
    QLineEdit* name_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* perYear_ = nullptr;
    // The new type's id, empty until addLeaveType has returned; a save that throws leaves it
    // unset.
    QString created_;
};

}  // namespace

LeaveRequestDialog::LeaveRequestDialog(HrServiceContext context, std::optional<QString> employeeId, QWidget* parent)
    : HrFormDialog({tx("Request Leave", "طلب إجازة"),
                    tx("The request waits for approval on the Leave page", "ينتظر الطلب الموافقة في صفحة الإجازات"),
                    tx("Submit Request", "إرسال الطلب"), QStringLiteral("leave request")},
                   parent),
      context_(std::move(context))
{
    setObjectName(QStringLiteral("leaveRequestDialog"));
    employee_ = addChoice(QStringLiteral("leaveEmployee"), tx("Employee *", "الموظف *"),
                          tx("Select employee", "اختر الموظف"), tx("Please select an employee", "يرجى اختيار موظف"));
    // One files for oneself, and for others only with the right to decide
    // their leave; the signed-in employee comes first.
    const LeaveDecisionRights rights(context_);
    // Holds nothing when the sign-in is linked to no employee; the ordering and the default choice
    // below both allow for that.
    const auto self = rights.signedInEmployee();
    std::vector<HrChoice> people;
    for (const auto& e : EmployeeService(context_).getActiveEmployees())
        if (rights.mayFileFor(e.id)) people.push_back({e.fullName(), e.id});
    // Stable, so the others keep the service's order: A, B, self, C becomes self, A, B, C. With no
    // signed-in employee nothing moves.
    std::stable_partition(people.begin(), people.end(), [&self](const HrChoice& c) { return self && c.value == *self; });
    employee_->setChoices(people);
    std::optional<QString> chosen = employeeId ? employeeId : self;
    // The box is shut on a single entry: that one employee is the choice.
    if (!chosen && people.size() == 1) chosen = people.front().value;
    // One who is not active (on leave already, or gone) is still named.
    const auto given = chosen ? EmployeeService(context_).getEmployeeById(*chosen) : std::nullopt;
    employee_->select(chosen, given ? given->fullName() : QString());
    // Opened from one employee's page, the request is that employee's; one
    // who may file only for herself has no choice to make.
    employee_->setEnabled(!employeeId && people.size() > 1);
    // An empty box says why: before the first sync the people are not here yet,
    // and a sign-in linked to no employee files for nobody.
    if (people.empty() && !given)
        addNote(QStringLiteral("leaveNoEmployee"),
                tx("No employee to file leave for on this computer yet. The people records arrive with the first "
                   "sync; if they are here, your sign-in is linked to no employee (Edit Profile on your record, "
                   "by a user with people-management rights).",
                   "لا يوجد بعد موظف لتقديم إجازة له على هذا الجهاز. تصل سجلات الموظفين مع أول مزامنة؛ وإن كانت هنا "
                   "فتسجيل دخولك غير مرتبط بأي موظف (تعديل الملف الشخصي في سجلك، من مستخدم لديه صلاحيات إدارة الموظفين)."));

    leaveType_ = addChoice(QStringLiteral("leaveType"), tx("Leave Type *", "نوع الإجازة *"),
                           tx("Select leave type", "اختر نوع الإجازة"),
                           tx("Please select a leave type", "يرجى اختيار نوع الإجازة"));
    auto* addType = new QPushButton(tx("+ Add leave type", "+ إضافة نوع إجازة"), this);
    addType->setObjectName(QStringLiteral("addLeaveType"));
    addType->setFlat(true);
    connect(addType, &QPushButton::clicked, this, &LeaveRequestDialog::addLeaveType);
    // A leave type sets what every employee's year grants: the main user's to add.
    addType->setVisible(rights.mayFileForEveryone());
    // The button goes into the column that holds the type field, so it sits under the list it
    // extends. The cast gives null for a layout that is not a box, and the button is then not
    // placed there.
    if (auto* column = qobject_cast<QBoxLayout*>(leaveType_->parentWidget()->layout()))
        column->addWidget(addType, 0, Qt::AlignLeading);
    reloadLeaveTypes(std::nullopt);

    const QDate today = context_.now().toLocal().toQDateTime().date();
    // Both dates share one range around today: on 10 March 2025 it runs from 10 March 2024 to 10
    // March 2027.
    const QDate first = today.addYears(-1), last = today.addYears(2);
    start_ = addDate(QStringLiteral("leaveStart"), tx("First Day *", "اليوم الأول *"), first, last);
    end_ = addDate(QStringLiteral("leaveEnd"), tx("Last Day *", "اليوم الأخير *"), first, last);
    start_->setDate(today);
    end_->setDate(today);
    halfStart_ = addCheck(QStringLiteral("leaveHalfStart"), tx("Half day on the first day", "نصف يوم في اليوم الأول"),
                          tx("Only part of the first day is off", "إجازة لجزء من اليوم الأول فقط"));
    halfEnd_ = addCheck(QStringLiteral("leaveHalfEnd"), tx("Half day on the last day", "نصف يوم في اليوم الأخير"),
                        tx("Only part of the last day is off", "إجازة لجزء من اليوم الأخير فقط"));
    days_ = new QLabel(this);
    days_->setObjectName(QStringLiteral("leaveDays"));
    days_->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 8px;"));
    halfEnd_->parentWidget()->layout()->addWidget(days_);
    reason_ = addTextArea(QStringLiteral("leaveReason"), tx("Reason", "السبب"),
                          tx("Why the leave is needed (optional)", "سبب الإجازة (اختياري)"), 3);

    // The last day follows a first day moved past it.
    connect(start_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // With both dates on the 10th, moving the first to the 14th takes the last to the 14th
        // too. That setDate fires the last day's own signal, so the days are counted twice, with
        // the same result.
        if (end_->date() < day) end_->setDate(day);
        updateDays();
    });
    connect(end_, &QDateEdit::dateChanged, this, [this] { updateDays(); });
    connect(halfStart_, &QCheckBox::toggled, this, [this] { updateDays(); });
    connect(halfEnd_, &QCheckBox::toggled, this, [this] { updateDays(); });
    updateDays();
    (employee_->isEnabled() ? static_cast<QWidget*>(employee_) : leaveType_)->setFocus();
    setSave([this] { return saveRequest(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

// With an id, that type becomes the choice. Without one, a selection that survived the new list is
// kept, and the field is explicitly set to no choice only when it has none.
void LeaveRequestDialog::reloadLeaveTypes(const std::optional<QString>& select)
{
    std::vector<HrChoice> types;
    for (const auto& type : LeaveService(context_).getAllLeaveTypes()) types.push_back({type.name, type.id});
    leaveType_->setChoices(types);
    if (select) leaveType_->select(select);
    else if (!leaveType_->hasSelection()) leaveType_->select(std::nullopt);
}

void LeaveRequestDialog::addLeaveType()
{
    QPointer<LeaveRequestDialog> self(this);
    LeaveTypeDialog dialog(context_, this);
    if (dialog.exec() != QDialog::Accepted || !self) return;
    reloadLeaveTypes(dialog.created());
}

// Recomputed from the fields at each call. The figure is for display: the saved form carries the
// dates and half-day flags, not this count.
double LeaveRequestDialog::shownDays() const
{
    return LeaveService::requestedDays(start_->date(), end_->date(), halfStart_->isChecked(), halfEnd_->isChecked());
}

void LeaveRequestDialog::updateDays()
{
    // On a one-day leave the first day is the last: one half-day choice.
    const bool oneDay = start_->date() == end_->date();
    halfEnd_->setVisible(!oneDay);
    if (auto* note = findChild<QLabel*>(halfEnd_->objectName() + QStringLiteral("Note"))) note->setVisible(!oneDay);
    // Clearing matters as well as hiding, because a hidden tick would still be counted and sent.
    // If it was ticked, toggled calls this method again; that inner pass finds it clear, emits
    // nothing more and ends. The tick does not come back when the range grows again.
    if (oneDay) halfEnd_->setChecked(false);
    days_->setText(daysText(shownDays()));
}

QString LeaveRequestDialog::saveRequest()
{
    LeaveRequestForm form;
    // A field without a choice gives an empty id here, not an error; the same holds for the leave
    // type.
    form.employeeId = employee_->value().value_or(QString());
    form.leaveTypeId = leaveType_->value().value_or(QString());
    form.startDate = start_->date();
    form.endDate = end_->date();
    form.halfDayStart = halfStart_->isChecked();
    form.halfDayEnd = halfEnd_->isChecked();
    form.reason = reason_->toPlainText();
    (void)LeaveService(context_).requestLeave(form);
    // Reached only when requestLeave returns; an exception from it leaves this method before any
    // success text is made.
    return tx("Leave request submitted", "تم إرسال طلب الإجازة");
}

}  // namespace orvo

#include "moc_leave_request_dialog.cpp"
