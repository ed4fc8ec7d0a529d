/*
 * Builds the Feedback tab by filling an HrRecordFamily with callbacks and handing it to
 * HrRecordPage. The load callback joins each feedback with the names of its employee and giver
 * into a FeedbackEntry. The search and card callbacks then work on that entry alone, without
 * reading the database again.
 */
#include "app/features/hr/pages/feedback_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/feedback_service.h"

#include <QHash>

namespace orvo {

namespace {

// Travels inside a QVariant between the callbacks, with the names already looked up.
struct FeedbackEntry {
    Feedback feedback;
    QString employeeName;
    QString giverName;  // empty when anonymous
};

}  // namespace

HrRecordPage* makeFeedbackPage(const HrServiceContext& context)
{
    const HrPageWords words;
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        // Givers may have left: their names come from every live employee.
        const QHash<QString, QString> names = Employee::namesById(EmployeeService(here).getAllEmployees());
        return asEntries(FeedbackService(here).getActiveEmployeesFeedback(), [&](Feedback& f) {
            // The feedback is moved into the entry first, so the lines below read entry.feedback;
            // `f` no longer holds the values.
            FeedbackEntry entry{std::move(f), QString(), QString()};
            entry.employeeName = names.value(entry.feedback.employeeId);
            // An anonymous giver's name is never looked up, which also keeps it out of the search
            // texts below, where it is an empty string.
            if (!entry.feedback.isAnonymous) entry.giverName = names.value(entry.feedback.giverId);
            return entry;
        });
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<FeedbackEntry>();
        return QStringList{e.feedback.content, e.feedback.feedbackType, e.feedback.category.value_or(QString()),
                           e.employeeName, e.giverName};
    };
    family.card = [words](const QVariant& record) {
        const auto e = record.value<FeedbackEntry>();
        const Feedback& f = e.feedback;
        HrCard card;
        card.title = f.content;
        // The parts run employee, category, date, giver. A missing category is left out rather
        // than leaving a gap, so such a card has three parts instead of four.
        QStringList parts{e.employeeName.isEmpty() ? words("Unknown Employee", "موظف غير معروف") : e.employeeName};
        if (f.category && !f.category->isEmpty()) parts << *f.category;
        parts << TalentCardStyle::shortDate(f.createdAt);
        // An empty giver name has two meanings, and the flag tells them apart: "Anonymous" for a
        // hidden giver, "From: Unknown" for a named one who is not among the loaded employees.
        parts << (f.isAnonymous ? words("Anonymous", "مجهول")
                                : words("From: ", "من: ") +
                                      (e.giverName.isEmpty() ? words("Unknown", "غير معروف") : e.giverName));
        card.subtitle = parts.join(words.separator());
        card.icon = 0xe87f;  // feedback
        card.accent = TalentCardStyle::blue;
        card.badge = f.feedbackType.toUpper();
        card.badgeColor = TalentCardStyle::violet;
        return card;
    };
    family.setEmptyState(0xe87f, words("No feedback found", "لم يتم العثور على ملاحظات"));
    return HrRecordPage::create(std::move(family), QStringLiteral("feedbackPage"));
}

}  // namespace orvo
