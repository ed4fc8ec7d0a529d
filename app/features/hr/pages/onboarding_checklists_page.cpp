/*
 * Builds the page that lists onboarding checklists. It fills an HrRecordFamily with the loader,
 * search texts, card, dialog and deletion, then creates the page from it. Records travel as
 * QVariant, and each callback unpacks its own copy of the checklist.
 */
#include "app/features/hr/pages/onboarding_checklists_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"

#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/onboarding_checklist_dialog.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/onboarding_service.h"

namespace orvo {

namespace {

// Green or grey, chosen by the active state, colours both the badge and the accent.
HrCard checklistCard(const OnboardingChecklist& c)
{
    const QColor color = c.isActive ? TalentCardStyle::green : TalentCardStyle::grey;
    HrCard card;
    card.title = c.name;
    QStringList parts;
    // Empty text is left out like none, since the dialog saves a blank role that way; otherwise
    // the card would show "Role: " with nothing after it.
    if (c.role && !c.role->isEmpty()) parts << HrPageWords()("Role: ", "الدور: ") + *c.role;
    if (c.description && !c.description->isEmpty()) parts << *c.description;
    card.subtitle = parts.join(QStringLiteral("  ·  "));
    // Beside the name, as the checklist's state; not at the card's far end.
    card.badge = c.isActive ? HrPageWords()("Active", "نشط") : HrPageWords()("Inactive", "غير نشط");
    card.badgeColor = color;
    card.badgeBesideTitle = true;
    card.icon = 0xe065;  // checklist
    card.accent = color;
    return card;
}

}  // namespace

HrRecordPage* makeOnboardingChecklistsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    // The loader uses the context passed to it and captures none.
    loadRecords(family, context,
                [](const HrServiceContext& here) { return asRecords(OnboardingService(here).getAllChecklists()); });
    // Inactive checklists are searched like active ones, as the state is not among the texts.
    family.searchTexts = [](const QVariant& record) {
        const auto c = record.value<OnboardingChecklist>();
        return QStringList{c.name, c.role.value_or(QString()), c.description.value_or(QString())};
    };
    family.card = [](const QVariant& record) { return checklistCard(record.value<OnboardingChecklist>()); };
    family.setEmptyState(0xe065,  // checklist
                         HrPageWords()("No onboarding checklists found", "لا توجد قوائم مراجعة للتأهيل"),
                         HrPageWords()("Create checklists to streamline employee onboarding", "أنشئ قوائم مراجعة لتسهيل تأهيل الموظفين"),
                         HrPageWords()("Add Checklist", "إضافة قائمة مراجعة"));
    // The last function unpacks the record into the checklist that the dialog is opened with.
    openRecordsIn<OnboardingChecklistDialog>(
        family, context, [](const QVariant& record) { return record.value<OnboardingChecklist>(); });
    // Holds the title, the question, the action and the text shown afterwards, in that order.
    family.deletion = HrDeletion{
        HrPageWords()("Delete Checklist", "حذف قائمة المراجعة"),
        [](const QVariant& record) {
            const HrPageWords w;
            // The name is joined on rather than put in through a placeholder, so it appears
            // exactly as stored.
            return w("Are you sure you want to delete \"", "هل أنت متأكد أنك تريد حذف \"") +
                   record.value<OnboardingChecklist>().name + w("\"?", "\"؟");
        },
        [context](const QVariant& record) {
            // Runs long after this function has returned, which is why the context is captured by
            // value. The id alone decides what is deleted.
            return OnboardingService(context).deleteChecklist(record.value<OnboardingChecklist>().id);
        },
        QString()};  // the card's going says it
    // The family is moved away here, so every part of it has to be set before this line.
    return HrRecordPage::create(std::move(family), QStringLiteral("onboardingChecklistsPage"));
}

}  // namespace orvo
