#include "app/features/hr/pages/holidays_page.h"

#include "app/features/hr/pages/holiday_dialog.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/holiday_service.h"

#include <QLocale>

#include <algorithm>

namespace orvo {

namespace {

QDate holidayDate(const sql::DateTime& value) { return value.toQDateTime().date(); }

}  // namespace

HrRecordPage* makeHolidaysPage(const HrServiceContext& context)
{
    const QLocale english(QLocale::English);
    HrRecordFamily family;
    family.databasePath = context.databasePath();
    family.load = [context](AppDatabase* db) {
        auto holidays = HolidayService(context.withDatabase(*db)).getAllHolidays();
        // Newest year first; dates keep ascending within a year.
        std::stable_sort(holidays.begin(), holidays.end(), [](const Holiday& a, const Holiday& b) {
            return holidayDate(a.date).year() > holidayDate(b.date).year();
        });
        std::vector<QVariant> records;
        for (auto& h : holidays) records.push_back(QVariant::fromValue(h));
        return records;
    };
    family.groupOf = [](const QVariant& record) { return QString::number(holidayDate(record.value<Holiday>().date).year()); };
    family.searchTexts = [](const QVariant& record) {
        const auto h = record.value<Holiday>();
        return QStringList{h.name, h.description.value_or(QString())};
    };
    family.card = [context, english](const QVariant& record) {
        const auto h = record.value<Holiday>();
        const QDate day = holidayDate(h.date);
        HrCard card;
        card.title = h.isRecurring ? h.name + QStringLiteral("  ↻") : h.name;
        const QString dateLine = english.toString(day, QStringLiteral("MMM d, yyyy"));
        card.subtitle = h.description && !h.description->isEmpty() ? dateLine + QStringLiteral(" · ") + *h.description
                                                                    : dateLine;
        card.badge = h.isPaid ? QStringLiteral("Paid") : QStringLiteral("Unpaid");
        card.badgeColor = h.isPaid ? QColor(0x16, 0xA3, 0x4A) : QColor(0xD9, 0x77, 0x06);
        card.boxDay = QString::number(day.day());
        card.boxMonth = english.toString(day, QStringLiteral("MMM"));
        // Past means an earlier calendar day: today's holiday is not over at its midnight.
        card.muted = day < holidayDate(context.now());
        return card;
    };
    family.emptyTitle = QStringLiteral("No holidays found");
    family.emptyHint = QStringLiteral("Add company holidays to track days off");
    family.emptyIcon = 0xea65;
    family.emptyActionText = QStringLiteral("Add Holiday");
    family.emptyAction = [context](QWidget* parent) -> std::optional<QString> {
        HolidayDialog dialog(context, std::nullopt, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    family.edit = [context](QWidget* parent, const QVariant& record) -> std::optional<QString> {
        HolidayDialog dialog(context, record.value<Holiday>(), parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    family.deletion = HrDeletion{
        QStringLiteral("Delete Holiday"),
        [](const QVariant& record) {
            return QStringLiteral("Are you sure you want to delete \"") + record.value<Holiday>().name +
                   QStringLiteral("\"?");
        },
        [context](const QVariant& record) {
            const auto h = record.value<Holiday>();
            return h.id && HolidayService(context).deleteHoliday(*h.id);
        },
        QString()};
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(QStringLiteral("holidaysPage"));
    return page;
}

}  // namespace orvo
