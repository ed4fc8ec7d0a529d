#include "app/features/hr/pages/job_requisitions_page.h"

#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/job_requisition_dialog.h"
#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/requisition_service.h"

namespace orvo {

namespace {

struct RequisitionEntry {
    JobRequisition requisition;
    QString positionName;  // JobPositionService::positionName; empty when not listed
    bool positionListed = false;
    QString managerName;  // empty when the manager is not active
};

std::pair<char16_t, QColor> requisitionLook(const QString& status)
{
    using namespace TalentCardStyle;
    if (status == QLatin1String("open")) return {0xe86c, green};  // check_circle
    if (status == QLatin1String("filled")) return {0xe7fd, blue};  // person
    if (status == QLatin1String("pending_approval")) return {0xef64, amber};  // pending
    if (status == QLatin1String("approved")) return {0xef76, RecruitingPageStyle::indigo};  // verified
    if (status == QLatin1String("cancelled")) return {0xe5c9, red};  // cancel
    return {0xe3c9, grey};  // edit_note
}

HrCard requisitionCard(const RequisitionEntry& e)
{
    const JobRequisition& r = e.requisition;
    const auto [icon, color] = requisitionLook(r.status);
    HrCard card;
    card.title = r.requisitionNumber.value_or(QStringLiteral("REQ-PENDING"));
    QStringList parts;
    parts << (e.positionListed ? e.positionName : QStringLiteral("Unknown Position"));
    if (!e.managerName.isEmpty()) parts << QStringLiteral("Hiring Manager: ") + e.managerName;
    if (r.openDate) parts << QStringLiteral("Opened: ") + RecruitingPageStyle::mediumDate(*r.openDate);
    if (r.notes && !r.notes->isEmpty()) parts << *r.notes;
    card.subtitle = parts.join(QStringLiteral("  ·  "));
    card.icon = icon;
    card.accent = color;
    // Any status the machine does not know reads as a draft.
    card.badge = color == TalentCardStyle::grey ? QStringLiteral("Draft") : JobRequisition::statusLabel(r.status);
    card.badgeColor = color;
    card.muted = r.isFilled() || r.isCancelled();
    return card;
}

std::vector<HrCardMove> requisitionMoves(const HrServiceContext& context, const JobRequisition& r)
{
    const QString id = r.id;
    auto answer = [](bool changed, const QString& done) -> std::optional<QString> {
        return changed ? done : HrCardMoves::goneMessage;
    };
    std::vector<HrCardMove> moves;
    if (r.isDraft())
        moves.push_back({QStringLiteral("Submit for Approval"), std::nullopt, [context, id, answer](QWidget*) {
                             return answer(RequisitionService(context).submitForApproval(id),
                                           QStringLiteral("Requisition submitted for approval"));
                         }});
    if (r.isPendingApproval())
        moves.push_back({QStringLiteral("Approve"), std::nullopt, [context, id, answer](QWidget*) {
                             return answer(RequisitionService(context).approveRequisition(id),
                                           QStringLiteral("Requisition approved and opened"));
                         }});
    if (r.isOpen()) {
        moves.push_back({QStringLiteral("Mark as Filled"),
                         QStringList{QStringLiteral("Mark as Filled"), QStringLiteral("Mark this requisition as filled?"),
                                     QStringLiteral("No"), QStringLiteral("Yes")},
                         [context, id, answer](QWidget*) {
                             return answer(RequisitionService(context).closeRequisition(id, QStringLiteral("filled")),
                                           QStringLiteral("Requisition marked as filled"));
                         }});
        moves.push_back({QStringLiteral("Cancel"),
                         QStringList{QStringLiteral("Cancel Requisition"),
                                     QStringLiteral("Are you sure you want to cancel this requisition?"),
                                     QStringLiteral("No"), QStringLiteral("Yes")},
                         [context, id, answer](QWidget*) {
                             return answer(RequisitionService(context).closeRequisition(id, QStringLiteral("cancelled")),
                                           QStringLiteral("Requisition cancelled"));
                         }});
    }
    return moves;
}

}  // namespace

HrRecordPage* makeJobRequisitionsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    family.databasePath = context.databasePath();
    family.load = [context](AppDatabase* db) {
        const HrServiceContext here = context.withDatabase(*db);
        const QHash<QString, QString> positions = JobPositionService(here).getPositionNames();
        const auto managers = RecruitingPageStyle::namesById(EmployeeService(here).getActiveEmployees());
        std::vector<QVariant> records;
        for (JobRequisition& r : RequisitionService(here).getAllRequisitions()) {
            RequisitionEntry e{std::move(r), {}, false, {}};
            e.positionListed = positions.contains(e.requisition.positionId);
            e.positionName = positions.value(e.requisition.positionId);
            e.managerName = managers.value(e.requisition.hiringManagerId);
            records.push_back(QVariant::fromValue(e));
        }
        return records;
    };
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<RequisitionEntry>();
        return QStringList{e.requisition.requisitionNumber.value_or(QString()), e.positionName,
                           e.managerName, e.requisition.notes.value_or(QString())};
    };
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        return record.value<RequisitionEntry>().requisition.status == filter;
    };
    family.card = [](const QVariant& record) { return requisitionCard(record.value<RequisitionEntry>()); };
    family.emptyTitle = QStringLiteral("No job requisitions found");
    family.emptyHint = QStringLiteral("Create requisitions to start hiring");
    family.emptyIcon = 0xe8f9;  // work
    family.emptyActionText = QStringLiteral("Add Requisition");
    family.emptyAction = [context](QWidget* parent) -> std::optional<QString> {
        JobRequisitionDialog dialog(context, std::nullopt, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    family.edit = [context](QWidget* parent, const QVariant& record) -> std::optional<QString> {
        JobRequisitionDialog dialog(context, record.value<RequisitionEntry>().requisition, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(QStringLiteral("jobRequisitionsPage"));
    HrCardMoves::attach(page, [context](const QVariant& record) {
        return requisitionMoves(context, record.value<RequisitionEntry>().requisition);
    });
    return page;
}

}  // namespace orvo
