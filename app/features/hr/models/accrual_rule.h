// One rule of how employees earn days of a leave type ("accrual_rules"):
// the rate, the schedule, the days it is in force. Configuration only:
// nothing applies the rules or computes balances. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>

#include <optional>

namespace orvo {

struct AccrualRule {
    std::optional<QString> id;  // none until created
    std::optional<qint64> remoteId;
    QString leaveTypeId;
    QString accrualType = QStringLiteral("monthly");
    double accrualRate = 0;
    qint64 accrualFrequency = 1;
    sql::DateTime effectiveDate;
    std::optional<sql::DateTime> endDate;
    bool isActive = true;
    std::optional<QString> conditions;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static AccrualRule fromData(const db::AccrualRule& row)
    {
        return hr_fields::fromRow<AccrualRule>(row);
    }
    [[nodiscard]] db::AccrualRulesCompanion toCompanion() const
    {
        return hr_fields::toCompanion<db::AccrualRulesCompanion>(*this);
    }
    [[nodiscard]] AccrualRule copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // "Monthly", "Quarterly", "Annually", "On Hire", "Custom"; any other
    // stored type as it is.
    [[nodiscard]] static QString accrualTypeLabel(const QString& type);
    [[nodiscard]] QString accrualTypeLabel() const { return accrualTypeLabel(accrualType); }
    // "1.25 days monthly", "2.0 days every 3 quarterly", "5.0 days on hire date".
    [[nodiscard]] QString accrualDescription() const;
    // The rate as the form and the card write it: shortest form, whole
    // numbers with ".0" (15 -> "15.0").
    [[nodiscard]] static QString rateText(double rate);
    // Its end date's calendar day lies before `now`'s (local time): a rule
    // ending today is in force all day.
    [[nodiscard]] bool isExpiredAt(const sql::DateTime& now) const;
    // The page's search: `lowerQuery` in the name or code of its leave type
    // (none when the type is unknown), or in the stored type ("on_hire").
    [[nodiscard]] bool matches(const QString& lowerQuery, const QString& typeName, const QString& typeCode) const;

    // The form's checks: the message under the field, or empty when it passes.
    [[nodiscard]] static QString rateError(const QString& text);
    [[nodiscard]] static QString frequencyError(const QString& text);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.leaveTypeId, b.leaveTypeId);
        f(a.accrualType, b.accrualType);
        f(a.accrualRate, b.accrualRate);
        f(a.accrualFrequency, b.accrualFrequency);
        f(a.effectiveDate, b.effectiveDate);
        f(a.endDate, b.endDate);
        f(a.isActive, b.isActive);
        f(a.conditions, b.conditions);
    }
};

}  // namespace orvo
