// Accrual rules: the card's texts, the form's checks, expiry by calendar day,
// the page's search, and the service's writes on a real file.
#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/models/accrual_rule.h"
#include "app/features/hr/services/accrual_rule_service.h"
#include "app/features/hr/services/leave_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks accrual rules at two levels: the TEST cases question a rule held in memory, while the
// TEST_F cases write through AccrualRuleService and read the row back from the fixture's database.
// ruleOf builds the rule for both, and stored adds the start date and timestamp before handing it
// to createAccrualRule. The fixture's clock `now` and its counter syncRequests are shared state:
// written rows are compared with the clock, and a write that changes nothing must leave the
// counter where it was.
AccrualRule ruleOf(const char* type, double rate, qint64 frequency)
{
    AccrualRule r;
    r.leaveTypeId = QStringLiteral("annual");
    r.accrualType = QString::fromLatin1(type);
    r.accrualRate = rate;
    r.accrualFrequency = frequency;
    return r;
}

TEST(AccrualRuleTexts, DescriptionsAndLabels)
{
    // The rate keeps at least one decimal, so 2 reads 2.0 while 1.25 stays whole. A frequency of 1
    // is left out of the text, and on_hire drops it at any value: 4 still reads "5.0 days on hire
    // date". A type with no label of its own, here weekly, is shown as stored.
    const struct {
        const char* type;
        double rate;
        qint64 frequency;
        const char* description;
        const char* label;
    } cases[] = {
        {"monthly", 1.25, 1, "1.25 days monthly", "Monthly"},
        {"quarterly", 2, 3, "2.0 days every 3 quarterly", "Quarterly"},
        {"on_hire", 5, 4, "5.0 days on hire date", "On Hire"},
        {"monthly", 1, 2, "1.0 days every 2 monthly", "Monthly"},
        {"annually", 15, 1, "15.0 days annually", "Annually"},
        {"custom", 0.5, 1, "0.5 days custom", "Custom"},
        {"weekly", 1, 1, "1.0 days weekly", "weekly"},
    };
    for (const auto& c : cases) {
        const AccrualRule r = ruleOf(c.type, c.rate, c.frequency);
        EXPECT_EQ(r.accrualDescription(), QString::fromLatin1(c.description)) << c.type;
        EXPECT_EQ(r.accrualTypeLabel(), QString::fromLatin1(c.label)) << c.type;
    }
}

TEST(AccrualRuleTexts, TheFormRefusesWhatIsNoRateOrFrequency)
{
    // Blank text, spaces included, is Required, while text that is present but unusable is Invalid
    // rate. "inf" parses as a double above zero, so a check for a positive number alone would let
    // it through.
    const std::pair<const char*, const char*> rates[] = {
        {"0", "Invalid rate"}, {"-1", "Invalid rate"}, {"abc", "Invalid rate"}, {"inf", "Invalid rate"},
        {"", "Required"},      {"   ", "Required"},   {"1.25", ""},            {" 2 ", ""}};
    for (const auto& [text, error] : rates)
        EXPECT_EQ(AccrualRule::rateError(QString::fromLatin1(text)), QString::fromLatin1(error)) << text;
    // Only whole numbers from 1 up pass; a fraction such as 1.5 gets the same message as text that
    // is no number.
    const std::pair<const char*, const char*> frequencies[] = {
        {"0", "Min 1"}, {"1.5", "Min 1"}, {"-2", "Min 1"}, {"x", "Min 1"}, {"", "Required"}, {"1", ""}, {"12", ""}};
    for (const auto& [text, error] : frequencies)
        EXPECT_EQ(AccrualRule::frequencyError(QString::fromLatin1(text)), QString::fromLatin1(error)) << text;
}

TEST(AccrualRuleTexts, ARuleEndingTodayIsInForceAllDay)
{
    const sql::DateTime lateToday = sql::DateTime::fromLocal(2026, 6, 15, 23, 30);
    AccrualRule r = ruleOf("monthly", 1, 1);
    EXPECT_FALSE(r.isExpiredAt(lateToday)) << "no end date never expires";
    // The end date is stored as midnight at the start of the 15th. Compared as an instant it would
    // have passed 23.5 hours before lateToday, so expiry has to compare dates.
    r.endDate = sql::DateTime::fromLocal(2026, 6, 15);
    EXPECT_FALSE(r.isExpiredAt(lateToday));
    // The opposite edge: the rule ended at 23:59 and is asked about two minutes later, but on the
    // next calendar day, so it has expired.
    r.endDate = sql::DateTime::fromLocal(2026, 6, 14, 23, 59);
    EXPECT_TRUE(r.isExpiredAt(sql::DateTime::fromLocal(2026, 6, 15, 0, 1)));
}

TEST(AccrualRuleTexts, SearchByLeaveTypeOrStoredType)
{
    const AccrualRule onHire = ruleOf("on_hire", 5, 1);
    const AccrualRule monthly = ruleOf("monthly", 1, 1);
    // The arguments are the search text, then the leave type's name and its code. With both empty,
    // only the rule's stored type can match.
    EXPECT_TRUE(onHire.matches(QStringLiteral("hire"), QString(), QString()));
    // The search sees the stored "on_hire", not the label "On Hire", so a space in place of the
    // underscore finds nothing.
    EXPECT_FALSE(onHire.matches(QStringLiteral("on hire"), QStringLiteral("Annual Leave"), QStringLiteral("AL")));
    // Neither "Sick" nor "monthly" contains "al", so this match comes from the code AL and ignores
    // case.
    EXPECT_TRUE(monthly.matches(QStringLiteral("al"), QStringLiteral("Sick"), QStringLiteral("AL")));
    EXPECT_TRUE(monthly.matches(QStringLiteral("annual"), QStringLiteral("Annual Leave"), QStringLiteral("AL")));
    // The rule's leaveTypeId is itself "annual", so this also shows that the id is not searched.
    EXPECT_FALSE(monthly.matches(QStringLiteral("annual"), QString(), QString())) << "an unknown type is not found";
    EXPECT_TRUE(monthly.matches(QString(), QString(), QString()));
}

class AccrualRules : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        // 'annual' is the type ruleOf refers to, and 'sick' is the one an update moves a rule to.
        // 'old' below is inactive, to tell the offered list from a lookup by id.
        db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('annual', 'AL', 'Annual Leave'), "
                                 "('sick', 'SL', 'Sick Leave')");
        db->connection().execute("INSERT INTO leave_types (id, code, name, is_active) VALUES ('old', 'OL', 'Old', 0)");
    }
    // Returns the service's result rather than the local rule, because callers need the id it
    // carries. Each rule starts on 1 January, so the year alone decides its place in the list.
    AccrualRule stored(const char* type, int year, std::optional<QString> conditions = std::nullopt)
    {
        AccrualRule r = ruleOf(type, 1.25, 1);
        r.effectiveDate = sql::DateTime::fromLocal(year, 1, 1);
        r.conditions = std::move(conditions);
        r.updatedAt = now;
        return AccrualRuleService(context()).createAccrualRule(r);
    }
};

TEST_F(AccrualRules, CreatedRulesListLatestStartFirst)
{
    // The older rule is created first, so insertion order would give the reverse of the expected
    // list.
    const AccrualRule older = stored("monthly", 2024);
    const AccrualRule newer = stored("on_hire", 2026);
    ASSERT_TRUE(older.id && !older.id->isEmpty());
    EXPECT_EQ(syncRequests, 2);
    const auto rules = AccrualRuleService(context()).getAllAccrualRules();
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].id, newer.id);
    EXPECT_EQ(rules[1].accrualType, "monthly");
    EXPECT_EQ(rules[1].effectiveDate, sql::DateTime::fromLocal(2024, 1, 1));

    const auto types = LeaveService(context()).getAllLeaveTypes();
    ASSERT_EQ(types.size(), 2u) << "inactive types are not offered";
    EXPECT_EQ(types[0].name, "Annual Leave");
    // A lookup by id still finds an inactive type, and an unknown id gives an empty optional.
    EXPECT_EQ(LeaveService(context()).getLeaveTypeById(QStringLiteral("old"))->name, "Old");
    EXPECT_FALSE(LeaveService(context()).getLeaveTypeById(QStringLiteral("none")));
}

TEST_F(AccrualRules, AnUpdateWritesTheRuleButNeverRevivesADeletedOne)
{
    AccrualRuleService service(context());
    AccrualRule rule = stored("custom", 2025, QStringLiteral("{\"tenure_months\": 12}"));
    rule.accrualRate = 2;
    rule.accrualFrequency = 3;
    rule.leaveTypeId = QStringLiteral("sick");
    rule.conditions.reset();
    // The clock moves after both the service and the rule were made. The updatedAt check below
    // therefore holds only if the service reads the clock when it writes.
    now = sql::DateTime::fromLocal(2026, 6, 16, 9, 0);
    EXPECT_TRUE(service.updateAccrualRule(rule));
    auto row = db->accrualRules().selectOne(QStringLiteral("WHERE id = ?"), {*rule.id});
    EXPECT_EQ(row->accrualRate, 2);
    EXPECT_EQ(row->accrualFrequency, 3);
    EXPECT_EQ(row->leaveTypeId, "sick");
    // An empty optional must clear the column; skipping it would leave the tenure condition in
    // force.
    EXPECT_FALSE(row->conditions);
    EXPECT_EQ(row->updatedAt, now);
    EXPECT_FALSE(row->isPushed);

    AccrualRule noId = rule;
    noId.id.reset();
    try {
        (void)service.updateAccrualRule(noId);
        ADD_FAILURE() << "a rule without id was accepted";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "AccrualRule ID is required");
    }

    EXPECT_TRUE(service.deleteAccrualRule(*rule.id));
    // Counted after the delete, so that only a sync asked for by the refused update could change
    // it.
    const int syncs = syncRequests;
    EXPECT_FALSE(service.updateAccrualRule(rule));
    EXPECT_TRUE(db->accrualRules().selectOne(QStringLiteral("WHERE id = ?"), {*rule.id})->deletedAt);
    EXPECT_EQ(syncRequests, syncs);
    EXPECT_TRUE(service.getAllAccrualRules().empty());
}

TEST_F(AccrualRules, SwitchingAndDeletingTouchOnlyTheirColumns)
{
    AccrualRuleService service(context());
    const AccrualRule rule = stored("monthly", 2025, QStringLiteral("{}"));
    // Marks the row as already pushed, so the isPushed check below shows that the toggle itself
    // cleared the flag.
    db->connection().execute("UPDATE accrual_rules SET is_pushed = 1");
    EXPECT_TRUE(service.toggleAccrualRuleActive(*rule.id, false));
    auto row = db->accrualRules().selectOne(QStringLiteral("WHERE id = ?"), {*rule.id});
    EXPECT_FALSE(row->isActive);
    EXPECT_FALSE(row->isPushed);
    EXPECT_EQ(row->conditions, QStringLiteral("{}"));
    EXPECT_EQ(row->accrualRate, 1.25);
    const int syncs = syncRequests;
    EXPECT_FALSE(service.toggleAccrualRuleActive(QStringLiteral("missing"), true));
    EXPECT_FALSE(service.deleteAccrualRule(QStringLiteral("missing")));
    EXPECT_EQ(syncRequests, syncs) << "nothing changed, nothing to sync";
    EXPECT_TRUE(service.deleteAccrualRule(*rule.id));
    // The deleted row can still be read: deleting stamps deletedAt and keeps the row.
    row = db->accrualRules().selectOne(QStringLiteral("WHERE id = ?"), {*rule.id});
    EXPECT_EQ(row->deletedAt, now);
    EXPECT_FALSE(row->isActive) << "the delete leaves the switch alone";
}

}  // namespace
