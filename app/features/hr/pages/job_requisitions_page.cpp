/*
 * Assembles the requisitions tab from a loader, search texts, a card builder and a list of status
 * moves, and hands them to makeRecruitingPage. The loader joins each requisition with its position
 * and manager names into a RequisitionEntry, which search and cards then read without further
 * service calls. The status drives the rest: requisitionLook turns it into icon and colour, and
 * requisitionMoves into the menu entries. Each move calls RequisitionService when it is run, not
 * when the menu is built.
 */
#include "app/features/hr/pages/job_requisitions_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"

#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/job_requisition_dialog.h"
#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/pages/recruiting_record_page.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/requisition_service.h"

namespace orvo {

namespace {

// One requisition with the names its card and search need, resolved at load time.
struct RequisitionEntry {
    JobRequisition requisition;
    QString positionName;  // JobPositionService::positionName; empty when not listed
    // Kept apart from the name because a listed position can have an empty name. Only a position
    // that is not listed is shown as "Unknown Position".
    bool positionListed = false;
    QString managerName;  // empty when the manager is not active
};

// Grey is more than a colour here: requisitionCard shows the "Draft" badge for whatever comes back
// grey. A new status with its own label therefore needs its own line and a colour other than grey.
std::pair<char16_t, QColor> requisitionLook(const QString& status)
{
    using namespace TalentCardStyle;
    if (status == QLatin1String("open")) return {0xe86c, green};  // check_circle
    if (status == QLatin1String("filled")) return {0xe7fd, blue};  // person
    if (status == QLatin1String("pending_approval")) return {0xef64, amber};  // pending
    if (status == QLatin1String("approved")) return {0xef76, RecruitingPageStyle::indigo};  // verified
    if (status == QLatin1String("cancelled")) return {0xe5c9, red};  // cancel
    // "draft" has no test of its own and lands here together with unknown statuses.
    return {0xe3c9, grey};  // edit_note
}

HrCard requisitionCard(const RequisitionEntry& e)
{
    const JobRequisition& r = e.requisition;
    const auto [icon, color] = requisitionLook(r.status);
    HrCard card;
    card.title = r.requisitionNumber.value_or(QStringLiteral("REQ-PENDING"));
    // Only the position is certain to appear; the other parts are left out when they have no
    // value. With a manager but no date or notes, the subtitle reads "Accountant  ·  Hiring
    // Manager: " followed by the name.
    QStringList parts;
    parts << (e.positionListed ? e.positionName : HrPageWords()("Unknown Position", "وظيفة غير معروفة"));
    if (!e.managerName.isEmpty()) parts << HrPageWords()("Hiring Manager: ", "مدير التوظيف: ") + e.managerName;
    if (r.openDate) parts << HrPageWords()("Opened: ", "فُتح: ") + RecruitingPageStyle::mediumDate(*r.openDate);
    if (r.notes && !r.notes->isEmpty()) parts << *r.notes;
    card.subtitle = parts.join(QStringLiteral("  ·  "));
    card.icon = icon;
    card.accent = color;
    // Any status the machine does not know reads as a draft.
    card.badge = color == TalentCardStyle::grey ? HrPageWords()("Draft", "مسودة") : HrPageWords().label(JobRequisition::statusLabel(r.status));
    card.badgeColor = color;
    // Filled and cancelled requisitions have no further moves, so their cards are toned down
    // against the active ones.
    card.muted = r.isFilled() || r.isCancelled();
    return card;
}

// Builds the menu entries that fit the requisition's present status; if none of the tests below
// holds, the list is empty. The second value of a move is its confirmation: nullopt for the steps
// towards opening, and a list of title, question, refusal and acceptance for the two that close
// the requisition.
std::vector<HrCardMove> requisitionMoves(const HrServiceContext& context, const JobRequisition& r)
{
    // The actions run after this function has returned, so they capture copies of the id and the
    // context rather than the reference r.
    const QString id = r.id;
    // Turns the service's result into the text to show: the success message if something changed,
    // otherwise the common message for a record that is gone.
    auto answer = [](bool changed, const QString& done) -> std::optional<QString> {
        return changed ? done : HrCardMoves::goneMessage;
    };
    std::vector<HrCardMove> moves;
    if (r.isDraft())
        moves.push_back({HrPageWords()("Submit for Approval", "إرسال للموافقة"), std::nullopt, [context, id, answer](QWidget*) {
                             return answer(RequisitionService(context).submitForApproval(id),
                                           HrPageWords()("Requisition submitted for approval", "تم إرسال طلب التوظيف للموافقة"));
                         }});
    if (r.isPendingApproval())
        moves.push_back({HrPageWords()("Approve", "موافقة"), std::nullopt, [context, id, answer](QWidget*) {
                             return answer(RequisitionService(context).approveRequisition(id),
                                           HrPageWords()("Requisition approved and opened", "تمت الموافقة على طلب التوظيف وفتحه"));
                         }});
    if (r.isOpen()) {
        moves.push_back({HrPageWords()("Mark as Filled", "تعيين كمشغول"),
                         QStringList{HrPageWords()("Mark as Filled", "تعيين كمشغول"), HrPageWords()("Mark this requisition as filled?", "هل تريد تعيين طلب التوظيف هذا كمشغول؟"),
                                     HrPageWords()("No", "لا"), HrPageWords()("Yes", "نعم")},
                         [context, id, answer](QWidget*) {
                             return answer(RequisitionService(context).closeRequisition(id, QStringLiteral("filled")),
                                           HrPageWords()("Requisition marked as filled", "تم تعيين طلب التوظيف كمشغول"));
                         }});
        moves.push_back({HrPageWords()("Cancel", "إلغاء"),
                         QStringList{HrPageWords()("Cancel Requisition", "إلغاء طلب التوظيف"),
                                     HrPageWords()("Are you sure you want to cancel this requisition?", "هل أنت متأكد من إلغاء طلب التوظيف هذا؟"),
                                     HrPageWords()("No", "لا"), HrPageWords()("Yes", "نعم")},
                         [context, id, answer](QWidget*) {
                             // Shares closeRequisition with the filled move; the status passed is
                             // the only difference between the two calls.
                             return answer(RequisitionService(context).closeRequisition(id, QStringLiteral("cancelled")),
                                           HrPageWords()("Requisition cancelled", "تم إلغاء طلب التوظيف"));
                         }});
    }
    return moves;
}

}  // namespace

HrRecordPage* makeJobRequisitionsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    // The loader captures nothing and works only with the context it is handed, so it does not
    // depend on locals of this function.
    loadRecords(family, context, [](const HrServiceContext& here) {
        // Both name tables are built once, ahead of the requisitions, so each entry costs a few
        // lookups instead of service calls of its own.
        const QHash<QString, QString> positions = JobPositionService(here).getPositionNames();
        const auto managers = Employee::namesById(EmployeeService(here).getActiveEmployees());
        return asEntries(RequisitionService(here).getAllRequisitions(), [&](JobRequisition& r) {
            // The requisition is moved into the entry, so the lines below must read e.requisition
            // and no longer r.
            RequisitionEntry e{std::move(r), {}, false, {}};
            e.positionListed = positions.contains(e.requisition.positionId);
            e.positionName = positions.value(e.requisition.positionId);
            // A manager who is not among the active employees yields an empty name, and the card
            // then omits that part.
            e.managerName = managers.value(e.requisition.hiringManagerId);
            return e;
        });
    });
    family.searchTexts = [](const QVariant& record) {
        // The type must match the one the loader stored: QVariant gives a default-constructed
        // value for a type it cannot convert to, so a mismatch would search empty texts without an
        // error.
        const auto e = record.value<RequisitionEntry>();
        return QStringList{e.requisition.requisitionNumber.value_or(QString()), e.positionName,
                           e.managerName, e.requisition.notes.value_or(QString())};
    };
    family.setEmptyState(0xe8f9,  // work
                         HrPageWords()("No job requisitions found", "لا توجد طلبات توظيف"),
                         HrPageWords()("Create requisitions to start hiring", "أنشئ طلبات توظيف لبدء التعيين"),
                         HrPageWords()("Add Requisition", "إضافة طلب توظيف"));
    // The two member pointers let the shared page code reach the requisition inside an entry and
    // the status inside the requisition. family is moved away here, so it has to be complete by
    // this point.
    return makeRecruitingPage<JobRequisitionDialog>(std::move(family), context, &RequisitionEntry::requisition,
                                                    &JobRequisition::status, requisitionCard, requisitionMoves,
                                                    QStringLiteral("jobRequisitionsPage"));
}

}  // namespace orvo
