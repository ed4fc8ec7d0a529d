#include "app/features/hr/pages/reviews_page.h"

#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/review_service.h"

#include <QHash>

namespace orvo {

namespace {

struct ReviewEntry {
    Review review;
    QString employeeName;
    QString cycleName;
};

QColor reviewStatusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("completed")) return TalentCardStyle::green;
    if (s == QLatin1String("in_progress")) return TalentCardStyle::amber;
    return TalentCardStyle::grey;
}

}  // namespace

HrRecordPage* makeReviewsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    family.databasePath = context.databasePath();
    family.load = [context](AppDatabase* db) {
        const HrServiceContext here = context.withDatabase(*db);
        const ReviewService reviews(here);
        // The first cycle of the list (newest start) names an id.
        QHash<QString, QString> cycles;
        for (const ReviewCycle& c : reviews.getReviewCycles())
            if (!cycles.contains(c.id)) cycles.insert(c.id, c.name);
        QHash<QString, QString> names;
        for (const Employee& e : EmployeeService(here).getActiveEmployees()) names.insert(e.id, e.fullName());
        std::vector<QVariant> records;
        for (Review& r : reviews.getActiveEmployeesReviews()) {
            ReviewEntry entry{std::move(r), QString(), QString()};
            entry.employeeName = names.value(entry.review.employeeId);
            entry.cycleName = cycles.value(entry.review.reviewCycleId);
            records.push_back(QVariant::fromValue(entry));
        }
        return records;
    };
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<ReviewEntry>();
        return QStringList{e.review.reviewType, e.review.status, e.employeeName, e.cycleName};
    };
    family.card = [](const QVariant& record) {
        const Review r = record.value<ReviewEntry>().review;
        HrCard card;
        card.title = r.reviewType.toUpper() + QStringLiteral(" Review");
        card.subtitle = QStringLiteral("Review Date: ") +
                        (r.reviewDate ? TalentCardStyle::shortDate(*r.reviewDate) : QStringLiteral("N/A"));
        if (r.overallRating)
            card.subtitle += QStringLiteral("    Rating: ") + QString::number(*r.overallRating, 'f', 1) +
                             QStringLiteral("/5.0");
        card.icon = 0xe560;  // rate_review
        card.accent = TalentCardStyle::blue;
        card.badge = r.status.toUpper();
        card.badgeColor = reviewStatusColor(r.status);
        return card;
    };
    family.emptyTitle = QStringLiteral("No reviews found");
    family.emptyIcon = 0xe560;
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(QStringLiteral("reviewsPage"));
    return page;
}

}  // namespace orvo
