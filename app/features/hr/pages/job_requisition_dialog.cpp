/*
 * Builds the requisition form and carries out its save through RequisitionService. The constructor
 * creates the fields first, then loads positions and active employees as choices, and only then
 * selects the stored values. requisition_ decides the mode throughout: with a value the position
 * is locked and a status field appears, without one both choices start empty. On saving, an edit
 * makes at most one status move and then updates manager and notes, while a new requisition is
 * created in a single call.
 */
#include "app/features/hr/pages/job_requisition_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/requisition_service.h"

#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts requisitionTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Requisition", "تعديل طلب التوظيف") : HrPageWords()("Create Job Requisition", "إنشاء طلب توظيف"), QString(),
            editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Create", "إنشاء"), QStringLiteral("requisition")};
}

// The statuses an edit may move a requisition to, as the machine allows:
// the status it has first, then its next steps.
std::vector<HrChoice> statusChoices(const QString& status)
{
    // Putting the current status first lets an edit keep it. From "open" the list is open, filled,
    // cancelled; from "filled", or any other status not tested below, it holds that one entry.
    std::vector<HrChoice> out{{HrPageWords().label(JobRequisition::statusLabel(status)), status}};
    auto add = [&out](const char* next) {
        const QString value = QString::fromLatin1(next);
        out.push_back({HrPageWords().label(JobRequisition::statusLabel(value)), value});
    };
    if (status == QLatin1String("draft")) add("pending_approval");
    if (status == QLatin1String("pending_approval")) add("open");
    if (status == QLatin1String("open")) {
        add("filled");
        add("cancelled");
    }
    return out;
}

}  // namespace

JobRequisitionDialog::JobRequisitionDialog(HrServiceContext context, std::optional<JobRequisition> requisition,
                                           QWidget* parent)
    : HrFormDialog(requisitionTexts(requisition.has_value()), parent), context_(std::move(context)),
      requisition_(std::move(requisition))
{
    setObjectName(QStringLiteral("jobRequisitionDialog"));
    position_ = addChoice(QStringLiteral("position"), HrPageWords()("Position *", "الوظيفة *"), HrPageWords()("Select position", "اختر الوظيفة"),
                          HrPageWords()("Please select a position", "يرجى اختيار وظيفة"));
    manager_ = addChoice(QStringLiteral("hiringManager"), HrPageWords()("Hiring Manager *", "مدير التوظيف *"),
                         HrPageWords()("Select hiring manager", "اختر مدير التوظيف"), HrPageWords()("Please select a hiring manager", "يرجى اختيار مدير التوظيف"));
    QString info;
    // The status field is created for an edit only. For a new requisition status_ stays null, so
    // code that uses it must first check requisition_, as saveRequisition does.
    if (requisition_) {
        info = HrPageWords()("Requisition Number: ", "رقم الطلب: ") + requisition_->requisitionNumber.value_or(HrPageWords()("Pending", "قيد الانتظار")) +
               HrPageWords()("\nStatus: ", "\nالحالة: ") + HrPageWords().label(JobRequisition::statusLabel(requisition_->status));
        // The status moves of the card, here too: an edit can move it on.
        status_ = addChoice(QStringLiteral("status"), HrPageWords()("Status", "الحالة"), QString(), {});
        status_->setChoices(statusChoices(requisition_->status));
        status_->select(requisition_->status);
        // A single choice is the current status itself, with no move to make, so the field is then
        // locked.
        status_->setEnabled(status_->count() > 1);
    }
    notes_ = addTextArea(QStringLiteral("notes"), HrPageWords()("Notes", "ملاحظات"), HrPageWords()("Additional notes (optional)", "ملاحظات إضافية (اختياري)"),
                         3, info);

    JobPositionService positions(context_);
    // Fetched once and shared by every label below. positionLabel holds a reference to it, so the
    // lambda must not outlive this constructor.
    const auto titles = positions.getJobTitles();
    auto positionLabel = [&titles](const Position& p) {
        const QString name = JobPositionService::positionName(p, titles);
        return name.isEmpty() ? HrPageWords()("Unnamed position", "وظيفة بلا اسم") : name;
    };
    std::vector<HrChoice> positionChoices;
    if (requisition_) {
        // The requisition's own position stays listed, first, once it is no longer vacant.
        bool vacant = false;
        // Finds out whether the requisition's position is among the vacant ones. If it is, the
        // loop over vacant positions further down lists it; if not, it is added here. Without the
        // test a vacant position would appear twice.
        for (const Position& p : positions.getVacantPositions()) vacant |= p.id == requisition_->positionId;
        if (!vacant)
            for (const Position& p : positions.getPositions())
                if (p.id == requisition_->positionId) positionChoices.push_back({positionLabel(p), p.id});
    }
    for (const Position& p : positions.getVacantPositions()) positionChoices.push_back({positionLabel(p), p.id});
    position_->setChoices(positionChoices);
    std::vector<HrChoice> managers;
    for (const Employee& e : EmployeeService(context_).getActiveEmployees()) managers.push_back({e.fullName(), e.id});
    manager_->setChoices(managers);

    if (requisition_) {
        // Selecting has to wait until the choices are set. The extra label stands for an id that
        // may be missing from them, such as a hiring manager who is no longer an active employee.
        position_->select(requisition_->positionId, HrPageWords()("Unknown position", "وظيفة غير معروفة"));
        // The update call in saveRequisition takes no position, so a different choice made here
        // would be lost.
        position_->setEnabled(false);
        manager_->select(requisition_->hiringManagerId, HrPageWords()("Former employee", "موظف سابق"));
        notes_->setPlainText(requisition_->notes.value_or(QString()));
    } else {
        // Index -1 leaves nothing chosen, so a new requisition does not silently start with the
        // first position or manager in the list.
        position_->setCurrentIndex(-1);
        manager_->setCurrentIndex(-1);
    }
    setSave([this] { return saveRequisition(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

// Returns the success message; failures leave as exceptions, for which the constructor registered
// a text function.
QString JobRequisitionDialog::saveRequisition()
{
    RequisitionService service(context_);
    const QString notes = notes_->toPlainText();
    const QString manager = manager_->value().value_or(QString());
    if (requisition_) {
        // The move first: a refused approval leaves the whole edit unsaved.
        const QString status = status_->value().value_or(requisition_->status);
        const QString& id = requisition_->id;
        // An unchanged status needs no call. Without this empty branch it would fall through to
        // the last one and be passed to closeRequisition, which is meant for "filled" and
        // "cancelled".
        if (status == requisition_->status) {
        } else if (status == QLatin1String("pending_approval")) {
            (void)service.submitForApproval(id);
        } else if (status == QLatin1String("open")) {
            (void)service.approveRequisition(id);  // checks the approver
        } else {
            (void)service.closeRequisition(id, status);
        }
        // A false result becomes an exception, so the dialog does not go on to report an update
        // that was not stored.
        if (!service.updateRequisition(id, manager, notes)) throw HrRuleError(QStringLiteral("it no longer exists"));
        if (status == requisition_->status) return HrPageWords()("Requisition updated", "تم تحديث طلب التوظيف");
        return HrPageWords()("Requisition updated: ", "تم تحديث طلب التوظيف: ") + HrPageWords().label(JobRequisition::statusLabel(status));
    }
    (void)service.createRequisition(position_->value().value_or(QString()), manager, notes);
    return HrPageWords()("Requisition created", "تم إنشاء طلب التوظيف");
}

}  // namespace orvo

#include "moc_job_requisition_dialog.cpp"
