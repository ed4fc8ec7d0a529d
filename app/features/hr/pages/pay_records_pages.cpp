#include "app/features/hr/pages/pay_records_pages.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/payslip_details_dialog.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/pay_record_service.h"
#include "app/l10n/bidi_text.h"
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


// Sets the family to load the records `read` gives that belong to an active
// employee, each with its owner: read after the employees, so one who
// stopped meanwhile has no name here and is left out.
template <class Entry, class Read>
void loadOwnedRecords(HrRecordFamily& family, const HrServiceContext& context, Read read)
{
    loadRecords(family, context, [read, mainCode = CurrencyService::mainCurrency()](const HrServiceContext& here) {
        const auto owners = activeOwners(here, mainCode);
        std::vector<QVariant> records;
        for (auto& record : read(here)) {
            const auto owner = owners.find(record.employeeId);
            if (owner == owners.end()) continue;
            records.push_back(QVariant::fromValue(Entry{std::move(record), *owner}));
        }
        return records;
    });
}

// The benefit's label in the page's language; an unknown type as stored.
QString benefitLabelIn(const HrPageWords& words, const BenefitsEligibility& b)
{
    if (words.english) return b.typeLabel();
    static const std::pair<const char*, const char*> labels[] = {
        {"health_insurance", "تأمين صحي"},   {"dental", "تأمين الأسنان"},
        {"vision", "تأمين النظر"},            {"retirement_401k", "تقاعد 401(k)"},
        {"life_insurance", "تأمين على الحياة"}, {"disability", "تأمين العجز"},
    };
    const QString lower = b.benefitType.toLower();
    for (const auto& [stored, label] : labels)
        if (lower == QLatin1String(stored)) return QString::fromUtf8(label);
    return b.benefitType;
}

QString payslipDayText(const HrPageWords& words, const sql::DateTime& value)
{
    return words.day(value.toQDateTime().date(), QStringLiteral("MMM dd, yyyy"));
}

// An amount after Arabic words: isolated, its sign stays before the figure
// ("$1,200.50"); the sign was taken into the Arabic and read "1,200.50$".
QString amountInLine(const HrPageWords& words, const QString& currency, double amount)
{
    return figureInLine(payAmountText(currency, amount), !words.english);
}

}  // namespace

HrRecordPage* makePayslipsPage(const HrServiceContext& context)
{
    const HrPageWords words;
    HrRecordFamily family;
    loadOwnedRecords<PayslipEntry>(
        family, context, [](const HrServiceContext& c) { return PayslipService(c).getActiveEmployeesPayslips(); });
    // The pay date as the card shows it: a month's name or a year finds its payments.
    family.searchTexts = [words](const QVariant& record) {
        const auto e = record.value<PayslipEntry>();
        return QStringList{e.owner.employeeName, payslipDayText(words, e.payslip.payDate)};
    };
    family.card = [words](const QVariant& record) {
        const auto e = record.value<PayslipEntry>();
        HrCard card;
        card.title = e.owner.employeeName;
        card.subtitle = payslipDayText(words, e.payslip.payPeriodStart) + QStringLiteral(" - ") +
                        payslipDayText(words, e.payslip.payPeriodEnd) + words.separator() + words("Pay Date: ", "تاريخ الدفع: ") +
                        payslipDayText(words, e.payslip.payDate);
        card.chips = {words("Gross Pay ", "إجمالي الراتب ") + amountInLine(words, e.owner.currency, e.payslip.grossPay),
                      words("Net Pay ", "صافي الراتب ") + amountInLine(words, e.owner.currency, e.payslip.netPay)};
        // Net pay in the success colour, the gross beside it in a neutral one.
        card.chipColors = {kGrey, kGreen};
        card.icon = 0xe8b0;  // receipt
        card.accent = QColor(0xF5, 0x9E, 0x0B);
        // An empty location is still one the vendor sent.
        card.canComplete = e.payslip.pdfUrl.has_value();
        card.completeIcon = 0xe2c4;  // file_download
        card.completeColor = QColor(0x25, 0x63, 0xEB);
        card.completeTip = words("Download", "تنزيل");
        return card;
    };
    family.completeNote = [note = words("Download payslip - Coming soon", "تنزيل قسيمة الراتب - قريباً")](
                              const QVariant&) -> std::optional<QString> { return note; };
    family.setEmptyState(0xe8b0, words("No payslips found", "لم يتم العثور على قسائم رواتب"));
    family.edit = [](QWidget* parent, const QVariant& record) -> std::optional<QString> {
        const auto e = record.value<PayslipEntry>();
        PayslipDetailsDialog(e.payslip, e.owner.employeeName, e.owner.currency, parent).exec();
        return std::nullopt;
    };
    family.editButton = false;  // read only: a tap shows the figures
    return HrRecordPage::create(std::move(family), QStringLiteral("payslipsPage"));
}

HrRecordPage* makeBenefitsPage(const HrServiceContext& context)
{
    const HrPageWords words;
    HrRecordFamily family;
    loadOwnedRecords<BenefitEntry>(
        family, context, [](const HrServiceContext& c) { return BenefitsService(c).getActiveEmployeesBenefits(); });
    // The label is searched, not the stored type: "health" finds health_insurance.
    family.searchTexts = [words](const QVariant& record) {
        const auto e = record.value<BenefitEntry>();
        return QStringList{e.owner.employeeName, benefitLabelIn(words, e.benefit), e.benefit.planName.value_or(QString())};
    };
    family.card = [words](const QVariant& record) {
        const auto e = record.value<BenefitEntry>();
        const auto& b = e.benefit;
        HrCard card;
        card.title = benefitLabelIn(words, b);
        QStringList lines;
        if (b.planName) lines << words("Plan: ", "الخطة: ") + *b.planName;
        if (b.coverageLevel) lines << words("Coverage: ", "التغطية: ") + *b.coverageLevel;
        if (b.enrollmentDate) lines << words("Enrolled: ", "تاريخ التسجيل: ") + payslipDayText(words, *b.enrollmentDate);
        if (b.employeeContribution > 0 || b.employerContribution > 0)
            lines << words("Employee: ", "الموظف: ") + amountInLine(words, e.owner.currency, b.employeeContribution) +
                         words("/mo • Employer: ", "/شهرياً • صاحب العمل: ") +
                         amountInLine(words, e.owner.currency, b.employerContribution) + words("/mo", "/شهرياً");
        card.subtitle = lines.join(words.separator());
        card.badge = b.eligible ? words("Eligible", "مؤهل") : words("Not Eligible", "غير مؤهل");
        card.badgeColor = b.eligible ? kGreen : kGrey;
        card.icon = 0xe548;  // health_and_safety
        card.accent = b.eligible ? kGreen : kGrey;
        return card;
    };
    family.setEmptyState(0xe548, words("No benefits found", "لم يتم العثور على مزايا"));
    return HrRecordPage::create(std::move(family), QStringLiteral("benefitsPage"));
}

}  // namespace orvo
