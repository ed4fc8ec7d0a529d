// The field-by-field check of a database generated with integrity messages:
// required fields on insert only, nulls, text length bounds in UTF-16 units,
// and the whole text of the refusal.
#include "tests/data/sample_checked/checked_tables.h"

#include "base/sqlite/sql_error.h"

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::sample_checked;

namespace {

using Failures = std::vector<std::pair<QString, QString>>;

// Each letter is one UTF-16 unit, so n is exactly the length the check counts.
QString idOfLength(int n)
{
    return QString(n, QLatin1Char('a'));
}

// Calls the function that returns the failures as a list instead of throwing. The lists are
// compared in order, so type must come before permissions when both are missing.
TEST(TablegenIntegrity, ChecksEachFieldInColumnOrder)
{
    const QString required = QStringLiteral("This value was required, but isn't present");
    const QString notNull = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
    struct Case {
        const char* what;
        sql::ColumnValues values;
        bool inserting;
        Failures expected;
    };
    const sql::SqlValue type = QStringLiteral("group");
    const sql::SqlValue perms = QStringLiteral("{}");
    // The id cases sit at 35, 36 and 37 around an exact length of 36. Cases marked as updates may
    // leave out required columns, which lets them test a single column alone; a null that is
    // present is still checked in an update.
    const std::vector<Case> cases = {
        {"missing type and permissions on insert", {{"id", idOfLength(36)}}, true,
         {{"type", required}, {"permissions", required}}},
        {"the same values in an update", {{"id", idOfLength(36)}}, false, {}},
        {"id one short", {{"id", idOfLength(35)}, {"type", type}, {"permissions", perms}}, true,
         {{"id", "Must at least be 36 characters long."}}},
        {"id exactly the bound", {{"id", idOfLength(36)}, {"type", type}, {"permissions", perms}}, true, {}},
        {"id one long", {{"id", idOfLength(37)}, {"type", type}, {"permissions", perms}}, true,
         {{"id", "Must at most be 36 characters long."}}},
        {"null in a nullable bounded column", {{"id", idOfLength(36)}, {"name", std::nullopt}}, false, {}},
        {"null in a not-null column", {{"type", std::nullopt}}, false, {{"type", notNull}}},
        // Three emoji are six UTF-16 units, above the bound of five.
        {"length counts UTF-16 units", {{"name", QStringLiteral("\U0001F600\U0001F600\U0001F600")}}, false,
         {{"name", "Must at most be 5 characters long."}}},
        {"two emoji fit", {{"name", QStringLiteral("\U0001F600\U0001F600")}}, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HandlesTable::integrityFailures(c.values, c.inserting), c.expected) << c.what;
    }
}

// Covers the throwing form of the check, first with a partial companion and then with a full row.
TEST(TablegenIntegrity, RefusalNamesTheRecordAndEveryFailure)
{
    // With just the id set, type and permissions are absent, which gives two failures, one bullet
    // line each.
    HandlesCompanion record;
    record.id = idOfLength(36);
    try {
        HandlesTable::checkIntegrity(record, true);
        FAIL() << "an insert without type and permissions passed";
    } catch (const sql::InvalidDataError& error) {
        // The expected text takes the record's own toString(), so the test fixes the wording
        // around the record and not the record's print format.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Sorry, ") + record.toString() +
                      QStringLiteral(" cannot be used for that because: \n"
                                     "\u2022 type: This value was required, but isn't present\n"
                                     "\u2022 permissions: This value was required, but isn't present\n"));
    }
    // The same record passes as an update, where an absent field means that the column is left
    // untouched.
    EXPECT_NO_THROW(HandlesTable::checkIntegrity(record, false));

    // A full row has a value for each required field, so nothing can be missing. The refusal comes
    // from the name: "too long" is 8 units against a bound of 5.
    Handle row;
    row.id = idOfLength(36);
    row.type = QStringLiteral("direct");
    row.permissions = QStringLiteral("{}");
    row.name = QStringLiteral("too long");
    EXPECT_THROW(HandlesTable::checkIntegrity(row, true), sql::InvalidDataError);
}

}  // namespace
