/*
 * Describes the calibration sessions list as a set of callbacks and texts in an HrRecordFamily,
 * which HrRecordPage then runs. The loader pairs each session with its cycle's name, and search,
 * filter, card, edit, delete and complete all unpack that same SessionEntry from a QVariant. The
 * callbacks outlive this factory call, so they capture the words and the context by value. The
 * family must be fully set before it is moved into the page at the end.
 */
#include "app/features/hr/pages/calibration_sessions_page.h"

#include "app/features/hr/pages/calibration_session_dialog.h"
#include "app/features/hr/models/hr_labels.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/calibration_service.h"
#include "app/features/hr/services/review_service.h"

#include <QHash>

namespace orvo {

namespace {

// The record type behind each QVariant of this page. Every callback must ask for exactly this
// type, because value<SessionEntry>() on another type yields a default-made entry and no error.
struct SessionEntry {
    CalibrationSession session;
    QString cycleName;  // empty when the cycle is not a live one
};

// Icon and colour by exact status; any other reads like "scheduled".
std::pair<char16_t, QColor> sessionLook(const QString& status)
{
    // The comparison is case-sensitive: "Completed" would miss the green look and end at the blue
    // default.
    if (status == QLatin1String("in_progress")) return {0xea5b, TalentCardStyle::amber};  // hourglass
    if (status == QLatin1String("completed")) return {0xe86c, TalentCardStyle::green};  // check_circle
    if (status == QLatin1String("cancelled")) return {0xe5c9, TalentCardStyle::red};  // cancel
    return {0xe192, TalentCardStyle::blue};  // schedule
}

// By exact status like the look; any other reads "Scheduled".
QString sessionStatusText(const HrPageWords& words, const QString& status)
{
    if (words.english) return CalibrationSession::statusLabel(status);
    return hr_labels::labelOf(status, {{"in_progress", "قيد التنفيذ"}, {"completed", "مكتملة"}, {"cancelled", "ملغاة"}},
                              QStringLiteral("مجدولة"));
}

}  // namespace

HrRecordPage* makeCalibrationSessionsPage(const HrServiceContext& context)
{
    const HrPageWords words;
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        // The cycle names are read once into a map, so a session costs a hash look-up and not a
        // query of its own. The loader uses the context it is given and captures nothing from the
        // factory.
        QHash<QString, QString> cycles;
        for (const ReviewCycle& c : ReviewService(here).getReviewCycles()) cycles.insert(c.id, c.name);
        std::vector<QVariant> records;
        for (CalibrationSession& s : CalibrationService(here).getAllCalibrationSessions()) {
            // Looked up before the session is moved into the entry, since reviewCycleId may be
            // gone afterwards. A cycle not in the map gives an empty name, which the card leaves
            // out.
            const QString cycle = cycles.value(s.reviewCycleId);
            records.push_back(QVariant::fromValue(SessionEntry{std::move(s), cycle}));
        }
        return records;
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<SessionEntry>();
        return QStringList{e.session.name, e.session.description.value_or(QString()), e.cycleName};
    };
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        // The filter is compared with the stored status, not with the translated badge text, so it
        // works the same in both languages.
        return record.value<SessionEntry>().session.status == filter;
    };
    family.card = [words](const QVariant& record) {
        const auto e = record.value<SessionEntry>();
        const CalibrationSession& s = e.session;
        const auto [icon, color] = sessionLook(s.status);
        HrCard card;
        card.title = s.name;
        // The day is taken in local time, so a session stored as 23:00 UTC on 4 March shows as 5
        // March on a machine at UTC+3.
        QStringList parts{words.day(s.sessionDate.toLocal().toQDateTime().toLocalTime().date(),
                                    QStringLiteral("MMM d, yyyy"))};
        // Empty parts are left out before the join, so no separator stands next to nothing. With
        // neither cycle nor description the subtitle is the date alone.
        if (!e.cycleName.isEmpty()) parts << e.cycleName;
        if (s.description && !s.description->isEmpty()) parts << *s.description;
        card.subtitle = parts.join(words.separator());
        card.icon = icon;
        card.accent = color;
        card.badge = sessionStatusText(words, s.status);
        card.badgeColor = color;
        // The check is offered for any status other than "completed", so a cancelled session has
        // it too.
        card.canComplete = s.status != QLatin1String("completed");
        return card;
    };
    family.setEmptyState(0xeaf6,  // balance (scales)
                         words("No calibration sessions found", "لم يتم العثور على جلسات معايرة"),
                         words("Schedule sessions to calibrate performance ratings", "جدوِل جلسات لمعايرة تقييمات الأداء"),
                         words("Add Calibration Session", "إضافة جلسة معايرة"));
    // The dialog gets the bare session. The cycle name belongs to the list and is looked up again
    // by the dialog's own picker.
    openRecordsIn<CalibrationSessionDialog>(
        family, context, [](const QVariant& record) { return record.value<SessionEntry>().session; });
    family.deletion = HrDeletion{
        words("Delete Calibration Session", "حذف جلسة المعايرة"),
        [words](const QVariant& record) {
            return words("Are you sure you want to delete \"", "هل أنت متأكد أنك تريد حذف \"") +
                   record.value<SessionEntry>().session.name + words("\"?", "\"؟");
        },
        [context](const QVariant& record) {
            const auto s = record.value<SessionEntry>().session;
            // A session without an id returns false before the service is called, and the
            // dereference of the optional depends on that order. Completing below follows the same
            // pattern.
            return s.id && CalibrationService(context).deleteCalibrationSession(*s.id);
        },
        QString()};
    family.complete = [context](const QVariant& record) {
        const auto s = record.value<SessionEntry>().session;
        return s.id && CalibrationService(context).completeCalibrationSession(*s.id);
    };
    family.completeFailedMessage =
        words("Error: the session could not be marked as completed", "خطأ: تعذر تعليم الجلسة كمكتملة");
    family.completeTip = words("Mark Complete", "تعليم كمكتملة");
    family.editTip = words("Edit", "تعديل");
    family.deleteTip = words("Delete", "حذف");
    return HrRecordPage::create(std::move(family), QStringLiteral("calibrationSessionsPage"));
}

}  // namespace orvo
