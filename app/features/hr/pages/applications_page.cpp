/*
 * Joins each application with its candidate's name and its requisition's number, and turns the
 * result into the cards, search texts and menu moves of a record page. makeApplicationsPage puts
 * the parts together: its loader makes ApplicationEntry values, which applicationCard draws and
 * applicationMoves gives actions to. The joins are made at load time, so drawing and searching
 * need no further service calls. Menu actions do their own writing, through ApplicationService or
 * the edit dialog, and hand back a message or nothing.
 */
#include "app/features/hr/pages/applications_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"

#include "app/features/hr/pages/application_dialog.h"
#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/pages/recruiting_record_page.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/requisition_service.h"

namespace orvo {

namespace {

// Travels inside a QVariant, so it has to stay copyable and default constructible.
struct ApplicationEntry {
    Application application;
    QString candidateName;  // empty when the candidate is not listed
    // Kept apart from the number to tell three cases: an unlisted requisition adds nothing to the
    // card, a listed one without a number shows "Unknown Requisition", and a listed one with a
    // number shows it.
    bool requisitionListed = false;
    std::optional<QString> requisitionNumber;
};

std::pair<char16_t, QColor> stageLook(const QString& stage)
{
    using namespace TalentCardStyle;
    if (stage == QLatin1String("hired")) return {0xe86c, green};  // check_circle
    if (stage == QLatin1String("offer")) return {0xebcb, RecruitingPageStyle::indigo};  // handshake
    if (stage == QLatin1String("interview")) return {0xe7ef, amber};  // group
    if (stage == QLatin1String("screening")) return {0xe8b6, blue};  // search
    if (stage == QLatin1String("rejected")) return {0xe5c9, red};  // cancel
    // Reached by "applied" and by any stage not named above, so an unfamiliar value still gets a
    // look.
    return {0xe14f, grey};  // content_paste
}

HrCard applicationCard(const ApplicationEntry& e)
{
    const Application& a = e.application;
    const auto [icon, color] = stageLook(a.stage);
    HrCard card;
    card.title = e.candidateName.isEmpty() ? HrPageWords()("Unknown Candidate", "مرشح غير معروف") : e.candidateName;
    QStringList parts;
    if (e.requisitionListed) parts << e.requisitionNumber.value_or(HrPageWords()("Unknown Requisition", "طلب توظيف غير معروف"));
    parts << HrPageWords()("Stage updated: ", "تحديث المرحلة: ") + RecruitingPageStyle::mediumDate(a.stageDate);
    // Notes cleared in the dialog are stored empty rather than absent, so both cases are tested;
    // otherwise the subtitle would end in a bare separator.
    if (a.notes && !a.notes->isEmpty()) parts << *a.notes;
    card.subtitle = parts.join(QStringLiteral("  ·  "));
    card.icon = icon;
    card.accent = color;
    card.badge = HrPageWords().label(Application::stageLabel(a.stage));
    card.badgeColor = color;
    return card;
}

QString moveLabel(const QString& stage)
{
    if (stage == QLatin1String("hired")) return HrPageWords()("Mark as Hired", "تعيين كمعيّن");
    if (stage == QLatin1String("rejected")) return HrPageWords()("Mark as Rejected", "تعيين كمرفوض");
    return HrPageWords()("Move to ", "نقل إلى ") + HrPageWords().label(Application::stageLabel(stage));
}

}  // namespace

// "Edit", a divider, then a move to every other stage, forwards and backwards.
static std::vector<HrCardMove> applicationMoves(const HrServiceContext& context, const Application& a)
{
    std::vector<HrCardMove> moves;
    // The action runs later, when the menu entry is chosen, so it holds its own copies of the
    // context and the application. A cancelled dialog gives nullopt, which means there is no
    // message to show.
    HrCardMove edit{HrPageWords()("Edit", "تعديل"), std::nullopt, [context, a](QWidget* parent) -> std::optional<QString> {
                        ApplicationDialog dialog(context, a, parent);
                        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                        return dialog.successMessage();
                    }};
    edit.dividerAfter = true;
    moves.push_back(std::move(edit));
    for (const QString& stage : Application::stages) {
        // The current stage is left out: an application at "offer" gets a move to each listed
        // stage but "offer", in the order of Application::stages.
        if (stage == a.stage) continue;
        HrCardMove move{moveLabel(stage), std::nullopt, [context, id = a.id, stage](QWidget*) -> std::optional<QString> {
                            if (!ApplicationService(context).updateApplicationStage(id, stage))
                                return HrCardMoves::goneMessage;
                            return HrPageWords()("Application moved to ", "نُقل الطلب إلى ") + HrPageWords().label(Application::stageLabel(stage));
                        }};
        // Same icons and colours as stageLook gives these two stages; change them together.
        if (stage == QLatin1String("hired")) {
            move.icon = 0xe86c;  // check_circle
            move.iconColor = TalentCardStyle::green;
        } else if (stage == QLatin1String("rejected")) {
            move.icon = 0xe5c9;  // cancel
            move.iconColor = TalentCardStyle::red;
        }
        moves.push_back(std::move(move));
    }
    return moves;
}

HrRecordPage* makeApplicationsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    // Captures nothing and reads through the context it is handed, so it does not depend on the
    // local variables of this function.
    loadRecords(family, context, [](const HrServiceContext& here) {
        QHash<QString, std::optional<QString>> numbers;
        for (const JobRequisition& r : RequisitionService(here).getAllRequisitions())
            numbers.insert(r.id, r.requisitionNumber);
        const auto names = Employee::namesById(EmployeeService(here).getAllEmployees());
        // The application is moved into the entry first, so the lookups below must read
        // `e.application` and not `a`.
        return asEntries(ApplicationService(here).getAllApplications(), [&](Application& a) {
            ApplicationEntry e{std::move(a), {}, false, std::nullopt};
            e.candidateName = names.value(e.application.candidateId);
            // contains() is needed besides value(), which gives nullopt both for an unknown id and
            // for a requisition without a number.
            e.requisitionListed = numbers.contains(e.application.requisitionId);
            e.requisitionNumber = numbers.value(e.application.requisitionId);
            return e;
        });
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<ApplicationEntry>();
        return QStringList{e.candidateName, e.requisitionNumber.value_or(QString()),
                           e.application.notes.value_or(QString())};
    };
    family.setEmptyState(0xe14f,  // content_paste
                         HrPageWords()("No applications found", "لا توجد طلبات"),
                         HrPageWords()("Applications will appear when candidates apply", "ستظهر الطلبات عندما يتقدم المرشحون"),
                         HrPageWords()("Add Application", "إضافة طلب"));
    return makeRecruitingPage<ApplicationDialog>(std::move(family), context, &ApplicationEntry::application,
                                                 &Application::stage, applicationCard, applicationMoves,
                                                 QStringLiteral("applicationsPage"));
}

}  // namespace orvo
