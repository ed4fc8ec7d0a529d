/*
 * Builds the accrual rule form, fills it from a rule or with defaults, and gathers it back into an
 * AccrualRule for AccrualRuleService. The dates to be saved live in effectiveValue_ and endValue_;
 * the two editors only display them and report picks through pickEffective and pickEnd. That lets
 * a stored time of day, or a day outside the editors' range, survive an edit that does not touch
 * it. showEnd brings the end editor in line with both values, so it has to follow a change of
 * either that the editor did not make itself.
 */
#include "app/features/hr/pages/accrual_rule_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"

#include "app/data/queries/local_day.h"
#include "app/utils/search_text.h"
#include "app/features/hr/services/accrual_rule_service.h"
#include "app/features/hr/services/leave_service.h"
#include "app/l10n/app_localizations.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace orvo {

namespace {

// The range both date editors offer. It limits what can be picked, not what a stored rule may
// hold.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);

HrFormDialog::Texts ruleTexts(bool editing)
{
    // The header in the page's language; the fields stay English in both.
    const bool en = AppLocalizations::of().localeName() == QLatin1String("en");
    const QString title = editing ? (en ? HrPageWords()("Edit Accrual Rule", "تعديل قاعدة الاستحقاق") : QStringLiteral("تعديل قاعدة الاستحقاق"))
                                  : (en ? HrPageWords()("Add Accrual Rule", "إضافة قاعدة استحقاق") : QStringLiteral("إضافة قاعدة استحقاق"));
    return {title, QString(), editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Add", "إضافة"), QStringLiteral("accrual rule")};
}

QDate dayOf(const sql::DateTime& value) { return value.toQDateTime().date(); }

sql::DateTime startOf(const QDate& day) { return sql::DateTime::fromQDateTime(LocalDay::startOf(day)); }

}  // namespace

// The base class is initialised first, so ruleTexts still sees `rule` before it is moved into
// rule_. buildFields has to precede fill, which writes to the widgets and relies on the
// connections made there.
AccrualRuleDialog::AccrualRuleDialog(HrServiceContext context, std::optional<AccrualRule> rule, QWidget* parent)
    : HrFormDialog(ruleTexts(rule.has_value()), parent), context_(std::move(context)), rule_(std::move(rule))
{
    setObjectName(QStringLiteral("accrualRuleDialog"));
    buildFields();
    fill();
    setSave([this] { return saveRule(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

void AccrualRuleDialog::buildFields()
{
    leaveType_ = addChoice(QStringLiteral("accrualLeaveType"), HrPageWords()("Leave Type *", "نوع الإجازة *"),
                           HrPageWords()("Select leave type", "اختر نوع الإجازة"), HrPageWords()("Please select a leave type", "يرجى اختيار نوع الإجازة"));
    accrualType_ = addChoice(QStringLiteral("accrualType"), HrPageWords()("Accrual Type *", "نوع الاستحقاق *"), QString());
    accrualType_->setChoices({{HrPageWords().label(QStringLiteral("Monthly")), QStringLiteral("monthly")},
                              {HrPageWords().label(QStringLiteral("Quarterly")), QStringLiteral("quarterly")},
                              {HrPageWords().label(QStringLiteral("Annually")), QStringLiteral("annually")},
                              {HrPageWords().label(QStringLiteral("On Hire")), QStringLiteral("on_hire")},
                              {HrPageWords()("Custom", "مخصص"), QStringLiteral("custom")}});
    rate_ = addLineField(QStringLiteral("accrualRate"), HrPageWords()("Accrual Rate (days) *", "معدل الاستحقاق (أيام) *"),
                         HrPageWords()("e.g., 1.25", "مثال: 1.25"), &AccrualRule::rateError,
                         HrPageWords()("Example: 1.25 days monthly = 15 days/year", "مثال: 1.25 يوم شهرياً = 15 يوماً في السنة"));
    frequency_ = addLineField(QStringLiteral("accrualFrequency"), HrPageWords()("Every N periods", "كل عدد من الفترات"), QString(),
                              &AccrualRule::frequencyError);
    effective_ = addDate(QStringLiteral("accrualEffective"), HrPageWords()("Effective Date *", "تاريخ السريان *"), kFirstDay, kLastDay);
    auto* noEnd = addCheck(QStringLiteral("accrualNoEnd"), HrPageWords()("No end date", "بلا تاريخ انتهاء"),
                           HrPageWords()("The rule holds until it is switched off", "تبقى القاعدة سارية حتى تُوقف"));
    end_ = addDate(QStringLiteral("accrualEnd"), HrPageWords()("End Date (optional)", "تاريخ الانتهاء (اختياري)"), kFirstDay, kLastDay);
    conditions_ = addTextArea(QStringLiteral("accrualConditions"), HrPageWords()("Custom Conditions (JSON)", "شروط مخصصة (JSON)"),
                              QStringLiteral("{\"tenure_months\": 12}"), 2);
    active_ = addCheck(QStringLiteral("accrualActive"), HrPageWords()("Active", "نشط"),
                       HrPageWords()("Rule is currently in effect", "القاعدة سارية حالياً"));
    for (auto* date : {effective_, end_}) setDatePattern(date, QStringLiteral("MMM d, yyyy"));
    // Hiding the conditions leaves their text in place, so switching away from "custom" and back
    // shows it again.
    connect(accrualType_, &QComboBox::currentIndexChanged, this, [this] {
        setFieldVisible(QStringLiteral("accrualConditions"), accrualType_->value() == QStringLiteral("custom"));
    });
    connect(effective_, &QDateEdit::dateChanged, this, &AccrualRuleDialog::pickEffective);
    connect(end_, &QDateEdit::dateChanged, this, &AccrualRuleDialog::pickEnd);
    // Unticking proposes an end 365 days after the effective day, 1 Jan 2025 giving 1 Jan 2026,
    // but only when there is no end yet: a stored one is left alone.
    connect(noEnd, &QCheckBox::toggled, this, [this](bool none) {
        if (none) return clearEndDate();
        if (!endValue_) endValue_ = startOf(dayOf(effectiveValue_).addDays(365));
        showEnd();
    });
}

void AccrualRuleDialog::fill()
{
    // Each choice reads as name and code but carries the id, which is what the rule stores. The
    // list must be set before a type is selected below.
    std::vector<HrChoice> types;
    for (const auto& type : LeaveService(context_).getAllLeaveTypes())
        types.push_back({type.name + QStringLiteral(" (") + type.code + QLatin1Char(')'), type.id});
    leaveType_->setChoices(types);
    if (rule_) {
        // A retired type stays the rule's until another is picked.
        leaveType_->select(rule_->leaveTypeId, HrPageWords()("Unknown Leave Type", "نوع إجازة غير معروف"));
        accrualType_->select(rule_->accrualType, HrPageWords().label(AccrualRule::accrualTypeLabel(rule_->accrualType)));
        rate_->setText(AccrualRule::rateText(rule_->accrualRate));
        frequency_->setText(QString::number(rule_->accrualFrequency));
        effectiveValue_ = rule_->effectiveDate;
        endValue_ = rule_->endDate;
        conditions_->setPlainText(rule_->conditions.value_or(QString()));
        active_->setChecked(rule_->isActive);
    } else {
        // A new rule starts with the first leave type; with no types at all nothing is chosen and
        // saveRule refuses.
        if (!types.empty()) leaveType_->setCurrentIndex(0);
        accrualType_->select(QStringLiteral("monthly"));
        frequency_->setText(QStringLiteral("1"));
        // The current moment with its time of day, not midnight. It is saved like that unless
        // another day is picked, which then counts from its start.
        effectiveValue_ = context_.now();
        active_->setChecked(true);
    }
    // Set outright, because the combo box signals only a changed index: selecting the schedule it
    // already shows would leave the field's visibility untouched.
    setFieldVisible(QStringLiteral("accrualConditions"), accrualType_->value() == QStringLiteral("custom"));
    {
        // An effective day before 2020 is moved into range by the editor. Unblocked, that shown
        // day would reach pickEffective as a pick and replace the stored value.
        const QSignalBlocker block(effective_);
        effective_->setDate(dayOf(effectiveValue_));
    }
    // Both dates must be in place by now, since a toggle runs the handler from buildFields. When
    // the box already has the right state no signal comes, so showEnd is called as well.
    findChild<QCheckBox*>(QStringLiteral("accrualNoEnd"))->setChecked(!endValue_);
    showEnd();
    rate_->setFocus();
}

// Takes a newly picked effective day and drops an end that would now lie before it. With an end at
// the start of 1 March, picking 1 March keeps it, while picking 2 March clears it rather than
// moving it.
void AccrualRuleDialog::pickEffective(const QDate& day)
{
    // The opened value and time stay unless another day is picked.
    if (day == dayOf(effectiveValue_)) return;
    // Must come before the comparison and showEnd, which both work from the new value.
    effectiveValue_ = startOf(day);
    if (endValue_ && *endValue_ < effectiveValue_) clearEndDate();
    showEnd();
}

void AccrualRuleDialog::pickEnd(const QDate& day)
{
    // Ignores the date changes showEnd causes itself, and the stored end's own day, so that its
    // time of day is kept.
    if (!showingEnd_ && endValue_ && day != dayOf(*endValue_)) endValue_ = startOf(day);
}

// Called both by the tick box and from code, so it sets the box itself. The blocker keeps that
// from calling back into this method.
void AccrualRuleDialog::clearEndDate()
{
    endValue_.reset();
    auto* noEnd = findChild<QCheckBox*>(QStringLiteral("accrualNoEnd"));
    const QSignalBlocker block(noEnd);
    noEnd->setChecked(true);
    showEnd();
}

void AccrualRuleDialog::showEnd()
{
    // Shown from the effective day on; a stored end outside that range is
    // kept until another is picked.
    showingEnd_ = true;
    // Changing the minimum can push the editor's date forward and emit dateChanged; showingEnd_ is
    // already set so that pickEnd does not take this for a pick. The clamp keeps the minimum
    // within the offered range: an effective day in 2019 gives 1 Jan 2020.
    end_->setMinimumDate(std::clamp(dayOf(effectiveValue_), kFirstDay, kLastDay));
    if (endValue_) end_->setDate(dayOf(*endValue_));
    end_->setEnabled(endValue_.has_value());
    setFieldVisible(QStringLiteral("accrualEnd"), endValue_.has_value());
    showingEnd_ = false;
}

// Collects the form into a rule and hands it to saveRecord with the update and create calls and a
// message for each. rule_ is empty when a rule is being added.
QString AccrualRuleDialog::saveRule()
{
    const auto leaveType = leaveType_->value();
    if (!leaveType) throw HrRuleError(HrPageWords()("Please select a leave type", "يرجى اختيار نوع الإجازة"));
    AccrualRule rule = hr_fields::underIdentityOf(rule_);
    rule.leaveTypeId = *leaveType;
    rule.accrualType = accrualType_->value().value_or(QStringLiteral("monthly"));
    // Read as the checks read them: an Arabic keyboard's digits are the same figures.
    rule.accrualRate = latinNumberText(rate_->text().trimmed()).toDouble();
    // Both conversions give 0 for text they cannot read, so the rate and frequency checks attached
    // in buildFields have to come first.
    rule.accrualFrequency = latinNumberText(frequency_->text().trimmed()).toLongLong();
    // Taken from the members, not the editors, which may show a day moved into their range.
    rule.effectiveDate = effectiveValue_;
    rule.endDate = endValue_;
    rule.isActive = active_->isChecked();
    // Kept whatever the type: text typed while it was custom is not lost.
    const QString conditions = conditions_->toPlainText().trimmed();
    if (!conditions.isEmpty()) rule.conditions = conditions;
    return saveRecord(context_, rule, &AccrualRuleService::updateAccrualRule, &AccrualRuleService::createAccrualRule,
                      HrPageWords()("Accrual rule updated successfully", "تم تحديث قاعدة الاستحقاق بنجاح"),
                      HrPageWords()("Accrual rule added successfully", "تمت إضافة قاعدة الاستحقاق بنجاح"));
}

}  // namespace orvo

#include "moc_accrual_rule_dialog.cpp"
