#include "app/features/hr/pages/job_requisition_dialog.h"

#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/requisition_service.h"

#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts requisitionTexts(bool editing)
{
    return {editing ? QStringLiteral("Edit Requisition") : QStringLiteral("Create Job Requisition"), QString(),
            editing ? QStringLiteral("Save") : QStringLiteral("Create"), QStringLiteral("requisition")};
}

QString positionLabel(const Position& p)
{
    return p.positionCode.value_or(QStringLiteral("Position ") + p.id.value_or(QString()).left(8));
}

}  // namespace

JobRequisitionDialog::JobRequisitionDialog(HrServiceContext context, std::optional<JobRequisition> requisition,
                                           QWidget* parent)
    : HrFormDialog(requisitionTexts(requisition.has_value()), parent), context_(std::move(context)),
      requisition_(std::move(requisition))
{
    setObjectName(QStringLiteral("jobRequisitionDialog"));
    position_ = addChoice(QStringLiteral("position"), QStringLiteral("Position *"), QStringLiteral("Select position"),
                          QStringLiteral("Please select a position"));
    manager_ = addChoice(QStringLiteral("hiringManager"), QStringLiteral("Hiring Manager *"),
                         QStringLiteral("Select hiring manager"), QStringLiteral("Please select a hiring manager"));
    QString info;
    if (requisition_)
        info = QStringLiteral("Requisition Number: ") + requisition_->requisitionNumber.value_or(QStringLiteral("Pending")) +
               QStringLiteral("\nStatus: ") + JobRequisition::statusLabel(requisition_->status);
    notes_ = addTextArea(QStringLiteral("notes"), QStringLiteral("Notes"), QStringLiteral("Additional notes (optional)"),
                         3, info);

    JobPositionService positions(context_);
    std::vector<HrChoice> positionChoices;
    if (requisition_) {
        // The requisition's own position stays listed, first, once it is no longer vacant.
        bool vacant = false;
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
        position_->select(requisition_->positionId, QStringLiteral("Unknown position"));
        position_->setEnabled(false);
        manager_->select(requisition_->hiringManagerId, QStringLiteral("Former employee"));
        notes_->setPlainText(requisition_->notes.value_or(QString()));
    } else {
        position_->setCurrentIndex(-1);
        manager_->setCurrentIndex(-1);
    }
    setSave([this] { return saveRequisition(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString JobRequisitionDialog::saveRequisition()
{
    RequisitionService service(context_);
    const QString notes = notes_->toPlainText();
    const QString manager = manager_->value().value_or(QString());
    if (requisition_) {
        if (!service.updateRequisition(requisition_->id, manager, notes))
            throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Requisition updated");
    }
    (void)service.createRequisition(position_->value().value_or(QString()), manager, notes);
    return QStringLiteral("Requisition created");
}

}  // namespace orvo

#include "moc_job_requisition_dialog.cpp"
