#include "app/features/hr/pages/accrual_rules_page.h"

#include "app/features/hr/pages/accrual_rule_dialog.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/accrual_rule_service.h"
#include "app/features/hr/services/leave_service.h"

#include <QLocale>

#include <map>

namespace orvo {

namespace {

// A rule with its leave type when that type is still offered.
struct AccrualRuleEntry {
    AccrualRule rule;
    std::optional<LeaveType> type;
};

char16_t accrualTypeIcon(const QString& type)
{
    if (type == QLatin1String("monthly")) return 0xebcc;    // calendar_month
    if (type == QLatin1String("quarterly")) return 0xe916;  // date_range
    if (type == QLatin1String("annually")) return 0xe878;   // event
    if (type == QLatin1String("on_hire")) return 0xe7fe;    // person_add
    if (type == QLatin1String("custom")) return 0xe8b8;     // settings
    return 0xe6e1;                                          // show_chart
}

QString dayText(const sql::DateTime& value)
{
    return QLocale(QLocale::English).toString(value.toQDateTime().date(), QStringLiteral("MMM d, yyyy"));
}

std::vector<QVariant> loadRules(const HrServiceContext& context)
{
    std::map<QString, LeaveType> types;
    for (auto& type : LeaveService(context).getAllLeaveTypes()) types.emplace(type.id, std::move(type));
    // One group per leave type, standing where its latest rule stands.
    std::vector<QString> order;
    std::map<QString, std::vector<AccrualRuleEntry>> groups;
    for (auto& rule : AccrualRuleService(context).getAllAccrualRules()) {
        auto& group = groups[rule.leaveTypeId];
        if (group.empty()) order.push_back(rule.leaveTypeId);
        const auto type = types.find(rule.leaveTypeId);
        group.push_back({std::move(rule), type == types.end() ? std::nullopt : std::optional(type->second)});
    }
    std::vector<QVariant> records;
    for (const auto& id : order)
        for (auto& entry : groups[id]) records.push_back(QVariant::fromValue(std::move(entry)));
    return records;
}

}  // namespace

HrRecordPage* makeAccrualRulesPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    family.databasePath = context.databasePath();
    family.load = [context](AppDatabase* db) { return loadRules(context.withDatabase(*db)); };
    family.groupOf = [](const QVariant& record) { return record.value<AccrualRuleEntry>().rule.leaveTypeId; };
    family.groupTitle = [](const QVariant& first, int) {
        const auto entry = first.value<AccrualRuleEntry>();
        if (!entry.type) return QStringLiteral("Unknown Leave Type");
        return entry.type->name + QStringLiteral("  (") + entry.type->code + QLatin1Char(')');
    };
    // The stored schedule ("on_hire"), not its label, is searched.
    family.searchTexts = [](const QVariant& record) {
        const auto entry = record.value<AccrualRuleEntry>();
        QStringList texts{entry.rule.accrualType};
        if (entry.type) texts << entry.type->name << entry.type->code;
        return texts;
    };
    family.card = [context](const QVariant& record) {
        const auto rule = record.value<AccrualRuleEntry>().rule;
        const bool expired = rule.isExpiredAt(context.now());
        HrCard card;
        card.title = rule.accrualDescription();
        card.subtitle = QStringLiteral("Effective: ") + dayText(rule.effectiveDate);
        if (rule.endDate) card.subtitle += QStringLiteral(" - ") + dayText(*rule.endDate);
        if (rule.accrualFrequency > 1)
            card.subtitle += QStringLiteral("  ·  Every ") + QString::number(rule.accrualFrequency) +
                             QStringLiteral(" periods");
        if (!rule.isActive) {
            card.chips << QStringLiteral("Inactive");
            card.chipColor = QColor(0x6B, 0x72, 0x80);
        }
        if (expired) {
            card.badge = QStringLiteral("Expired");
            card.badgeColor = QColor(0xDC, 0x26, 0x26);
        }
        card.icon = accrualTypeIcon(rule.accrualType);
        card.accent = QColor(0x10, 0xB9, 0x81);
        card.muted = !rule.isActive || expired;
        card.canComplete = rule.id.has_value();
        return card;
    };
    family.emptyTitle = QStringLiteral("No accrual rules found");
    family.emptyHint = QStringLiteral("Configure how leave days are accrued for employees");
    family.emptyIcon = 0xe6e1;
    family.emptyActionText = QStringLiteral("Add Accrual Rule");
    family.emptyAction = [context](QWidget* parent) -> std::optional<QString> {
        AccrualRuleDialog dialog(context, std::nullopt, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    family.edit = [context](QWidget* parent, const QVariant& record) -> std::optional<QString> {
        AccrualRuleDialog dialog(context, record.value<AccrualRuleEntry>().rule, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    family.deletion = HrDeletion{
        QStringLiteral("Delete Accrual Rule"),
        [](const QVariant& record) {
            const auto entry = record.value<AccrualRuleEntry>();
            return QStringLiteral("Are you sure you want to delete this accrual rule for \"") +
                   (entry.type ? entry.type->name : QStringLiteral("Unknown")) + QStringLiteral("\"?");
        },
        [context](const QVariant& record) {
            const auto rule = record.value<AccrualRuleEntry>().rule;
            return rule.id && AccrualRuleService(context).deleteAccrualRule(*rule.id);
        },
        QString()};
    // The card's switch: on or off without a question or a message; a
    // failure is logged by the service and changes nothing.
    family.complete = [context](const QVariant& record) {
        const auto rule = record.value<AccrualRuleEntry>().rule;
        try {
            (void)AccrualRuleService(context).toggleAccrualRuleActive(*rule.id, !rule.isActive);
        } catch (const std::exception&) {
        }
        return true;
    };
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(QStringLiteral("accrualRulesPage"));
    return page;
}

}  // namespace orvo
