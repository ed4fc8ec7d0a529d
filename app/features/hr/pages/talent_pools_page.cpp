/*
 * Describes the talent pools tab to HrRecordPage through an HrRecordFamily. Unlike a page that
 * joins several tables, it stores the TalentPool itself as the record, so each callback unpacks a
 * pool directly and the edit dialog receives it unchanged. No filter or grouping is set here.
 */
#include "app/features/hr/pages/talent_pools_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"

#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/pages/talent_pool_dialog.h"
#include "app/features/hr/services/talent_pool_service.h"

namespace orvo {

HrRecordPage* makeTalentPoolsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    loadRecords(family, context,
                [](const HrServiceContext& here) { return asRecords(TalentPoolService(here).getAllTalentPools()); });
    // An absent description becomes an empty text, so the list keeps two entries for each pool.
    family.searchTexts = [](const QVariant& record) {
        const auto p = record.value<TalentPool>();
        return QStringList{p.name, p.description.value_or(QString())};
    };
    family.card = [](const QVariant& record) {
        const auto p = record.value<TalentPool>();
        HrCard card;
        card.title = p.name;
        card.subtitle = p.description.value_or(QString());
        // The count goes in through %1, which lets each language place the number where it needs
        // it.
        card.chips << HrPageWords()("%1 employee(s)", "%1 موظف").arg(p.employeeCount());
        card.icon = 0xe7ef;  // group
        card.accent = TalentCardStyle::blue;
        return card;
    };
    family.setEmptyState(0xe7ef,
                         HrPageWords()("No talent pools found", "لا توجد مجموعات مواهب"),
                         HrPageWords()("Create pools to organize high-potential employees", "أنشئ مجموعات لتنظيم الموظفين ذوي الإمكانات العالية"),
                         HrPageWords()("Add Talent Pool", "إضافة مجموعة مواهب"));
    openRecordsIn<TalentPoolDialog>(family, context, [](const QVariant& record) { return record.value<TalentPool>(); });
    // The values are given by position: the title, the question, the delete step and a last text
    // that is left empty.
    family.deletion = HrDeletion{
        HrPageWords()("Delete Talent Pool", "حذف مجموعة المواهب"),
        [](const QVariant& record) {
            const auto p = record.value<TalentPool>();
            const HrPageWords w;
            return w("Are you sure you want to delete \"", "هل أنت متأكد أنك تريد حذف \"") + p.name +
                   w("\"?\n\nThis will remove ", "\"؟\n\nسيؤدي ذلك إلى إزالة ") +
                   QString::number(p.employeeIdsList().size()) +
                   w(" employee(s) from this pool.", " موظف/موظفين من هذه المجموعة.");
        },
        [context](const QVariant& record) {
            // A pool without an id gives false and the service is not called. The context is a
            // copy, since the callback is kept after this function returns.
            const auto p = record.value<TalentPool>();
            return p.id && TalentPoolService(context).deleteTalentPool(*p.id);
        },
        QString()};
    family.tapOpens = false;  // only its "Edit" button opens a pool
    return HrRecordPage::create(std::move(family), QStringLiteral("talentPoolsPage"));
}

}  // namespace orvo
