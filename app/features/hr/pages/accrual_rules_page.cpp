/*
 * Describes the accrual rules list to the generic record page: how to load, group, search, draw,
 * open, delete and switch rules. loadRules joins each rule to its leave type and wraps the pair in
 * a QVariant; the callbacks unwrap that same AccrualRuleEntry, so the type stored and the type
 * read must stay in step. The leave type may be absent, and title, search and delete question each
 * cater for that. The language is read once, when the page is built, and the callbacks carry their
 * texts with them.
 */
#include "app/features/hr/pages/accrual_rules_page.h"

#include "app/features/hr/pages/accrual_rule_dialog.h"
#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/accrual_rule_service.h"
#include "app/features/hr/services/leave_service.h"
#include "app/l10n/app_localizations.h"

#include <QLocale>

#include <map>

namespace orvo {

namespace {

// A rule with its leave type when that type is still offered.
struct AccrualRuleEntry {
    AccrualRule rule;
    // None when the rule's leaveTypeId is not among the loaded leave types; the rule is still
    // listed.
    std::optional<LeaveType> type;
};

char16_t accrualTypeIcon(const QString& type)
{
    if (type == QLatin1String("monthly")) return 0xebcc;    // calendar_month
    if (type == QLatin1String("quarterly")) return 0xe916;  // date_range
    if (type == QLatin1String("annually")) return 0xe878;   // event
    if (type == QLatin1String("on_hire")) return 0xe7fe;    // person_add
    if (type == QLatin1String("custom")) return 0xe8b8;     // settings
    // Also covers a stored schedule that none of the cases above knows.
    return 0xe6e1;                                          // show_chart
}

// Formats the local calendar day. The Arabic form is put together by hand as day, month name,
// Arabic comma and year; plain `arg` keeps its figures in Western digits.
QString dayText(bool english, const sql::DateTime& value)
{
    const QDate day = value.toQDateTime().date();
    if (english) return QLocale(QLocale::English).toString(day, QStringLiteral("MMM d, yyyy"));
    return QStringLiteral("%1 %2، %3")
        .arg(day.day())
        .arg(QLocale(QLocale::Arabic).monthName(day.month(), QLocale::ShortFormat))
        .arg(day.year());
}

// The card's summary in Arabic: the same rate and schedule as the English one.
QString arabicDescription(const AccrualRule& rule)
{
    // Hiring happens once, so "on_hire" ignores the frequency. Otherwise a frequency of 2 or more
    // goes in front as "every N", and an unknown schedule appears as its stored text: "quarterly"
    // with 2 reads as "every 2" followed by the quarterly label, with 1 as the label alone.
    QString schedule;
    if (rule.accrualType == QLatin1String("on_hire")) schedule = QStringLiteral("عند تاريخ التعيين");
    else {
        static const std::map<QString, QString> labels{{QStringLiteral("monthly"), QStringLiteral("شهريًا")},
                                                       {QStringLiteral("quarterly"), QStringLiteral("ربع سنوي")},
                                                       {QStringLiteral("annually"), QStringLiteral("سنويًا")},
                                                       {QStringLiteral("custom"), QStringLiteral("مخصص")}};
        const auto label = labels.find(rule.accrualType);
        if (rule.accrualFrequency >= 2) schedule = QStringLiteral("كل %1 ").arg(rule.accrualFrequency);
        schedule += label == labels.end() ? rule.accrualType : label->second;
    }
    return AccrualRule::rateText(rule.accrualRate) + QStringLiteral(" يوم ") + schedule;
}

std::vector<QVariant> loadRules(const HrServiceContext& context)
{
    // Keyed by id for the lookup below; should an id occur twice, emplace keeps the first.
    std::map<QString, LeaveType> types;
    for (auto& type : LeaveService(context).getAllLeaveTypes()) types.emplace(type.id, std::move(type));
    // One group per leave type, standing where its latest rule stands.
    std::vector<QString> order;
    // The map sorts by id, which means nothing to the reader, so `order` remembers when each leave
    // type first appeared. Rules of types B, A, B come out as B, B, A, with the service's order
    // kept inside each group.
    std::map<QString, std::vector<AccrualRuleEntry>> groups;
    for (auto& rule : AccrualRuleService(context).getAllAccrualRules()) {
        auto& group = groups[rule.leaveTypeId];
        // The id has to be copied, and the type looked up, before the rule is moved into the
        // group.
        if (group.empty()) order.push_back(rule.leaveTypeId);
        const auto type = types.find(rule.leaveTypeId);
        group.push_back({std::move(rule), type == types.end() ? std::nullopt : std::optional(type->second)});
    }
    std::vector<QVariant> records;
    // Moves the entries out, which works because each id stands in `order` once.
    for (const auto& id : order)
        for (auto& entry : groups[id]) records.push_back(QVariant::fromValue(std::move(entry)));
    return records;
}

}  // namespace

HrRecordPage* makeAccrualRulesPage(const HrServiceContext& context)
{
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    auto tr = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    HrRecordFamily family;
    loadRecords(family, context, loadRules);
    // Groups by id rather than name, so two types with the same name stay apart, and so do rules
    // of different unknown types.
    family.groupOf = [](const QVariant& record) { return record.value<AccrualRuleEntry>().rule.leaveTypeId; };
    family.groupTitle = [unknown = tr("Unknown Leave Type", "نوع إجازة غير معروف")](const QVariant& first, int) {
        const auto entry = first.value<AccrualRuleEntry>();
        if (!entry.type) return unknown;
        return entry.type->name + QStringLiteral("  (") + entry.type->code + QLatin1Char(')');
    };
    // The stored schedule ("on_hire"), not its label, is searched.
    family.searchTexts = [](const QVariant& record) {
        // A rule without a known leave type can be found by its schedule alone.
        const auto entry = record.value<AccrualRuleEntry>();
        QStringList texts{entry.rule.accrualType};
        if (entry.type) texts << entry.type->name << entry.type->code;
        return texts;
    };
    family.card = [context, english, effective = tr("Effective: ", "يسري من: "), every = tr("Every ", "كل "),
                   periods = tr(" periods", " فترات"), inactive = tr("Inactive", "غير نشطة"),
                   expiredText = tr("Expired", "منتهية"), deactivate = tr("Deactivate", "إلغاء التفعيل"),
                   activate = tr("Activate", "تفعيل")](const QVariant& record) {
        const auto rule = record.value<AccrualRuleEntry>().rule;
        // Worked out each time a card is made, so a rule turns expired as time passes without any
        // change to its record.
        const bool expired = rule.isExpiredAt(context.now());
        HrCard card;
        card.title = english ? rule.accrualDescription() : arabicDescription(rule);
        card.subtitle = effective + dayText(english, rule.effectiveDate);
        if (rule.endDate) card.subtitle += QStringLiteral(" - ") + dayText(english, *rule.endDate);
        // A frequency of 1 is left unsaid; 3 adds "Every 3 periods" after the dates.
        if (rule.accrualFrequency > 1)
            card.subtitle += QStringLiteral("  ·  ") + every + QString::number(rule.accrualFrequency) + periods;
        // Inactive and expired are separate states: a switched-off rule past its end carries both
        // the chip and the badge. Either one is enough to mute the card.
        if (!rule.isActive) {
            card.chips << inactive;
            card.chipColor = QColor(0x6B, 0x72, 0x80);
        }
        if (expired) {
            card.badge = expiredText;
            card.badgeColor = QColor(0xDC, 0x26, 0x26);
        }
        card.icon = accrualTypeIcon(rule.accrualType);
        card.accent = QColor(0x10, 0xB9, 0x81);
        card.muted = !rule.isActive || expired;
        // The switch needs a stored rule, because its handler below dereferences the id without a
        // check of its own.
        card.canComplete = rule.id.has_value();
        // The switch shows the rule's state: on and green, or off and grey.
        card.completeIcon = rule.isActive ? 0xe9f6 : 0xe9f5;  // toggle_on / toggle_off
        card.completeColor = rule.isActive ? QColor(0x16, 0xA3, 0x4A) : QColor(0x9C, 0xA3, 0xAF);
        card.completeTip = rule.isActive ? deactivate : activate;
        return card;
    };
    family.setEmptyState(0xe6e1,
                         tr("No accrual rules found", "لم يتم العثور على قواعد استحقاق"),
                         tr("Configure how leave days are accrued for employees", "حدّد كيف يستحق الموظفون أيام الإجازة"),
                         tr("Add Accrual Rule", "إضافة قاعدة استحقاق"));
    openRecordsIn<AccrualRuleDialog>(
        family, context, [](const QVariant& record) { return record.value<AccrualRuleEntry>().rule; });
    family.deletion = HrDeletion{
        tr("Delete Accrual Rule", "حذف قاعدة الاستحقاق"),
        [question = tr("Are you sure you want to delete this accrual rule for",
                       "هل أنت متأكد أنك تريد حذف قاعدة الاستحقاق الخاصة بـ"),
         unknown = tr("Unknown", "غير معروف"), mark = tr("?", "؟")](const QVariant& record) {
            const auto entry = record.value<AccrualRuleEntry>();
            // Names the leave type, not the rule, in quotes before the question mark, as in
            // "Annual"?, or "Unknown" when the type is absent.
            return question + QStringLiteral(" \"") + (entry.type ? entry.type->name : unknown) + QLatin1Char('"') +
                   mark;
        },
        [context](const QVariant& record) {
            const auto rule = record.value<AccrualRuleEntry>().rule;
            // Without an id this is false and the service is not called.
            return rule.id && AccrualRuleService(context).deleteAccrualRule(*rule.id);
        },
        QString()};
    // The card's switch: on or off without a question or a message; a
    // failure is logged by the service and changes nothing.
    family.complete = [context](const QVariant& record) {
        // The new state is the opposite of the one in the loaded record, thus of what the card
        // showed, not of what the database holds at that moment.
        const auto rule = record.value<AccrualRuleEntry>().rule;
        try {
            (void)AccrualRuleService(context).toggleAccrualRuleActive(*rule.id, !rule.isActive);
        } catch (const std::exception&) {
        }
        // True after a failure too, since the exception ends here.
        return true;
    };
    family.editTip = tr("Edit", "تعديل");
    family.deleteTip = tr("Delete", "حذف");
    // The family is moved into the page, so every setting has to be made above this line.
    return HrRecordPage::create(std::move(family), QStringLiteral("accrualRulesPage"));
}

}  // namespace orvo
