/*
 * Builds the holidays page by filling one HrRecordFamily with callbacks and handing it to
 * HrRecordPage. The loader wraps each Holiday in a QVariant, and the grouping, search, card, edit
 * and delete callbacks unpack it again with value<Holiday>(). The callbacks capture what they need
 * by value, so none of them depends on the locals of the function that built them. Each service
 * call makes its own HolidayService from the context.
 */
#include "app/features/hr/pages/holidays_page.h"

#include "app/features/hr/pages/holiday_dialog.h"
#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/holiday_service.h"
#include "app/l10n/app_localizations.h"

#include <QLocale>

#include <algorithm>

namespace orvo {

namespace {

// Sorting, grouping and the past-day test all drop the time of day here, so they agree on which
// day a holiday falls.
QDate holidayDate(const sql::DateTime& value) { return value.toQDateTime().date(); }

// Arabic month names with Western digits, as the rest of the shell writes dates.
QString holidayMonth(bool english, const QDate& day)
{
    return english ? QLocale(QLocale::English).toString(day, QStringLiteral("MMM"))
                   : QLocale(QLocale::Arabic).monthName(day.month(), QLocale::ShortFormat);
}

}  // namespace

HrRecordPage* makeHolidaysPage(const HrServiceContext& context)
{
    // Read once: the labels and date formats keep this language for as long as the page lives.
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    auto tr = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    const QString paid = tr("Paid", "مدفوعة");
    const QString unpaid = tr("Unpaid", "غير مدفوعة");
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        auto holidays = HolidayService(here).getAllHolidays();
        // Newest year first; dates keep ascending within a year.
        std::stable_sort(holidays.begin(), holidays.end(), [](const Holiday& a, const Holiday& b) {
            // Only years are compared, so holidays of one year tie and the stable sort leaves them
            // in the service's order: 2025-03-01, 2025-06-10, 2026-01-01 becomes 2026-01-01,
            // 2025-03-01, 2025-06-10.
            return holidayDate(a.date).year() > holidayDate(b.date).year();
        });
        std::vector<QVariant> records;
        for (auto& h : holidays) records.push_back(QVariant::fromValue(h));
        return records;
    });
    // The same year the loader sorts by, so the records of a group already stand next to each
    // other.
    family.groupOf = [](const QVariant& record) { return QString::number(holidayDate(record.value<Holiday>().date).year()); };
    family.searchTexts = [](const QVariant& record) {
        const auto h = record.value<Holiday>();
        return QStringList{h.name, h.description.value_or(QString())};
    };
    family.card = [context, english, paid, unpaid](const QVariant& record) {
        const auto h = record.value<Holiday>();
        const QDate day = holidayDate(h.date);
        HrCard card;
        card.title = h.isRecurring ? h.name + QStringLiteral("  ↻") : h.name;
        // The Arabic line is put together by hand because arg() with a plain %1 writes an int in
        // Western digits.
        const QString dateLine = english ? QLocale(QLocale::English).toString(day, QStringLiteral("MMM d, yyyy"))
                                         : QStringLiteral("%1 %2، %3")
                                               .arg(day.day())
                                               .arg(holidayMonth(false, day))
                                               .arg(day.year());
        // A missing and an empty description both leave the date alone, without a trailing dot.
        card.subtitle = h.description && !h.description->isEmpty() ? dateLine + QStringLiteral(" · ") + *h.description
                                                                    : dateLine;
        card.badge = h.isPaid ? paid : unpaid;
        card.badgeColor = h.isPaid ? QColor(0x16, 0xA3, 0x4A) : QColor(0xD9, 0x77, 0x06);
        card.boxDay = QString::number(day.day());
        card.boxMonth = holidayMonth(english, day);
        // Past means an earlier calendar day: today's holiday is not over at its midnight.
        card.muted = day < holidayDate(context.now());
        return card;
    };
    family.setEmptyState(0xea65,
                         tr("No holidays found", "لم يتم العثور على عطلات"),
                         tr("Add company holidays to track days off", "أضف عطلات الشركة لتتبع أيام الإجازة"),
                         tr("Add Holiday", "إضافة عطلة"));
    openRecordsIn<HolidayDialog>(family, context, [](const QVariant& record) { return record.value<Holiday>(); });
    family.deletion = HrDeletion{
        tr("Delete Holiday", "حذف العطلة"),
        [question = tr("Are you sure you want to delete", "هل أنت متأكد أنك تريد حذف"),
         mark = tr("?", "؟")](const QVariant& record) {
            // Joined with + and not arg(), so a name that contains "%1" is shown as typed.
            return question + QStringLiteral(" \"") + record.value<Holiday>().name + QLatin1Char('"') + mark;
        },
        [context](const QVariant& record) {
            const auto h = record.value<Holiday>();
            // A record without an id gives false before the service is called.
            return h.id && HolidayService(context).deleteHoliday(*h.id);
        },
        QString()};
    return HrRecordPage::create(std::move(family), QStringLiteral("holidaysPage"));
}

}  // namespace orvo
