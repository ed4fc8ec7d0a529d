/*
 * Sets up the career paths list by filling an HrRecordFamily with callbacks and texts and creating
 * an HrRecordPage from it. The loader resolves both job ids to titles up front, so drawing a card
 * needs no service. Each loaded path travels as a PathEntry inside a QVariant, and the search, the
 * card and the edit dialog all unpack it from there. The page takes over the family by move, so
 * everything must be set before the last line.
 */
#include "app/features/hr/pages/career_paths_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"

#include "app/features/hr/pages/career_path_dialog.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/career_path_service.h"
#include "app/features/hr/services/job_position_service.h"

#include <QHash>

namespace orvo {

namespace {

// A path with its titles already resolved. The titles are for display only; the dialog is given
// path alone and works from the job ids.
struct PathEntry {
    CareerPath path;
    QString fromTitle;
    QString toTitle;
};

// Picks the icon and colour by the exact stored type. A type not named here gets the grey arrow,
// so an unfamiliar record still has a complete card.
std::pair<char16_t, QColor> pathLook(const QString& type)
{
    if (type == QLatin1String("promotion")) return {0xe8e5, TalentCardStyle::green};  // trending_up
    if (type == QLatin1String("lateral")) return {0xe8d4, TalentCardStyle::blue};  // swap_horiz
    if (type == QLatin1String("demotion")) return {0xe8e3, TalentCardStyle::orange};  // trending_down
    if (type == QLatin1String("cross_functional")) return {0xe0d7, TalentCardStyle::violet};  // swap_calls
    return {0xe5c8, TalentCardStyle::grey};  // arrow_forward
}

}  // namespace

HrRecordPage* makeCareerPathsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        // Deleted jobs keep their titles here.
        const QHash<QString, QString> titles = JobPositionService(here).getJobTitles();
        const QString unknown = HrPageWords()("Unknown Job", "مسمى غير معروف");
        return asEntries(CareerPathService(here).getAllCareerPaths(), [&](CareerPath& p) {
            // The path is moved first, so the ids below are read from entry.path. Reading them
            // from p at that point would use a moved-from object. The lambda's references to
            // titles and unknown are good only while the loader runs.
            PathEntry entry{std::move(p), QString(), QString()};
            entry.fromTitle = titles.value(entry.path.fromJobId, unknown);
            entry.toTitle = titles.value(entry.path.toJobId, unknown);
            return entry;
        });
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<PathEntry>();
        // Job titles are not among these texts, although the card shows them. The type is the
        // stored form, so "cross_functional" matches with its underscore, whatever label the chip
        // carries.
        return QStringList{e.path.pathType, e.path.description.value_or(QString())};
    };
    family.card = [](const QVariant& record) {
        const auto e = record.value<PathEntry>();
        const auto [icon, color] = pathLook(e.path.pathType);
        HrCard card;
        card.title = e.fromTitle + QStringLiteral("  →  ") + e.toTitle;
        QStringList parts;
        // Isolated from the Arabic words, a range such as "12-18 months" keeps its order.
        if (e.path.typicalTimeframe)
            parts << HrPageWords()("Timeframe: ", "المدة: ") + QStringLiteral("\u2068") + *e.path.typicalTimeframe +
                         QStringLiteral("\u2069");
        if (e.path.description) parts << *e.path.description;
        // A path with neither timeframe nor description gets an empty subtitle. With both it reads
        // like "Timeframe: 1-2 years  ·  Needs a certificate".
        card.subtitle = parts.join(QStringLiteral("  ·  "));
        const HrPageWords words;
        // English has its own chip wording from typeChip, while Arabic translates the general type
        // label. A new type therefore needs its text in both places.
        card.chips << (words.english ? CareerPath::typeChip(e.path.pathType)
                                     : words.label(CareerPath::typeLabel(e.path.pathType)));
        card.chipColor = color;
        card.icon = icon;
        card.accent = color;
        return card;
    };
    family.setEmptyState(0xe8e5,
                         HrPageWords()("No career paths yet", "لا توجد مسارات وظيفية بعد"),
                         HrPageWords()("Create your first career path to get started", "أنشئ أول مسار وظيفي للبدء"));
    // Built when called, because the title quotes the search text of that moment.
    family.noMatchTexts = [](const QString& search) {
        const HrPageWords w;
        return std::make_pair(w("No career paths found matching \"", "لا توجد مسارات وظيفية تطابق \"") + search +
                                  QStringLiteral("\""),
                              HrPageWords()("Try a different search term", "جرّب كلمة بحث أخرى"));
    };
    openRecordsIn<CareerPathDialog>(
        family, context, [](const QVariant& record) { return record.value<PathEntry>().path; }, RecordDialogAdds::no);
    family.reloadOnSearch = true;
    return HrRecordPage::create(std::move(family), QStringLiteral("careerPathsPage"));
}

}  // namespace orvo
