/*
 * Builds the page that lists performance reviews. The loader reads cycles, active employees and
 * reviews, and resolves both ids of a review to names, so the search can match names that the
 * review itself does not hold. Cards are drawn from the review alone, with helpers that turn its
 * status and type into text and colour. No dialog is attached to the family.
 */
#include "app/features/hr/pages/reviews_page.h"

#include "app/features/hr/models/hr_labels.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/review_service.h"

#include <QHash>

namespace orvo {

namespace {

// One row of the list. Either name is empty when its id was not found.
struct ReviewEntry {
    Review review;
    QString employeeName;
    QString cycleName;
};

QColor reviewStatusColor(const QString& status)
{
    // Lower-cased first, so "Completed" and "COMPLETED" are both green. A draft shares the grey of
    // unknown values.
    const QString s = status.toLower();
    if (s == QLatin1String("completed")) return TalentCardStyle::green;
    if (s == QLatin1String("in_progress")) return TalentCardStyle::amber;
    return TalentCardStyle::grey;
}

QString reviewStatusText(const HrPageWords& words, const QString& status)
{
    // English shows the stored word in capitals with its underscore kept: "in_progress" becomes
    // "IN_PROGRESS". Arabic looks the lower-cased word up and passes the capitals along as the
    // text for a status outside the three.
    if (words.english) return status.toUpper();
    return hr_labels::labelOf(status.toLower(),
                              {{"draft", "مسودة"}, {"in_progress", "قيد التنفيذ"}, {"completed", "مكتمل"}},
                              status.toUpper());
}

// Who reviews, in Arabic; a kind the program does not know stays as stored.
QString reviewTypeInArabic(const QString& type)
{
    static const QHash<QString, QString> kinds{{QStringLiteral("self"), QStringLiteral("ذاتي")},
                                               {QStringLiteral("manager"), QStringLiteral("من المدير")},
                                               {QStringLiteral("peer"), QStringLiteral("من الزملاء")},
                                               {QStringLiteral("360"), QStringLiteral("360")}};
    // The lookup ignores case, but the fallback is the untouched argument: "Peer" is translated,
    // while "Board" stays "Board" and not "board".
    return kinds.value(type.toLower(), type);
}

}  // namespace

HrRecordPage* makeReviewsPage(const HrServiceContext& context)
{
    const HrPageWords words;
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        const ReviewService reviews(here);
        // The first cycle of the list (newest start) names an id.
        QHash<QString, QString> cycles;
        // QHash::insert replaces an existing value, so without the contains check the last cycle
        // with an id would win instead of the first.
        for (const ReviewCycle& c : reviews.getReviewCycles())
            if (!cycles.contains(c.id)) cycles.insert(c.id, c.name);
        const QHash<QString, QString> names = Employee::namesById(EmployeeService(here).getActiveEmployees());
        return asEntries(reviews.getActiveEmployeesReviews(), [&](Review& r) {
            // The review is moved into the entry first; from here on its ids have to be read from
            // entry.review, because r has been moved from.
            ReviewEntry entry{std::move(r), QString(), QString()};
            // QHash::value returns an empty string for a missing key, so an unmatched review still
            // gets its row.
            entry.employeeName = names.value(entry.review.employeeId);
            entry.cycleName = cycles.value(entry.review.reviewCycleId);
            return entry;
        });
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<ReviewEntry>();
        return QStringList{e.review.reviewType, e.review.status, e.employeeName, e.cycleName};
    };
    family.card = [words](const QVariant& record) {
        const Review r = record.value<ReviewEntry>().review;
        HrCard card;
        // A "manager" review is titled "MANAGER Review" in English; Arabic puts the word for
        // review first and translates the type.
        card.title = words.english ? r.reviewType.toUpper() + QStringLiteral(" Review")
                                   : QStringLiteral("تقييم ") + reviewTypeInArabic(r.reviewType);
        card.subtitle = words("Review Date: ", "تاريخ التقييم: ") +
                        (r.reviewDate ? TalentCardStyle::shortDate(*r.reviewDate) : words("N/A", "غير متوفر"));
        // Left out when there is no rating, so a stored 0 still shows as "0.0/5.0". One decimal is
        // kept: 3.46 reads "3.5/5.0".
        if (r.overallRating)
            card.subtitle += words("    Rating: ", "    التقييم: ") + QString::number(*r.overallRating, 'f', 1) +
                             QStringLiteral("/5.0");
        card.icon = 0xe560;  // rate_review
        card.accent = TalentCardStyle::blue;
        card.badge = reviewStatusText(words, r.status);
        card.badgeColor = reviewStatusColor(r.status);
        return card;
    };
    family.setEmptyState(0xe560, words("No reviews found", "لم يتم العثور على تقييمات"));
    return HrRecordPage::create(std::move(family), QStringLiteral("reviewsPage"));
}

}  // namespace orvo
