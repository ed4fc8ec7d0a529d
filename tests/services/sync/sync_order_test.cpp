// The one order of the synced tables: references first, otherwise the
// declared order; cycles, undeclared references and doubles refused by name.
#include "app/services/sync/sync_order.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// "b:a,c" declares b referencing a and c; "b:a?c" also names c as optional.
SyncedTable table(const char* text)
{
    const QString line = QString::fromLatin1(text);
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // Without a colon the whole text is the key; with one, only what stands before it, so "b:a?c"
    // gives the key b.
    SyncedTable declared{.key = line.left(colon < 0 ? line.size() : colon)};
    // Must return here: with colon at -1, mid(colon + 1) would give the whole line back, and "a"
    // would come out referencing itself.
    if (colon < 0) return declared;
    const QStringList parts = line.mid(colon + 1).split(QLatin1Char('?'));
    // Splitting an empty string yields one empty entry, so "a:?absent", whose part before the
    // question mark is empty, would otherwise reference a table without a name.
    if (!parts[0].isEmpty()) declared.references = parts[0].split(QLatin1Char(','));
    if (parts.size() > 1) declared.optionalReferences = parts[1].split(QLatin1Char(','));
    return declared;
}

std::vector<SyncedTable> tables(std::initializer_list<const char*> lines)
{
    std::vector<SyncedTable> all;
    for (const char* line : lines) all.push_back(table(line));
    return all;
}

// Success and refusal both come back as one string, so a row of cases states either outcome in the
// same field. Only SyncOrderError is turned into text; another exception fails the test.
std::string ordered(const std::vector<SyncedTable>& declared)
{
    try {
        return SyncOrder::of(declared).keys().join(u' ').toStdString();
    } catch (const SyncOrderError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(SyncOrderTest, ReferencesRunFirstAndEverythingElseKeepsItsDeclaredPlace)
{
    struct Case {
        const char* name;
        std::vector<SyncedTable> declared;
        std::string order;
    };
    // In "a:b", "x", "b:c", "c" the first table a needs b, which needs c, so c and b move ahead of
    // a, while x stays behind it. A table naming itself is no cycle. A reported cycle starts at
    // its earliest declared table and ends by repeating it.
    const Case cases[] = {
        {"already in order", tables({"a", "b:a", "c:b"}), "a b c"},
        {"a table declared later moves just before its first reader", tables({"a:c", "b", "c"}), "c a b"},
        {"through several tables", tables({"a:b", "x", "b:c", "c"}), "c b a x"},
        {"an optional reference to a table nobody declares", tables({"a:?absent", "b"}), "a b"},
        {"an optional reference that is declared", tables({"a:?b", "b"}), "b a"},
        {"rows naming rows of their own table", tables({"a:a", "b:a,b"}), "a b"},
        {"a cycle", tables({"a:b", "b:c", "c:a"}),
         "error: the synced tables reference each other in a cycle: a -> b -> c -> a"},
        {"a cycle inside the tables, not through the first", tables({"x", "a:b", "b:a", "y"}),
         "error: the synced tables reference each other in a cycle: a -> b -> a"},
        {"a cycle through an optional reference", tables({"a:?b", "b:a"}),
         "error: the synced tables reference each other in a cycle: a -> b -> a"},
        {"a reference to an undeclared table", tables({"a", "b:a,missing"}),
         "error: b references missing, which no module declares"},
        {"a table declared twice", tables({"a", "b", "a"}), "error: declared twice: a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ordered(c.declared), c.order);
    }
}

TEST(SyncOrderTest, TheOrderIsStable)
{
    // However a table lists its references, and however often it is made.
    EXPECT_EQ(ordered(tables({"d:c,b,a", "a", "b", "c"})), "a b c d");
    // Only the order inside d's list differs from the call above; a, b and c follow their own
    // declarations, not that list.
    EXPECT_EQ(ordered(tables({"d:a,b,c", "a", "b", "c"})), "a b c d");
    const std::vector<SyncedTable> declared = tables({"invoices:contacts,products", "settings", "products:contacts",
                                                      "contacts:groups", "groups", "tasks:contacts"});
    const SyncOrder once = SyncOrder::of(declared);
    EXPECT_EQ(once.keys(), SyncOrder::of(declared).keys());
    // Made again from its own result, it is unchanged.
    EXPECT_EQ(SyncOrder::of(once.tables()).keys(), once.keys());
    // Declared first, invoices draws groups, contacts and products ahead of itself; settings and
    // tasks then follow as declared.
    EXPECT_EQ(once.keys().join(u' ').toStdString(), "groups contacts products invoices settings tasks");
}

TEST(SyncOrderTest, AChainHoldsTheTablesAndWhatTheyNameInTheOrder)
{
    const SyncOrder order =
        SyncOrder::of(tables({"groups", "contacts:groups", "products:contacts", "students:contacts?subscriptions",
                              "subscriptions:products", "invoices:products?subscriptions", "expenses"}));
    struct Case {
        QStringList keys;
        std::string chain;
    };
    // References, optional ones too, are followed through further tables, but never back to
    // readers: contacts brings groups, not products. Asking for expenses before groups still gives
    // the overall order, and an unknown key gives an empty chain.
    const Case cases[] = {
        {{"contacts"}, "groups contacts"},
        {{"invoices"}, "groups contacts products subscriptions invoices"},
        {{"students"}, "groups contacts products subscriptions students"},
        {{"expenses", "groups"}, "groups expenses"},
        {{"unknown"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(u' ').toStdString());
        QStringList chain;
        for (const SyncedTable* table : order.chainFor(c.keys)) chain << table->key;
        EXPECT_EQ(chain.join(u' ').toStdString(), c.chain);
    }
}

}  // namespace
}  // namespace orvo::test
