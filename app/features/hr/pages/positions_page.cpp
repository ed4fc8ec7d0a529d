/*
 * Builds the page that lists positions. The loader reads job titles and positions, then joins them
 * into entries holding the position, its job text and its name, so that searching and drawing need
 * no further service call. The remaining callbacks unpack such an entry for the search, the card
 * and the edit dialog. The status helpers stand outside the anonymous namespace because the header
 * offers them to other code. The family has to be complete before it is moved into the page on the
 * last line.
 */
#include "app/features/hr/pages/positions_page.h"

#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/position_dialog.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/l10n/app_localizations.h"

namespace orvo {

namespace {

constexpr char16_t kBriefcaseIcon = 0xe8f9;

struct PositionEntry {
    Position position;
    QString jobText;
    QString name;  // JobPositionService::positionName
};

}  // namespace

QString positionStatusLabel(const QString& status, bool english)
{
    // The match is exact and case-sensitive, here and in positionStatusColor: "Vacant" with a
    // capital falls through both, so it is shown as stored, even in Arabic, on the grey of unknown
    // values.
    if (status == QLatin1String("vacant")) return english ? QStringLiteral("Vacant") : QStringLiteral("شاغر");
    if (status == QLatin1String("filled")) return english ? QStringLiteral("Filled") : QStringLiteral("مشغول");
    if (status == QLatin1String("on_hold")) return english ? QStringLiteral("On Hold") : QStringLiteral("معلق");
    return status;
}

QColor positionStatusColor(const QString& status)
{
    if (status == QLatin1String("vacant")) return QColor(0xEF, 0x6C, 0x00);
    if (status == QLatin1String("filled")) return QColor(0x2E, 0x7D, 0x32);
    if (status == QLatin1String("on_hold")) return QColor(0x61, 0x61, 0x61);
    return QColor(0x75, 0x75, 0x75);
}

HrRecordPage* makePositionsPage(const HrServiceContext& context)
{
    // The language is read once, here. The callbacks capture the finished strings and the flag by
    // value, since they outlive this call.
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    auto tr = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    HrRecordFamily family;
    const QString noJob = tr("No job assigned", "لم يتم تعيين وظيفة");
    const QString lostJob = tr("Unknown Job", "وظيفة غير معروفة");
    loadRecords(family, context, [noJob, lostJob](const HrServiceContext& here) {
        JobPositionService service(here);
        // Job titles in one read, not one per row.
        const auto titles = service.getJobTitles();
        std::vector<QVariant> records;
        // The loop variable is a non-const reference so that each position can be moved into its
        // entry.
        for (auto& position : service.getPositions()) {
            QString job = noJob;
            // A position without a job id keeps "No job assigned"; one whose id has no title in
            // the map reads "Unknown Job".
            if (position.jobId) job = titles.value(*position.jobId, lostJob);
            // Worked out before the next line moves the position away; afterwards its fields could
            // no longer be relied on.
            const QString name = JobPositionService::positionName(position, titles);
            records.push_back(QVariant::fromValue(PositionEntry{std::move(position), job, name}));
        }
        return records;
    });
    family.searchTexts = [](const QVariant& record) {
        const auto entry = record.value<PositionEntry>();
        return QStringList{entry.position.positionCode.value_or(QString()), entry.name};
    };
    const QString noCode = tr("Position (optional)", "المنصب (اختياري)");
    const QString fteSuffix = tr(" FTE", " دوام كامل");
    family.card = [noCode, fteSuffix, english](const QVariant& record) {
        const auto entry = record.value<PositionEntry>();
        HrCard card;
        // Named by its job, so a position without a code is no placeholder text.
        card.title = entry.name.isEmpty() ? noCode : entry.name;
        card.subtitle = entry.jobText;
        // The suffix carries its own leading blank, which parts it from the number.
        card.chips = {Position::fteText(entry.position.fte) + fteSuffix};
        card.badge = positionStatusLabel(entry.position.status, english);
        card.badgeColor = positionStatusColor(entry.position.status);
        card.icon = kBriefcaseIcon;
        return card;
    };
    family.emptyIcon = kBriefcaseIcon;
    family.emptyTitle = tr("No positions yet", "لا توجد مناصب بعد");
    family.editTip = tr("Edit", "تعديل");
    family.emptyHint = tr("Create your first position to get started", "أنشئ أول منصب للبدء");
    const QString noMatch = tr("No positions found matching", "لم يتم العثور على مناصب مطابقة لـ");
    const QString tryAgain = tr("Try a different search term", "جرب مصطلح بحث مختلف");
    family.noMatchTexts = [noMatch, tryAgain](const QString& search) {
        return std::make_pair(noMatch + QStringLiteral(" \"") + search + QLatin1Char('"'), tryAgain);
    };
    // The dialog edits a bare Position, so the callback takes it out of the entry and leaves the
    // derived texts behind.
    openRecordsIn<PositionDialog>(
        family, context, [](const QVariant& record) { return record.value<PositionEntry>().position; }, RecordDialogAdds::no);
    return HrRecordPage::create(std::move(family), QStringLiteral("positionsPage"));
}

}  // namespace orvo
