/*
 * Builds the form that files a new application or edits an existing one, and writes the result
 * through ApplicationService. Whether `application_` holds a value sets the mode: it decides the
 * texts, which fields exist, how the lists are filled and which service call a save makes. The
 * lists are read while the dialog is being built, so they show the records of that moment. A save
 * runs saveApplication, which returns the success text or throws. The add-employee button ends the
 * dialog as rejected with a flag set; chooseCandidate serves to pick the employee made after that.
 */
#include "app/features/hr/pages/application_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/requisition_service.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts applicationTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Application", "تعديل الطلب") : HrPageWords()("Create Application", "إنشاء طلب"), QString(),
            editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Create", "إنشاء"), QStringLiteral("application")};
}

// The number with the position it fills: "REQ-260303-0007 · Teacher (POS-1)".
QString applicationRequisitionLabel(const JobRequisition& r, const QHash<QString, QString>& positionNames)
{
    // A requisition without a number is named by the first eight characters of its id:
    // "3f9a1c27-55" gives "REQ-3f9a1c27". A position missing from the hash gives an empty string,
    // and the label is then the number alone.
    const QString number = r.requisitionNumber.value_or(QStringLiteral("REQ-") + r.id.left(8));
    const QString position = positionNames.value(r.positionId);
    return position.isEmpty() ? number : number + QStringLiteral(" \u00B7 ") + position;
}

}  // namespace

// The base class is built first, so has_value() is read before the parameter is moved into
// `application_`. The body must use the member, as the parameter's content has been moved away by
// then.
ApplicationDialog::ApplicationDialog(HrServiceContext context, std::optional<Application> application, QWidget* parent)
    : HrFormDialog(applicationTexts(application.has_value()), parent), context_(std::move(context)),
      application_(std::move(application))
{
    setObjectName(QStringLiteral("applicationDialog"));
    const bool editing = application_.has_value();
    requisition_ = addChoice(QStringLiteral("requisition"), HrPageWords()("Job Requisition *", "طلب التوظيف *"),
                             HrPageWords()("Select requisition", "اختر طلب التوظيف"), HrPageWords()("Please select a requisition", "يرجى اختيار طلب توظيف"));
    candidate_ = addChoice(QStringLiteral("candidate"), HrPageWords()("Candidate *", "المرشح *"), HrPageWords()("Select candidate", "اختر المرشح"),
                           HrPageWords()("Please select a candidate", "يرجى اختيار مرشح"));
    // One of the two fields exists in each mode and the other pointer stays null: stageField()
    // returns null for a new application, and `resume_` may be used only when filing one.
    if (editing) stage_ = addChoice(QStringLiteral("stage"), HrPageWords()("Stage *", "المرحلة *"), QString());
    else
        resume_ = addLineField(QStringLiteral("resumeUrl"), HrPageWords()("Resume URL", "رابط السيرة الذاتية"),
                               HrPageWords()("Link to resume (optional)", "رابط السيرة الذاتية (اختياري)"));
    notes_ = addTextArea(QStringLiteral("notes"), HrPageWords()("Notes", "ملاحظات"), HrPageWords()("Additional notes (optional)", "ملاحظات إضافية (اختياري)"), 3);

    RequisitionService requisitions(context_);
    const auto positionNames = JobPositionService(context_).getPositionNames();
    auto requisitionLabel = [&positionNames](const JobRequisition& r) { return applicationRequisitionLabel(r, positionNames); };
    std::vector<HrChoice> requisitionChoices;
    const auto open = requisitions.getOpenRequisitions();
    // The application's own requisition may no longer be open. It is looked up by id and put
    // first, but only if the open list lacks it, so it is not shown twice: with R2 and R3 open, an
    // application for R1 gets R1, R2, R3, and one for R2 gets R2, R3.
    if (editing) {
        bool listed = false;
        for (const JobRequisition& r : open) listed |= r.id == application_->requisitionId;
        if (const auto own = requisitions.getRequisitionById(application_->requisitionId); own && !listed)
            requisitionChoices.push_back({requisitionLabel(*own), own->id});
    }
    for (const JobRequisition& r : open) requisitionChoices.push_back({requisitionLabel(r), r.id});
    requisition_->setChoices(requisitionChoices);
    std::vector<HrChoice> candidates;
    for (const Employee& e : EmployeeService(context_).getAllEmployees()) candidates.push_back({e.fullName(), e.id});
    candidate_->setChoices(candidates);

    if (editing) {
        requisition_->select(application_->requisitionId, HrPageWords()("Unknown requisition", "طلب توظيف غير معروف"));
        // Locked because an edit saves the stage and notes alone; a change made here would be
        // dropped silently.
        requisition_->setEnabled(false);
        candidate_->select(application_->candidateId, HrPageWords()("Unknown Candidate", "مرشح غير معروف"));
        candidate_->setEnabled(false);
        std::vector<HrChoice> stages;
        for (const QString& s : Application::stages) stages.push_back({HrPageWords().label(Application::stageLabel(s)), s});
        stage_->setChoices(stages);
        stage_->select(application_->stage, HrPageWords().label(Application::stageLabel(application_->stage)));
        notes_->setPlainText(application_->notes.value_or(QString()));
    } else {
        // Index -1 leaves both boxes without a choice, so the first entries are not filed merely
        // because nobody touched them.
        requisition_->setCurrentIndex(-1);
        candidate_->setCurrentIndex(-1);
        addCandidateWay();
    }
    setSave([this] { return saveApplication(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

void ApplicationDialog::addCandidateWay()
{
    // Candidates are employee records: someone from outside is added as one first.
    const HrPageWords w;
    auto* note = addNote(QStringLiteral("candidateNote"),
                         w("A candidate is an employee record. To file an application for someone from outside, "
                           "add them as an employee first (from a contact, or a new person), then choose them here.",
                           "المرشح سجل موظف. لتقديم طلب لشخص من خارج النشاط، أضفه أولاً كموظف (من جهة اتصال أو "
                           "شخص جديد)، ثم اختره هنا."));
    auto* add = new QPushButton(w("Add Employee…", "إضافة موظف…"), this);
    add->setObjectName(QStringLiteral("addCandidateEmployee"));
    add->setToolTip(w("Opens Add Employee, then comes back here with the new employee chosen",
                      "يفتح إضافة موظف، ثم يعود إلى هنا والموظف الجديد مختار"));
    // The flag is set before reject(), which ends the modal exec(). The caller gets the same
    // rejected result as for a cancel, and addEmployeeFirstRequested() tells the two apart.
    connect(add, &QPushButton::clicked, this, [this] {
        addEmployeeFirst_ = true;
        reject();
    });
    // Under the note, on the form's leading side.
    if (auto* column = qobject_cast<QBoxLayout*>(note->parentWidget() ? note->parentWidget()->layout() : nullptr))
        column->addWidget(add, 0, Qt::AlignLeading);
}

void ApplicationDialog::chooseCandidate(const QString& employeeId)
{
    // Listed again: the new employee was made after the dialog read the list.
    std::vector<HrChoice> candidates;
    for (const Employee& e : EmployeeService(context_).getAllEmployees()) candidates.push_back({e.fullName(), e.id});
    candidate_->setChoices(candidates);
    // Chosen by id, so employees of the same name are not confused. The list must be set first, or
    // the new id would not be in it.
    candidate_->select(employeeId);
}

QString ApplicationDialog::saveApplication()
{
    ApplicationService service(context_);
    const QString notes = notes_->toPlainText().trimmed();
    // A false result from the update becomes an exception, so that the success text is not
    // returned for a record that is gone.
    if (application_) {
        // Cleared notes are stored empty, not left as they were.
        if (!service.updateApplicationStage(application_->id, stage_->value().value_or(QStringLiteral("applied")),
                                            notes))
            throw HrRuleError(QStringLiteral("it no longer exists"));
        return HrPageWords()("Application updated", "تم تحديث الطلب");
    }
    (void)service.createApplication(candidate_->value().value_or(QString()), requisition_->value().value_or(QString()),
                                    notes, resume_->text());
    return HrPageWords()("Application created", "تم إنشاء الطلب");
}

}  // namespace orvo

#include "moc_application_dialog.cpp"
