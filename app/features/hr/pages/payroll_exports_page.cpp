/*
 * Builds the payroll exports tab as a bundle of callbacks and texts, then hands it to the generic
 * record page. The load callback joins exports with employee names and wraps each pair in a
 * QVariant; the filter, search, card, confirm and delete callbacks unwrap the same entry type, and
 * asking for another type would yield an empty value. The status string steers most of a card:
 * badge text, icon, colour and whether it can be completed. Updates and deletes pass the record's
 * id to a service made for that one call.
 */
#include "app/features/hr/pages/payroll_exports_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/payroll_export_dialog.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/payroll_export_service.h"

#include <QHash>
#include <QLocale>

namespace orvo {

namespace {

struct PayrollExportEntry {
    PayrollExport record;
    std::optional<QString> employeeName;  // none when the employee is not on file
};

// Both ends go through the same pattern, so a January period reads "Jan 1, 2025 - Jan 31, 2025" in
// English. The card's subtitle and the delete question share this text.
QString exportPeriodText(const HrPageWords& words, const PayrollExport& e)
{
    const QString pattern = QStringLiteral("MMM d, yyyy");
    return words.day(e.payPeriodStart.toQDateTime().date(), pattern) + QStringLiteral(" - ") +
           words.day(e.payPeriodEnd.toQDateTime().date(), pattern);
}

QString exportStatusText(const HrPageWords& words, const QString& status)
{
    if (status == QLatin1String("confirmed")) return words("Confirmed", "مؤكد");
    if (status == QLatin1String("exported")) return words("Exported", "مُصدَّر");
    if (status == QLatin1String("error")) return words("Error", "خطأ");
    // A status outside the three above reads as Pending, but the completion tests further down
    // compare with "pending" exactly, so such a record wears this badge without the action.
    return words("Pending", "قيد الانتظار");
}

// Tests the same statuses as exportStatusText, with the same fallback; a status added to one needs
// adding to the other, or badge word and colour disagree.
std::pair<char16_t, QColor> statusLook(const QString& status)
{
    if (status == QLatin1String("confirmed")) return {0xe86c, QColor(0x16, 0xA3, 0x4A)};  // check_circle
    if (status == QLatin1String("exported")) return {0xe2bf, QColor(0x25, 0x63, 0xEB)};   // cloud_done
    if (status == QLatin1String("error")) return {0xe000, QColor(0xDC, 0x26, 0x26)};      // error
    return {0xe88b, QColor(0xD9, 0x77, 0x06)};                                            // info (pending)
}

}  // namespace

HrRecordPage* makePayrollExportsPage(const HrServiceContext& context)
{
    const HrPageWords words;
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        // One id-to-name table for the whole load, so the loop needs no employee query per export.
        const QHash<QString, QString> names = Employee::namesById(EmployeeService(here).getAllEmployees());
        std::vector<QVariant> records;
        for (auto& e : PayrollExportService(here).getAllExports()) {
            // Looked up before the move below, which may leave e.employeeId empty.
            const auto name = names.find(e.employeeId);
            records.push_back(QVariant::fromValue(PayrollExportEntry{
                std::move(e), name == names.end() ? std::nullopt : std::optional<QString>(*name)}));
        }
        return records;
    });
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        return record.value<PayrollExportEntry>().record.status == filter;
    };
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<PayrollExportEntry>();
        // An unknown employee adds an empty string here, so the placeholder title on the card is
        // not among the searched texts.
        return QStringList{e.employeeName.value_or(QString()), e.record.vendorName, e.record.exportFormat};
    };
    family.card = [words](const QVariant& record) {
        const auto e = record.value<PayrollExportEntry>();
        const auto [icon, colour] = statusLook(e.record.status);
        HrCard card;
        card.title = e.employeeName.value_or(words("Unknown Employee", "موظف غير معروف"));
        card.subtitle = exportPeriodText(words, e.record);
        // A message that is present but empty raises no alert.
        if (e.record.errorMessage && !e.record.errorMessage->isEmpty()) card.alert = *e.record.errorMessage;
        card.chips = {e.record.vendorName, e.record.exportFormat.toUpper()};
        card.chipsBelowSubtitle = true;
        card.badge = exportStatusText(words, e.record.status);
        card.badgeColor = colour;
        card.badgeBesideTitle = true;
        card.icon = icon;
        card.accent = colour;
        // An exported one is confirmed; a pending one offers processing,
        // which happens on the remote side.
        card.canComplete = e.record.status == QLatin1String("exported") || e.record.status == QLatin1String("pending");
        // Overrides the general "Confirm" tip set below, since a pending export is offered
        // processing and not confirmation.
        if (e.record.status == QLatin1String("pending")) {
            card.completeIcon = 0xe037;  // play_arrow
            card.completeColor = colour;
            card.completeTip = words("Process Export", "معالجة التصدير");
        }
        return card;
    };
    family.alertLines = true;
    family.setEmptyState(0xe2c4,  // file_download
                         words("No payroll exports found", "لم يتم العثور على عمليات تصدير للرواتب"),
                         words("Export payroll data to external vendors", "صدّر بيانات الرواتب إلى مزودين خارجيين"),
                         words("Create Export", "إنشاء تصدير"));
    // Cancelling the dialog returns nothing, which keeps it apart from a finished export and its
    // message.
    family.emptyAction = [context](QWidget* parent) -> std::optional<QString> {
        PayrollExportDialog dialog(context, std::nullopt, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    // An exception becomes false here, so a failed update ends as a plain result and does not
    // leave the callback.
    family.complete = [context](const QVariant& record) {
        try {
            return PayrollExportService(context).updateExportStatus(record.value<PayrollExportEntry>().record.id,
                                                                    context.now());
        } catch (const std::exception&) {
            return false;  // logged by the service
        }
    };
    family.completeFailedMessage = words("The export could not be confirmed", "تعذر تأكيد التصدير");
    family.completeTip = words("Confirm", "تأكيد");
    family.deleteTip = words("Delete", "حذف");
    // Gives the note for a pending record and nothing for an exported one, the other status that
    // can be completed.
    family.completeNote = [note = words("Export processing coming soon", "معالجة التصدير قريباً")](
                              const QVariant& record) -> std::optional<QString> {
        if (record.value<PayrollExportEntry>().record.status != QLatin1String("pending")) return std::nullopt;
        return note;
    };
    family.deletion = HrDeletion{
        words("Delete Payroll Export", "حذف تصدير الرواتب"),
        [words](const QVariant& record) {
            // Reads like: Are you sure you want to delete the export for "Unknown" (Jan 1, 2025 -
            // Jan 31, 2025)? The shorter "Unknown" fits inside the quotes, where the card says
            // "Unknown Employee".
            const auto e = record.value<PayrollExportEntry>();
            return words("Are you sure you want to delete the export for \"", "هل أنت متأكد أنك تريد حذف تصدير \"") +
                   e.employeeName.value_or(words("Unknown", "غير معروف")) + QStringLiteral("\" (") +
                   exportPeriodText(words, e.record) + words(")?", ")؟");
        },
        [context](const QVariant& record) {
            return PayrollExportService(context).deleteExport(record.value<PayrollExportEntry>().record.id);
        },
        QString()};
    // The callbacks captured words and context by value because they outlive this call; a
    // reference capture would dangle once the function returns.
    return HrRecordPage::create(std::move(family), QStringLiteral("payrollExportsPage"));
}

}  // namespace orvo
