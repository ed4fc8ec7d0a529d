/*
 * Builds the talent profiles tab and the potential bands that colour it. The load reads the active
 * employees once into two lookups, names and initials, and joins them to the profiles as
 * ProfileEntry records. Search, filter and card then work from those records alone.
 * PotentialBand::of() gives the card both its band label and the colour of its badge and first
 * bar, so the three stay in step.
 */
#include "app/features/hr/pages/talent_profiles_page.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/talent_profile_service.h"

#include <QHash>

namespace orvo {

namespace {

// The default initial matters: the load builds the entry without naming it, then uses the "?" as
// its fallback.
struct ProfileEntry {
    TalentProfile profile;
    std::optional<QString> employeeName;  // none when not an active employee
    QString initial = QStringLiteral("?");  // of the first name; "?" when unknown or empty
};

// One decimal place even for whole numbers: 4 reads "4.0".
QString oneDecimalOrNa(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', 1) : QStringLiteral("N/A");
}

}  // namespace

// Bounds are inclusive: 4.0 is high, 3.9 and 3.0 are medium, 2.9 is low. A stored 0 counts as
// assessed and is low; only an absent value is "Not Assessed".
PotentialBand PotentialBand::of(std::optional<double> potential)
{
    if (!potential) return {HrPageWords()("Not Assessed", "لم يُقيَّم"), TalentCardStyle::grey};
    if (*potential >= 4.0) return {HrPageWords()("High Potential", "إمكانات عالية"), TalentCardStyle::green};
    if (*potential >= 3.0) return {HrPageWords()("Medium Potential", "إمكانات متوسطة"), TalentCardStyle::amber};
    return {HrPageWords()("Low Potential", "إمكانات منخفضة"), TalentCardStyle::red};
}

HrRecordPage* makeTalentProfilesPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        QHash<QString, QString> names;
        QHash<QString, QString> initials;
        // Only active employees are read, so the profile of anyone else stays in the list as
        // "Unknown Employee" and cannot be found by name.
        for (const Employee& e : EmployeeService(here).getActiveEmployees()) {
            names.insert(e.id, e.fullName());
            // An empty first name adds no initial, which leaves the "?" in place. "sara" gives
            // "S".
            if (!e.firstName.isEmpty()) initials.insert(e.id, e.firstName.left(1).toUpper());
        }
        return asEntries(TalentProfileService(here).getAllTalentProfiles(), [&](TalentProfile& p) {
            ProfileEntry entry{std::move(p), std::nullopt};
            const auto it = names.constFind(entry.profile.employeeId);
            if (it != names.constEnd()) entry.employeeName = *it;
            entry.initial = initials.value(entry.profile.employeeId, entry.initial);
            return entry;
        });
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<ProfileEntry>();
        return QStringList{e.employeeName.value_or(QString()), e.profile.summary.value_or(QString())};
    };
    // The filter text is a number. Text that is no number, or one of zero or less, lets every
    // profile through. An absent potential counts as 0, so any positive threshold hides it: with
    // "3", a 3.0 stays while a 2.9 and an unassessed profile go.
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        bool ok = false;
        const double threshold = filter.toDouble(&ok);
        if (!ok || threshold <= 0) return true;
        return record.value<ProfileEntry>().profile.overallPotential.value_or(0.0) >= threshold;
    };
    family.card = [](const QVariant& record) {
        const auto e = record.value<ProfileEntry>();
        const TalentProfile& p = e.profile;
        const PotentialBand band = PotentialBand::of(p.overallPotential);
        HrCard card;
        card.title = e.employeeName.value_or(HrPageWords()("Unknown Employee", "موظف غير معروف"));
        QStringList parts;
        if (p.summary) parts << *p.summary;
        parts << band.label << HrPageWords()("Performance ", "الأداء ") + oneDecimalOrNa(p.performanceRating);
        card.subtitle = parts.join(QStringLiteral("  ·  "));
        card.letter = e.initial;
        card.accent = TalentCardStyle::violet;
        card.badge = oneDecimalOrNa(p.overallPotential);
        card.badgeColor = band.color;
        // Bars take a share of five: a potential of 4.0 fills 0.8. An absent value gives an empty
        // bar, while the text beside it says N/A.
        card.bars.emplace_back(p.overallPotential.value_or(0.0) / 5.0, band.color);
        card.bars.emplace_back(p.performanceRating.value_or(0.0) / 5.0, TalentCardStyle::blue);
        return card;
    };
    family.setEmptyState(0xea67, HrPageWords()("No talent profiles found", "لا توجد ملفات مواهب"));
    // No dialog and no deletion are set on this family, so the buttons have nothing to start.
    family.inertButtons = true;
    return HrRecordPage::create(std::move(family), QStringLiteral("talentProfilesPage"));
}

}  // namespace orvo
