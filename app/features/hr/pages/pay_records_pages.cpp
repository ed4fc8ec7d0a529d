#include "app/features/hr/pages/pay_records_pages.h"

#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/payslip_details_dialog.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/pay_record_service.h"
#include "app/services/money/currency_service.h"

#include <QHash>

namespace orvo {

namespace {

const QColor kGreen(0x16, 0xA3, 0x4A);
const QColor kGrey(0x6B, 0x72, 0x80);

// Whose a record is and in which code its amounts are.
struct PayOwner {
    QString employeeName;
    QString currency;
};

struct PayslipEntry {
    Payslip payslip;
    PayOwner owner;
};

struct BenefitEntry {
    BenefitsEligibility benefit;
    PayOwner owner;
};

// The active employees' names and codes, a code-less one in `mainCode`.
QHash<QString, PayOwner> activeOwners(const HrServiceContext& context, const QString& mainCode)
{
    QHash<QString, PayOwner> owners;
    for (const auto& e : EmployeeService(context).getActiveEmployees()) {
        const QString own = e.currency.value_or(QString()).trimmed().toUpper();
        owners.insert(e.id, {e.fullName(), own.isEmpty() ? mainCode : own});
    }
    return owners;
}


// Loads the records `read` gives that belong to an active employee, each
// with its owner: read after the employees, so one who stopped meanwhile has
// no name here and is left out.
template <class Entry, class Read>
std::function<std::vector<QVariant>(AppDatabase*)> ownedRecords(const HrServiceContext& context, Read read)
{
    return [context, read, mainCode = CurrencyService::mainCurrency()](AppDatabase* db) {
        const HrServiceContext here = context.withDatabase(*db);
        const auto owners = activeOwners(here, mainCode);
        std::vector<QVariant> records;
        for (auto& record : read(here)) {
            const auto owner = owners.find(record.employeeId);
            if (owner == owners.end()) continue;
            records.push_back(QVariant::fromValue(Entry{std::move(record), *owner}));
        }
        return records;
    };
}

}  // namespace

HrRecordPage* makePayslipsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    family.databasePath = context.databasePath();
    family.load = ownedRecords<PayslipEntry>(
        context, [](const HrServiceContext& c) { return PayslipService(c).getActiveEmployeesPayslips(); });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<PayslipEntry>();
        return QStringList{e.owner.employeeName, Payslip::dateText(e.payslip.payDate)};
    };
    family.card = [](const QVariant& record) {
        const auto e = record.value<PayslipEntry>();
        HrCard card;
        card.title = e.owner.employeeName;
        card.subtitle = e.payslip.periodText() + QStringLiteral("  ·  Pay Date: ") + Payslip::dateText(e.payslip.payDate);
        card.chips = {QStringLiteral("Gross Pay ") + payAmountText(e.owner.currency, e.payslip.grossPay),
                      QStringLiteral("Net Pay ") + payAmountText(e.owner.currency, e.payslip.netPay)};
        card.chipColor = kGreen;
        card.icon = 0xe8b0;  // receipt
        card.accent = QColor(0xF5, 0x9E, 0x0B);
        // An empty location is still one the vendor sent.
        card.canComplete = e.payslip.pdfUrl.has_value();
        card.completeIcon = 0xe2c4;  // file_download
        card.completeColor = QColor(0x25, 0x63, 0xEB);
        card.completeTip = QStringLiteral("Download");
        return card;
    };
    family.completeNote = [](const QVariant&) -> std::optional<QString> {
        return QStringLiteral("Download payslip - Coming soon");
    };
    family.emptyTitle = QStringLiteral("No payslips found");
    family.emptyIcon = 0xe8b0;
    family.edit = [](QWidget* parent, const QVariant& record) -> std::optional<QString> {
        const auto e = record.value<PayslipEntry>();
        PayslipDetailsDialog(e.payslip, e.owner.employeeName, e.owner.currency, parent).exec();
        return std::nullopt;
    };
    family.editButton = false;  // read only: a tap shows the figures
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(QStringLiteral("payslipsPage"));
    return page;
}

HrRecordPage* makeBenefitsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    family.databasePath = context.databasePath();
    family.load = ownedRecords<BenefitEntry>(
        context, [](const HrServiceContext& c) { return BenefitsService(c).getActiveEmployeesBenefits(); });
    // The label is searched, not the stored type: "health" finds health_insurance.
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<BenefitEntry>();
        return QStringList{e.owner.employeeName, e.benefit.typeLabel(), e.benefit.planName.value_or(QString())};
    };
    family.card = [](const QVariant& record) {
        const auto e = record.value<BenefitEntry>();
        const auto& b = e.benefit;
        HrCard card;
        card.title = b.typeLabel();
        QStringList lines;
        if (b.planName) lines << QStringLiteral("Plan: ") + *b.planName;
        if (b.coverageLevel) lines << QStringLiteral("Coverage: ") + *b.coverageLevel;
        if (b.enrollmentDate) lines << QStringLiteral("Enrolled: ") + Payslip::dateText(*b.enrollmentDate);
        if (b.employeeContribution > 0 || b.employerContribution > 0)
            lines << QStringLiteral("Employee: ") + payAmountText(e.owner.currency, b.employeeContribution) +
                         QStringLiteral("/mo • Employer: ") +
                         payAmountText(e.owner.currency, b.employerContribution) + QStringLiteral("/mo");
        card.subtitle = lines.join(QStringLiteral("  ·  "));
        card.badge = b.eligible ? QStringLiteral("Eligible") : QStringLiteral("Not Eligible");
        card.badgeColor = b.eligible ? kGreen : kGrey;
        card.icon = 0xe548;  // health_and_safety
        card.accent = b.eligible ? kGreen : kGrey;
        return card;
    };
    family.emptyTitle = QStringLiteral("No benefits found");
    family.emptyIcon = 0xe548;
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(QStringLiteral("benefitsPage"));
    return page;
}

}  // namespace orvo
